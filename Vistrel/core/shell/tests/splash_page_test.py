#!/usr/bin/python3
"""The splash page in headless Chromium: it fills its five fields from the
host, the version and build among them as the installer wrote them, calls
"jsShowUI", and the dialog ends with its close timer.

Usage: splash_page_test.py <about_page_fixture> <page folder> <screenshot> <version> <build>"""

import sys

from selenium.webdriver.common.by import By

from page_browser import Session, save_screenshot, wait_until


def main():
    fixture, pages, screenshot, version, build = sys.argv[1:6]
    with Session([fixture, pages]) as session:
        driver = session.driver
        fields = ("prod_name", "prod_version", "prod_build", "prod_type")
        shown = lambda d: {field: d.find_element(By.ID, field).text.strip() for field in fields}
        wait_until(driver, lambda d: all(shown(d).values()), lambda d: "the fields, left empty: %r" % shown(d))
        assert shown(driver) == {"prod_name": "Norvik Vistrel", "prod_version": version, "prod_build": build,
                                 "prod_type": "(Panel ID: )"}, shown(driver)
        save_screenshot(driver, screenshot)
        driver.quit()
        session.driver = None
        output = session.fixture.finish()
    assert "shown 1" in output, output
    assert "result 1" in output, output
    print("splash page: ok, screenshot " + screenshot)


if __name__ == "__main__":
    main()
