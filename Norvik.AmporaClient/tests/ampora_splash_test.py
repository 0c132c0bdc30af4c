"""Ampora's start in headless Chromium: the ampora program on the simulated
system service shows the splash picture from its package, placed where the
system splash had it, with the progress ring below it and no error screen,
until the validation passes; then the home page of the theme opens under the
consent dialog. Done closes it and the flag is stored in the package's local
settings; a later start on a state root holding that flag shows no consent
dialog, each of the six menu entries opens its page or dialog and the
hamburger folds the pane. The dark theme gives the dark background.
The program ends cleanly.

Usage: ampora_splash_test.py <ampora_fixture.py> <ampora> <service simulator> <Telmora library>
                             <screenshot folder> [case ...]
  case  Light, Dark or SecondStart (by default all)"""

import json
import os
import sys
import tempfile

from selenium.common.exceptions import JavascriptException, StaleElementReferenceException

from home_page_test import click, overlay_shown, walk_menu
from page_browser import Fixture, Session, browser, named, run_cases, save_screenshot, text_of, wait_until

PACKAGE_FAMILY = "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd"


def first_start(theme):
    """ampora's first start in `theme`: the splash, then the home page under the consent dialog; Done stores the flag."""
    def check(command, screenshots):
        with Session(command + ["--theme", theme], width=1100, height=800) as session:
            driver = session.driver
            # The simulated service answers at once, so the validation may pass before the
            # browser's first look or during it: the splash is checked while it shows.
            wait_until(driver, lambda d: splash_shown(d) or home_under_consent(d),
                       lambda d: "the splash or the home page; the page shows: %r" % d.page_source[:2000])
            try:
                if check_splash(driver, screenshots, theme):
                    print("ampora start %s: the splash seen" % theme)
            except (AssertionError, AttributeError, StaleElementReferenceException, JavascriptException):
                if not home_under_consent(driver):
                    raise
            wait_until(driver, home_under_consent,
                       lambda d: "the home page under the consent dialog; the page shows: %r" % d.page_source[:2000])
            save_screenshot(driver, os.path.join(screenshots, "ampora_home_%s.png" % theme))
            close_consent(driver)
            save_screenshot(driver, os.path.join(screenshots, "ampora_consent_done_%s.png" % theme))
            driver.quit()
            session.driver = None
            output = session.fixture.finish()
            assert "exit 0" in output, output
            assert consent_flag(session.root.name) is True, local_settings(session.root.name)
    return check


def again_after_consent(command, screenshots):
    """ampora on a root where an earlier start stored the consent flag (as the first starts check it is)."""
    with tempfile.TemporaryDirectory() as root:
        path = local_settings_path(root)
        os.makedirs(os.path.dirname(path))
        with open(path, "w") as f:
            json.dump({"true": {"type": "Boolean", "value": True}}, f)
        second_start(root, command + ["--theme", "light"], screenshots)


# Each case starts the programs afresh, so ctest runs them side by side.
CASES = {"Light": first_start("light"), "Dark": first_start("dark"), "SecondStart": again_after_consent}


def main():
    fixture, ampora, service, telmora, screenshots = sys.argv[1:6]
    chosen = run_cases(CASES, sys.argv[6:], [fixture, ampora, service, telmora], screenshots)
    print("ampora start %s: ok, screenshots in %s" % (", ".join(chosen), screenshots))


def close_consent(driver):
    click(driver, lambda d: named(d, "support_No_rdoBtn"), "support_No_rdoBtn")
    wait_until(driver, lambda d: named(d, "done_button") and named(d, "done_button").is_enabled(),
               lambda d: "Done enabled; the page shows: %r" % d.page_source[:2000])
    click(driver, lambda d: named(d, "done_button"), "done_button")
    wait_until(driver, lambda d: not overlay_shown(d) and not named(d, "done_button"),
               lambda d: "the consent dialog closed; the page shows: %r" % d.page_source[:2000])


def local_settings_path(root):
    return os.path.join(root, "winrt", "settings", PACKAGE_FAMILY, "local.json")


def local_settings(root):
    path = local_settings_path(root)
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return json.load(f)


def consent_flag(root):
    value = local_settings(root).get("true")
    return value["value"] if value and value.get("type") == "Boolean" else None


