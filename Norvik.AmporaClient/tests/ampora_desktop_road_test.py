"""Ampora without the package's custom capability, in headless Chromium: it
cannot reach the system service itself, so it starts the full-trust desktop
component its package's manifest names; the component connects back to
Ampora's app service and the home page opens on the battery status page. The
consent dialog belongs to the in-process road, so it stays closed.

Usage: ampora_desktop_road_test.py <ampora_fixture.py> <ampora> <service simulator> <Telmora library>
                                   <desktop component> <screenshot folder>"""

import os
import sys

from home_page_test import entry, overlay_shown
from page_browser import Session, named, save_screenshot, text_of, wait_until


def component_log(root):
    path = os.path.join(root, "log", "norvik-desktop-component.log")
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        return f.read()


def main():
    fixture, ampora, service, telmora, component, screenshots = sys.argv[1:7]
    command = [fixture, ampora, service, telmora, "--desktop-component", component, "--withhold-capability"]
    with Session(command, width=1100, height=800) as session:
        driver = session.driver
        wait_until(driver, lambda d: named(d, "MenuListView") and text_of(d, "tb_BatteryStatus") == "Battery Status",
                   lambda d: "the home page; the page shows: %r; the component says %r"
                   % (d.page_source[:2000], component_log(session.root.name)))
        wait_until(driver, lambda d: "connected" in component_log(session.root.name),
                   lambda d: "the desktop component connected; it says %r" % component_log(session.root.name))
        assert entry(driver, "Battery Charge Manager"), "the home page's menu"
        assert not named(driver, "done_button") and not overlay_shown(driver), "the consent dialog shows"
        save_screenshot(driver, os.path.join(screenshots, "ampora_desktop_road.png"))
        driver.quit()
        session.driver = None
        output = session.fixture.finish()
        assert "exit 0" in output, output
    print("ampora's desktop road: ok, screenshot in " + screenshots)


if __name__ == "__main__":
    main()
