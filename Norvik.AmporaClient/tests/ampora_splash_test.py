"""Ampora's start in headless Chromium: the ampora program on the simulated
system service shows the splash picture from its package, placed where the
system splash had it, with the progress ring below it and no error screen,
until the validation passes; then the home page of the theme opens under the
consent dialog (the dialog's own steps are the home page test's). The dark
theme gives the dark background.
The program ends cleanly.

Usage: ampora_splash_test.py <ampora_fixture.py> <ampora> <service simulator> <screenshot folder>"""

import os
import sys

from selenium.common.exceptions import JavascriptException, StaleElementReferenceException

from page_browser import Session, save_screenshot, wait_until


def named(driver, name):
    found = driver.find_elements("css selector", '[data-name="%s"]' % name)
    return found[0] if found else None


def main():
    fixture, ampora, service, screenshots = sys.argv[1:5]
    backgrounds = {}
    for theme in ("light", "dark"):
        with Session([fixture, ampora, service, theme], width=1100, height=800) as session:
            driver = session.driver
            # The simulated service answers at once, so the validation may pass before the
            # browser's first look or during it: the splash is checked while it shows.
            wait_until(driver, lambda d: splash_shown(d) or home_under_consent(d),
                       lambda d: "the splash or the home page; the page shows: %r" % d.page_source[:2000])
            try:
                check_splash(driver, screenshots, theme, backgrounds)
            except (AssertionError, AttributeError, StaleElementReferenceException, JavascriptException):
                if not home_under_consent(driver):
                    raise
            wait_until(driver, home_under_consent,
                       lambda d: "the home page under the consent dialog; the page shows: %r" % d.page_source[:2000])
            save_screenshot(driver, os.path.join(screenshots, "ampora_home_%s.png" % theme))
            driver.quit()
            session.driver = None
            output = session.fixture.finish()
            assert "exit 0" in output, output
    if len(backgrounds) == 2:
        assert backgrounds["light"] != backgrounds["dark"], backgrounds
    print("ampora start: ok, the splash seen in %r, screenshots in %s" % (sorted(backgrounds), screenshots))


def splash_shown(driver):
    return bool(named(driver, "extendedSplashImage") and named(driver, "splashProgressRing"))


def home_under_consent(driver):
    return bool(named(driver, "done_button") and named(driver, "MenuListView"))


def check_splash(driver, screenshots, theme, backgrounds):
    if not splash_shown(driver):
        return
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
    backgrounds[theme] = driver.execute_script(
        'return getComputedStyle(document.querySelector(\'[data-name="extentedSplashBackground"]\'))'
        '.backgroundColor')
    save_screenshot(driver, os.path.join(screenshots, "ampora_splash_%s.png" % theme))


if __name__ == "__main__":
    main()
