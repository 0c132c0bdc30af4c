#!/usr/bin/python3
"""The splash page in headless Chromium: it fills its five fields from the
host, the version and build among them as the installer wrote them, calls
"jsShowUI", and the dialog ends with its close timer.

Usage: splash_page_test.py <about_page_fixture> <page folder> <screenshot> <version> <build>"""

import os
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--disable-background-networking", "--no-first-run", "--no-proxy-server",
                     "--disable-default-apps", "--disable-sync", "--window-size=500,500",
                     "--user-data-dir=" + profile):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    fixture, pages, screenshot, version, build = sys.argv[1:6]
    with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as profile:
        run = subprocess.Popen([fixture, root, pages], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        address = run.stdout.readline().strip()
        assert address.startswith("http://127.0.0.1:"), address
        driver = browser(profile)
        try:
            driver.get(address)
            fields = ("prod_name", "prod_version", "prod_build", "prod_type")
            shown = lambda: {field: driver.find_element(By.ID, field).text.strip() for field in fields}
            try:
                WebDriverWait(driver, 20).until(lambda d: all(shown().values()))
            except TimeoutException:
                raise AssertionError("fields left empty: %r" % shown())
            assert shown() == {"prod_name": "Norvik Vistrel", "prod_version": version, "prod_build": build,
                               "prod_type": "(Panel ID: )"}, shown()
            driver.save_screenshot(screenshot)
        finally:
            driver.quit()
        output, _ = run.communicate("quit\n", timeout=30)
        assert "shown 1" in output, output
        assert "result 1" in output, output
    print("splash page: ok, screenshot " + screenshot)


if __name__ == "__main__":
    main()
