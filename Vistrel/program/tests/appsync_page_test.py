#!/usr/bin/python3
"""The application presets page on the default machine and desktop: switched
on, it writes "enable_appsync" "1" (HKCU); "Refresh" lists the desktop's
applications, each with its icon; a preset chosen for the browser stands in
"AppsyncConfig.xml"; the browser brought to the front (scripts/desktop
front) changes a display's mode (0xDC in machine.json) and shows a balloon.

Usage: appsync_page_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import glob
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from page_browser import save_screenshot, wait_until
from vistrel_run import vistrel_session, open_page, page_promise

BROWSER_TITLE = "New Tab - Chrome"
# Words of the names the desktop's browser, photo viewer and packaged application are listed under.
DESKTOP_APPS = ("Chrome", "Viewer", "Weather")
PRESET = "Photo"
DISPLAY_MODE = 0xDC


def display_modes(run):
    """Each monitor's 0xDC in machine.json, by its id (None when it has none)."""
    modes = {}
    for adapter in run.machine()["adapters"]:
        for output in adapter.get("outputs", []):
            for monitor in output.get("monitors", []):
                controls = monitor.get("ddc", {}).get("controls", [])
                modes[monitor["id"]] = next((c["current"] for c in controls if c["code"] == DISPLAY_MODE), None)
    return modes


def shown_apps(driver):
    """(name, preset, icon width) of each application row; icon width 0 when it did not load."""
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('.app')).map(row => {
          const img = row.querySelector('img');
          return [row.querySelector('.name').textContent, row.querySelector('select').value,
                  img && img.complete ? img.naturalWidth : 0];
        });""")


def icon_width(apps, wanted):
    """The loaded icon's width of the first application whose name holds `wanted`; -1 when none is listed."""
    return next((width for name, _, width in apps if wanted in name), -1)


def balloons(driver):
    """The tray's balloons, newest first, as the start page reads them."""
    return page_promise(driver, """fetch('/call', {method: 'POST', headers: {'Content-Type': 'application/json',
        'X-Host-Token': new URLSearchParams(location.search).get('token')},
        body: JSON.stringify({method: 'tray.balloons', args: []})}).then(r => r.json())""")


def config_file(run):
    """AppsyncConfig.xml's text, wherever under the local application data it lies; "" before it is written."""
    found = glob.glob(os.path.join(run.root.name, "**", "AppsyncConfig.xml"), recursive=True)
    if not found:
        return ""
    with open(found[0], errors="replace") as f:
        return f.read()


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    with vistrel_session(vistrel, machine, extension, art, source, size=(900, 1000)) as (run, driver, address):
        open_page(driver, address, "appsync.html")
        wait_until(driver, lambda d: d.execute_script("return document.body.dataset.loaded === '1';"),
                   "the page loaded")
        box = driver.find_element(By.CSS_SELECTOR, '[data-name="enabled"]')
        assert box.is_enabled(), "the presets are supported on the default machine"

        if not box.is_selected():
            box.click()
        wait_until(driver, lambda d: stored_switch(run) == "1",
                   lambda d: "\"enable_appsync\" \"1\" in HKCU: %r" % (stored_switch(run),))

        driver.find_element(By.CSS_SELECTOR, '[data-name="refresh"]').click()
        wait_until(driver, lambda d: all(icon_width(shown_apps(d), wanted) > 0 for wanted in DESKTOP_APPS),
                   lambda d: "%r listed, each with its icon loaded: %r" % (DESKTOP_APPS, shown_apps(d)))
        names = [name for name, _, _ in shown_apps(driver)]
        assert not any("vistrel" in name.lower() for name in names), names

        row = next(r for r in driver.find_elements(By.CSS_SELECTOR, ".app")
                   if "Chrome" in r.find_element(By.CSS_SELECTOR, ".name").text)
        Select(row.find_element(By.CSS_SELECTOR, "select")).select_by_visible_text(PRESET)
        wait_until(driver, lambda d: PRESET in config_file(run),
                   lambda d: "%r in AppsyncConfig.xml: %r" % (PRESET, config_file(run)[:600]))
        save_screenshot(driver, os.path.join(screenshots, "appsync.png"))

        before = display_modes(run)
        run.desktop("front", BROWSER_TITLE)
        wait_until(driver, lambda d: display_modes(run) != before,
                   lambda d: "a display's 0xDC to change from %r" % (before,))
        after = display_modes(run)
        changed = {monitor: (before[monitor], after[monitor]) for monitor in after if after[monitor] != before[monitor]}
        wait_until(driver, lambda d: any(PRESET in b["text"] for b in balloons(d)),
                   lambda d: "a balloon naming %s: %r" % (PRESET, balloons(d)))
        print("appsync page: 0xDC changed on %r; balloon %r" % (changed, balloons(driver)[0]))
    print("appsync page: ok, screenshot in " + screenshots)


def stored_switch(run):
    """"enable_appsync" as stored, wherever under HKCU it is."""
    found = []

    def walk(key):
        for value in key.get("values", []):
            if value["name"] == "enable_appsync":
                found.append(value.get("string", value.get("dword")))
        for sub in key.get("keys", []):
            walk(sub)
    walk(run.registry().get("root", {}))
    return str(found[0]) if found else None


if __name__ == "__main__":
    main()
