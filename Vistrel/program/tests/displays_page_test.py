#!/usr/bin/python3
"""The displays page on the real vistrel and the default machine: it names
both displays with the external monitor chosen and lists its modes; values no
display has are refused and change nothing; choosing another resolution
changes the external monitor's mode in machine.json and the page follows;
so do portrait, primary and a hot key typed into its field.

Usage: displays_page_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from page_browser import save_screenshot, text_of, wait_until
from vistrel_run import vistrel_session, open_page, page_promise

EXTERNAL = "\\\\.\\DISPLAY3"


def desktop_size(run, device=EXTERNAL):
    for adapter in run.machine()["adapters"]:
        for output in adapter.get("outputs", []):
            if output["deviceName"] == device:
                area = output["desktop"]
                return area["right"] - area["left"], area["bottom"] - area["top"]
    raise AssertionError("no output " + device)


def output(run, device=EXTERNAL):
    return next(o for a in run.machine()["adapters"] for o in a.get("outputs", []) if o["deviceName"] == device)


def chosen(driver, name):
    """What the host last said is current in the select named `name`, and every
    option's value; None before the page filled it."""
    return driver.execute_script(
        'const s = document.querySelector(\'select[data-name="\' + arguments[0] + \'"]\');'
        ' return s && s.dataset.current !== undefined && s.value === s.dataset.current'
        ' ? [s.dataset.current, Array.from(s.options, (o) => o.value)] : null;', name)


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    with vistrel_session(vistrel, machine, extension, art, source, size=(760, 820)) as (run, driver, address):
        open_page(driver, address, "displays.html")

        names = wait_until(driver, lambda d: (lambda c: c if c and len(c[1]) == 2 else None)(chosen(d, "display")),
                           lambda d: "both displays named: %r" % (chosen(d, "display"),))
        assert names[1][0].startswith("1 - ") and names[1][1].startswith("2 - "), names
        external = names[1][1]
        assert "Norvik Q27q" in external, names
        # The stored control display is the external monitor; a user who finds
        # another one chosen picks it.
        if names[0] != external:
            Select(driver.find_element(By.CSS_SELECTOR, 'select[data-name="display"]')).select_by_value(external)
            wait_until(driver, lambda d: (chosen(d, "display") or [None])[0] == external,
                       lambda d: "%r chosen: %r" % (external, chosen(d, "display")))
        modes = wait_until(driver, lambda d: (lambda c: c if c and len(c[1]) == 3 else None)(chosen(d, "resolution")),
                           lambda d: "the external monitor's resolutions: %r" % (chosen(d, "resolution"),))
        assert modes == ["2560x1440", ["1280x720", "1920x1080", "2560x1440"]], modes
        assert chosen(driver, "frequency") == ["60", ["60", "75"]], chosen(driver, "frequency")
        save_screenshot(driver, os.path.join(screenshots, "displays_page.png"))

        # Values no display has: refused, nothing else changes.
        before = run.machine()
        for expression, answer in (
                ('Vistrel.setData("display.resolution", "1234x567")', False),
                ('Vistrel.setData("display.resolution", "1920")', False),
                ('Vistrel.setData("display.frequency", "144")', False),
                ('Vistrel.setData("display.dispnames", "3 - Nobody(0)")', False),
                ('Vistrel.call("display.getinfo", "nonsense")', ""),
                ('Vistrel.getData("display.no_such_key")', "")):
            got = page_promise(driver, expression)
            assert got == answer, (expression, got)
        assert chosen(driver, "display")[0] == external, chosen(driver, "display")

        # The user picks 1920 x 1080; the display thread takes the changes in
        # order, so once it is there the refused ones would have shown first.
        Select(driver.find_element(By.CSS_SELECTOR, 'select[data-name="resolution"]')).select_by_value("1920x1080")
        wait_until(driver, lambda d: desktop_size(run) == (1920, 1080),
                   lambda d: "DISPLAY3 at 1920 x 1080 in machine.json, it is %r" % (desktop_size(run),))
        after = run.machine()
        assert desktop_size(run, "\\\\.\\DISPLAY1") == (1920, 1200), "the panel changed too"
        for adapter_before, adapter_after in zip(before["adapters"], after["adapters"]):
            for out_before, out_after in zip(adapter_before.get("outputs", []), adapter_after.get("outputs", [])):
                if out_before["deviceName"] != EXTERNAL:
                    assert out_before == out_after, out_before["deviceName"]
        wait_until(driver, lambda d: (chosen(d, "resolution") or [None])[0] == "1920x1080" and
                   not d.execute_script('return document.querySelector(\'[data-name="status"]\').textContent;'),
                   lambda d: "the page showing 1920x1080: %r" % (chosen(d, "resolution"),))
        assert chosen(driver, "display")[0] == external, chosen(driver, "display")

        # Portrait, then primary: the writes the default machine carries.
        Select(driver.find_element(By.CSS_SELECTOR, 'select[data-name="rotation"]')).select_by_value("2")
        wait_until(driver, lambda d: output(run)["rotation"] == 2 and desktop_size(run) == (1080, 1920),
                   lambda d: "DISPLAY3 turned to portrait: %r" % (output(run),))
        driver.find_element(By.CSS_SELECTOR, '[data-name="make_primary"]').click()
        wait_until(driver, lambda d: output(run)["primary"] and output(run)["desktop"]["left"] == 0,
                   lambda d: "DISPLAY3 primary at the origin: %r" % (output(run),))
        # The system's display-change notice makes vistrel read its displays again; the page follows.
        wait_until(driver, lambda d: text_of(d, "primary") == "Yes" and (chosen(d, "resolution") or [""])[0] == "1080x1920",
                   lambda d: "the page showing the new primary in portrait: %r, %r" % (
                       text_of(d, "primary"), chosen(d, "resolution")), timeout=40)

        # A hot key typed into its field is set and shown by its name.
        field = driver.find_element(By.CSS_SELECTOR, '[data-name="hotkey_res"]')
        field.click()
        ActionChains(driver).key_down(Keys.CONTROL).key_down(Keys.SHIFT).send_keys("r") \
            .key_up(Keys.SHIFT).key_up(Keys.CONTROL).perform()
        wait_until(driver, lambda d: field.get_attribute("value") == "Ctrl+Shift+R",
                   lambda d: "the hot key shown: %r, %r" % (field.get_attribute("value"), text_of(d, "status")))
        save_screenshot(driver, os.path.join(screenshots, "displays_page_changed.png"))
    print("displays page: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