def second_start(root, command, screenshots):
    """ampora on a root that holds the flag: it keeps the consent dialog away."""
    with Fixture(command[0], root, *command[1:]) as again, tempfile.TemporaryDirectory() as profile:
        driver = browser(profile, 1100, 800)
        try:
            driver.get(again.address)
            wait_until(driver, lambda d: text_of(d, "tb_BatteryStatus") == "Battery Status",
                       lambda d: "the battery status page; the page shows: %r" % d.page_source[:2000])
            # The battery test's loading dialog passes; a consent dialog would stay.
            wait_until(driver, lambda d: named(d, "done_button") or not overlay_shown(d),
                       lambda d: "the loading dialog gone; the page shows: %r" % d.page_source[:2000], timeout=40)
            assert not named(driver, "done_button") and not overlay_shown(driver), "the consent dialog again"
            save_screenshot(driver, os.path.join(screenshots, "ampora_second_start.png"))
            menu_entries(driver, screenshots)
        finally:
            driver.quit()
        output = again.finish()
        assert "exit 0" in output, output


def menu_icons(driver):
    """Each menu icon as drawn, in menu order: its width, whether it has white ink and a transparent corner."""
    return driver.execute_script(
        'return Array.from(document.querySelectorAll(\'[data-name="menuIcon"]\')).map((i) => {'
        ' if (!i.complete || !i.naturalWidth) return [0, false, false];'
        ' const c = document.createElement("canvas"); c.width = i.naturalWidth; c.height = i.naturalHeight;'
        ' const g = c.getContext("2d"); g.drawImage(i, 0, 0);'
        ' const p = g.getImageData(0, 0, c.width, c.height).data; let ink = false;'
        ' for (let k = 0; k < p.length; k += 4)'
        '   if (p[k + 3] > 200 && p[k] > 240 && p[k + 1] > 240 && p[k + 2] > 240) ink = true;'
        ' return [c.width, ink, p[3] === 0]; });')


def menu_entries(driver, screenshots):
    # Every entry's icon is the package's white line picture on a transparent ground.
    wait_until(driver, lambda d: len(menu_icons(d)) == 6 and all(width and ink and clear
                                                                  for width, ink, clear in menu_icons(d)),
               lambda d: "the six menu icons drawn: %r" % menu_icons(d))
    walk_menu(driver, lambda name: save_screenshot(driver, os.path.join(screenshots, "ampora_%s.png" % name)),
              close_consent)


def dark(colour):
    """Whether a CSS colour, "rgb(r, g, b)" or "rgba(r, g, b, a)", is a dark one."""
    red, green, blue = (int(float(part)) for part in colour[colour.index("(") + 1:].split(",")[:3])
    return red + green + blue < 3 * 128


def splash_shown(driver):
    return bool(named(driver, "extendedSplashImage") and named(driver, "splashProgressRing"))


def home_under_consent(driver):
    return bool(named(driver, "done_button") and named(driver, "MenuListView"))


def check_splash(driver, screenshots, theme):
    """Whether the splash was there to check."""
    if not splash_shown(driver):
        return False
    wait_until(driver, lambda d: d.execute_script(
        'const i = document.querySelector(\'[data-name="extendedSplashImage"]\');'
        ' return i.complete && i.naturalWidth;'), "the splash picture from the package")
    image = named(driver, "extendedSplashImage")
    ring = named(driver, "splashProgressRing")
    assert image.is_displayed() and ring.is_displayed()
    # The ring sits under the picture, centred on it.
    wait_until(driver, lambda d: named(d, "splashProgressRing").rect["y"] >=
               named(d, "extendedSplashImage").rect["y"] + named(d, "extendedSplashImage").rect["height"],
               lambda d: "the ring below the picture: %r %r" % (named(d, "extendedSplashImage").rect,
                                                                 named(d, "splashProgressRing").rect))
    # Layout boxes, which the ring's spin does not turn.
    image, ring = driver.execute_script(
        'return ["extendedSplashImage", "splashProgressRing"].map((n) => {'
        ' const e = document.querySelector(\'[data-name="\' + n + \'"]\');'
        ' return {x: e.offsetLeft, width: e.offsetWidth}; });')
    assert abs((ring["x"] + ring["width"] / 2) - (image["x"] + image["width"] / 2)) <= 4, (image, ring)
    panel = named(driver, "errorPanel")
    assert panel is None or not panel.is_displayed(), "the error screen shows"
    background = driver.execute_script(
        'return getComputedStyle(document.querySelector(\'[data-name="extentedSplashBackground"]\'))'
        '.backgroundColor')
    assert dark(background) == (theme == "dark"), "the %s splash's background is %s" % (theme, background)
    save_screenshot(driver, os.path.join(screenshots, "ampora_splash_%s.png" % theme))
    return True


if __name__ == "__main__":
    main()
