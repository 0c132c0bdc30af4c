#!/usr/bin/python3
"""The application presets page on the default machine and desktop, with the
display service: switched on, it writes "enable_appsync" "1" (HKCU);
"Refresh" lists the desktop's browser, photo viewer and packaged
application, each with its icon loaded; a preset chosen stands in
"AppsyncConfig.xml".

Brought to the front (scripts/desktop front), an application changes the
product display alone, as on every supported computer: the browser, on the
external monitor, changes nothing; the viewer, on the panel, sets the panel's
"ViewMode" and shows the balloon "Default -> <preset>". The panel takes its
modes as colour profiles, so no monitor's 0xDC in machine.json changes.

Usage: appsync_page_test.py <vistrel> <norvik-machine-sim> <norvik-display-service-sim>
       <WRTExtension.dll> <layout menu pictures folder> <source tree> <screenshot folder>"""

import glob
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from page_browser import save_screenshot, wait_until
from vistrel_run import vistrel_session, open_page, page_promise

BROWSER = ("Chrome", "New Tab - Chrome")
VIEWER = ("Viewer A", "Photo - Viewer A")
# Words of the names the desktop's browser, photo viewer and packaged application are listed under.
DESKTOP_APPS = ("Chrome", "Viewer", "Weather")
# The product display is the calibrated panel, whose presets these are (the monitor's "Photo" is not among them).
BROWSER_PRESET = "Native"
VIEWER_PRESET = "Photos and Videos (DCI-P3)"
VIEWER_MODE = "12"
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


def choose(driver, name, preset):
    row = next(r for r in driver.find_elements(By.CSS_SELECTOR, ".app")
               if name in r.find_element(By.CSS_SELECTOR, ".name").text)
    Select(row.find_element(By.CSS_SELECTOR, "select")).select_by_visible_text(preset)


def balloons(driver):
    """The tray's balloon texts, newest first, as the start page reads them."""
    return [b["text"] for b in page_promise(driver, """fetch('/call', {method: 'POST',
        headers: {'Content-Type': 'application/json', 'X-Host-Token': new URLSearchParams(location.search).get('token')},
        body: JSON.stringify({method: 'tray.balloons', args: []})}).then(r => r.json())""")]


def config_file(run):
    """AppsyncConfig.xml's text, wherever under the state root it lies; "" before it is written."""
    found = glob.glob(os.path.join(run.root.name, "**", "AppsyncConfig.xml"), recursive=True)
    if not found:
        return ""
    with open(found[0], errors="replace") as f:
        return f.read()


def stored(run, name):
    """The registry value `name` (its text) wherever under HKCU it is, by its key's path."""
    found = {}

    def walk(key, path):
        for value in key.get("values", []):
            if value["name"] == name:
                found[path] = str(value.get("string", value.get("dword")))
        for sub in key.get("keys", []):
            walk(sub, path + "\\" + sub["name"])
    walk(run.registry().get("root", {}), "")
    return found


def main():
    vistrel, machine, display_service, extension, art, source, screenshots = sys.argv[1:8]
    with vistrel_session(vistrel, machine, extension, art, source, daemons=(display_service,),
                         size=(900, 1000)) as (run, driver, address):
        open_page(driver, address, "appsync.html")
        wait_until(driver, lambda d: d.execute_script("return document.body.dataset.loaded === '1';"),
                   "the page loaded")
        box = driver.find_element(By.CSS_SELECTOR, '[data-name="enabled"]')
        assert box.is_enabled(), "the presets are supported on the default machine"
        # The first start stores the presets off.
        wait_until(driver, lambda d: list(stored(run, "enable_appsync").values()) == ["0"],
                   lambda d: "\"enable_appsync\" \"0\" in HKCU: %r" % (stored(run, "enable_appsync"),))
        assert not box.is_selected()
        box.click()
        wait_until(driver, lambda d: list(stored(run, "enable_appsync").values()) == ["1"],
                   lambda d: "\"enable_appsync\" \"1\" in HKCU: %r" % (stored(run, "enable_appsync"),))

        driver.find_element(By.CSS_SELECTOR, '[data-name="refresh"]').click()
        wait_until(driver, lambda d: all(icon_width(shown_apps(d), wanted) > 0 for wanted in DESKTOP_APPS),
                   lambda d: "%r listed, each with its icon loaded: %r" % (DESKTOP_APPS, shown_apps(d)))
        names = [name for name, _, _ in shown_apps(driver)]
        assert not any("vistrel" in name.lower() for name in names), names

        choose(driver, BROWSER[0], BROWSER_PRESET)
        wait_until(driver, lambda d: BROWSER_PRESET in config_file(run),
                   lambda d: "%r in AppsyncConfig.xml: %r" % (BROWSER_PRESET, config_file(run)[:600]))
        choose(driver, VIEWER[0], VIEWER_PRESET)
        wait_until(driver, lambda d: VIEWER_PRESET in config_file(run),
                   lambda d: "%r in AppsyncConfig.xml: %r" % (VIEWER_PRESET, config_file(run)[:600]))
        save_screenshot(driver, os.path.join(screenshots, "appsync.png"))

        modes, views = display_modes(run), stored(run, "ViewMode")
        assert modes["external"] is not None, modes
        # The plug-in checks one foreground change after the other: once the viewer's balloon
        # shows, the browser's change before it has been looked at too.
        assert "ok front" in run.desktop("front", BROWSER[1])
        assert "ok front" in run.desktop("front", VIEWER[1])
        wait_until(driver, lambda d: balloons(d)[:1] == ["Default -> " + VIEWER_PRESET],
                   lambda d: "the viewer's balloon, newest first: %r" % (balloons(d),))
        assert balloons(driver) == ["Default -> " + VIEWER_PRESET], \
            ("the browser, on the external monitor, changed nothing", balloons(driver))
        changed = {key: value for key, value in stored(run, "ViewMode").items() if views.get(key) != value}
        assert list(changed.values()) == [VIEWER_MODE] and "NVK4E21" in next(iter(changed)), (views, changed)
        assert display_modes(run) == modes, ("no monitor's 0xDC", modes, display_modes(run))
        print("appsync page: the panel's ViewMode %r; 0xDC in machine.json unchanged %r" % (changed, modes))
    print("appsync page: ok, screenshot in " + screenshots)


if __name__ == "__main__":
    main()
