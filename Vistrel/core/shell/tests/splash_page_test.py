#!/usr/bin/python3
"""The splash page in headless Chromium: it fills its five fields from the
host, calls "jsShowUI", and the dialog ends with its close timer.

Usage: splash_page_test.py <about_page_fixture> <page folder> <screenshot>"""

import os
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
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
    fixture, pages, screenshot = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as profile:
        run = subprocess.Popen([fixture, root, pages], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        address = run.stdout.readline().strip()
        assert address.startswith("http://127.0.0.1:"), address
        driver = browser(profile)
        try:
            driver.get(address)
            WebDriverWait(driver, 20).until(
                lambda d: d.find_element(By.ID, "prod_name").text == "Norvik Vistrel")
            assert driver.find_element(By.ID, "prod_type").text.strip() == "(Panel ID: )"
            driver.save_screenshot(screenshot)
        finally:
            driver.quit()
        output, _ = run.communicate("quit\n", timeout=30)
        assert "shown 1" in output, output
        assert "result 1" in output, output
    print("splash page: ok, screenshot " + screenshot)


if __name__ == "__main__":
    main()
