"""Ampora's extended splash in headless Chromium: the ampora program on the
simulated system service shows the splash picture from its package, placed
where the system splash had it, with the progress ring below it and no error
screen; the dark theme gives the dark background. The program ends cleanly.

Usage: ampora_splash_test.py <ampora_fixture.py> <ampora> <service simulator> <screenshot folder>"""

import os
import sys

from page_browser import Session, save_screenshot, wait_until


def named(driver, name):
    found = driver.find_elements("css selector", '[data-name="%s"]' % name)
    return found[0] if found else None


def main():
    fixture, ampora, service, screenshots = sys.argv[1:5]
    backgrounds = {}
    for theme in ("light", "dark"):
        with Session([fixture, ampora, service, theme], width=1000, height=700) as session:
            driver = session.driver
            wait_until(driver, lambda d: named(d, "extendedSplashImage") and named(d, "splashProgressRing"),
                       lambda d: "the splash; the page shows: %r" % d.page_source[:2000])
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
            driver.quit()
            session.driver = None
            output = session.fixture.finish()
            assert "exit 0" in output, output
    assert backgrounds["light"] != backgrounds["dark"], backgrounds
    print("ampora splash: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
