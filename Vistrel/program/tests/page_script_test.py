#!/usr/bin/python3
"""The pages' shared script on the real vistrel: a page gets an id of its own
and calls wait for it; a broadcast reaches every tab that listens for it,
also one that began to listen after it was ready, and no tab that does not;
the host window's rules hold (no context menu, browser keys or wheel zoom),
while a text field keeps its editing keys.

Usage: page_script_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree>"""

import os
import sys

from page_browser import wait_until
from vistrel_run import vistrel_session, open_page, page_promise

# A page of the test's own beside the program's pages: it records what the host calls.
PROBE = """<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="common/vistrel.js"></script>
<script>
window.heard = [];
Vistrel.onBroadcast("early", (...args) => heard.push(["early"].concat(args)));
</script></head><body><input id="field" type="text"></body></html>"""


def heard(driver):
    return driver.execute_script("return window.heard;")


def default_prevented(driver, event):
    """Whether the script stops the browser's own handling of `event` (JS)."""
    return driver.execute_script("const e = %s; document.getElementById('field').dispatchEvent(e);"
                                 " return e.defaultPrevented;" % event)


def main():
    vistrel, machine, extension, art, source = sys.argv[1:6]
    with vistrel_session(vistrel, machine, extension, art, source, size=(400, 300)) as (run, driver, address):
        html = os.path.join(run.root.name, "drive_c/Program Files/Norvik Vistrel/ui/html")
        with open(os.path.join(html, "script_probe.html"), "w") as f:
            f.write(PROBE)
        open_page(driver, address, "script_probe.html")
        first = driver.current_window_handle
        first_id = driver.execute_script("return Vistrel.pageId();")
        assert first_id.isdigit(), first_id

        driver.switch_to.new_window("tab")
        open_page(driver, address, "script_probe.html")
        second = driver.current_window_handle
        assert driver.execute_script("return Vistrel.pageId();") not in ("", first_id)
        # Announced once the page was ready.
        page_promise(driver, "Vistrel.onBroadcast('late', (...a) => heard.push(['late'].concat(a)))")

        assert page_promise(driver, "Vistrel.call('this.broadcast', 'js_early,a,,b')") == ""
        assert page_promise(driver, "Vistrel.call('this.broadcast', 'js_late,c')") == ""
        assert page_promise(driver, "Vistrel.call('this.broadcast', 'js_nobody,d')") == ""
        wait_until(driver, lambda d: heard(d) == [["early", "a", "", "b"], ["late", "c"]],
                   lambda d: "the second tab heard %r" % heard(d))
        driver.switch_to.window(first)
        wait_until(driver, lambda d: heard(d) == [["early", "a", "", "b"]],
                   lambda d: "the first tab heard %r" % heard(d))

        # Answers the script turns into its own values.
        assert page_promise(driver, "Vistrel.getJson('no.such')") is None
        assert page_promise(driver, "Vistrel.getData('no.such')") == ""
        assert page_promise(driver, "Vistrel.setData('no.such', 1)") is False
        assert page_promise(driver, "Vistrel.getJson('this.zoom')")["name"] == "this.zoom"

        cases = [
            ("new MouseEvent('contextmenu', {bubbles: true, cancelable: true})", True),
            ("new KeyboardEvent('keydown', {key: 'F5', bubbles: true, cancelable: true})", True),
            ("new KeyboardEvent('keydown', {key: 'r', ctrlKey: true, bubbles: true, cancelable: true})", True),
            ("new KeyboardEvent('keydown', {key: 'ArrowLeft', altKey: true, bubbles: true, cancelable: true})", True),
            ("new WheelEvent('wheel', {deltaY: 1, ctrlKey: true, bubbles: true, cancelable: true})", True),
            ("new KeyboardEvent('keydown', {key: 'c', ctrlKey: true, bubbles: true, cancelable: true})", False),
            ("new KeyboardEvent('keydown', {key: 'a', bubbles: true, cancelable: true})", False),
            ("new WheelEvent('wheel', {deltaY: 1, bubbles: true, cancelable: true})", False),
        ]
        for event, prevented in cases:
            assert default_prevented(driver, event) == prevented, event
        driver.switch_to.window(second)
        driver.close()
        driver.switch_to.window(first)
    print("page script: ok")


if __name__ == "__main__":
    main()
