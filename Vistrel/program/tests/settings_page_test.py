#!/usr/bin/python3
"""The settings page on the default machine: it shows the opacity and every
switch with its state, automatic rotation read-only; the opacity moved to its
lowest step lands in "transparency" (HKCU), one below the range is stored as
255; a shortcut name that is no plain file name ("..\\x") is refused and
writes nothing, on the page and through the page's call.

Usage: settings_page_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_browser import save_screenshot, text_of, wait_until
from vistrel_run import vistrel_session, open_page, page_promise

SWITCHES = ("always_on_top", "run_at_startup", "enable_auto_update", "task_tray_menu", "context_menu",
            "enable_messaging", "auto_pivot", "enable_shortcut")


def application_values(run):
    """The values of the key that holds "transparency", by name, and that key's path."""
    def find(key, path):
        if any(v["name"] == "transparency" for v in key.get("values", [])):
            return path, {v["name"]: v for v in key["values"]}
        for sub in key.get("keys", []):
            found = find(sub, path + "\\" + sub["name"])
            if found:
                return found
        return None
    return find(run.registry().get("root", {}), "") or ("", {})


def transparency(run):
    value = application_values(run)[1].get("transparency")
    return value and value.get("string")


def files_under(root):
    return {os.path.join(folder, name) for folder, _, names in os.walk(root) for name in names}


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    with vistrel_session(vistrel, machine, extension, art, source, size=(640, 900)) as (run, driver, address):
        open_page(driver, address, "settings.html")
        wait_until(driver, lambda d: d.execute_script("return document.body.dataset.loaded === '1';"),
                   "the page loaded")
        for name in SWITCHES:
            assert text_of(driver, name + "_value") in ("On", "Off"), (name, text_of(driver, name + "_value"))
        pivot = driver.find_element(By.CSS_SELECTOR, '[data-name="auto_pivot"]')
        assert not pivot.is_enabled(), "automatic rotation is not the page's to change"
        assert page_promise(driver, "Vistrel.setData('preferences.auto_pivot', '0')") is False
        wait_until(driver, lambda d: transparency(run) == "255", lambda d: "\"transparency\": %r" % transparency(run))
        assert text_of(driver, "transparency_value") == "100 %", text_of(driver, "transparency_value")
        save_screenshot(driver, os.path.join(screenshots, "settings_page.png"))

        # The slider's lowest step is the lowest opacity the window may have.
        driver.find_element(By.CSS_SELECTOR, '[data-name="transparency"]').send_keys(Keys.HOME)
        wait_until(driver, lambda d: transparency(run) == "120", lambda d: "\"transparency\": %r" % transparency(run))
        wait_until(driver, lambda d: text_of(d, "transparency_value") == "47 %", "the page showing 47 %")
        # Below the range the window is opaque again.
        assert page_promise(driver, "Vistrel.setData('preferences.transparency', '100')") is True
        assert transparency(run) == "255", transparency(run)
        assert page_promise(driver, "Vistrel.getJson('preferences.transparency')")["value"] == "255"
        assert page_promise(driver, "Vistrel.setData('preferences.transparency', 'dim')") is False
        assert transparency(run) == "255", transparency(run)

        # A name that would leave the desktop folder: refused, nothing written.
        path, values_before = application_values(run)
        files_before = files_under(run.root.name)
        field = driver.find_element(By.CSS_SELECTOR, '[data-name="shortcut_name"]')
        field.send_keys("..\\x")
        driver.find_element(By.CSS_SELECTOR, '[data-name="save_shortcut_name"]').click()
        wait_until(driver, lambda d: d.find_element(By.CSS_SELECTOR, '[data-name="status"]').get_attribute("class")
                   == "status error", lambda d: "a refusal, status %r" % text_of(d, "status"))
        save_screenshot(driver, os.path.join(screenshots, "settings_page_refused.png"))
        assert page_promise(driver, "Vistrel.setData('preferences.set_shortcut_name', args[0])", "..\\x") is False
        assert application_values(run) == (path, values_before), (values_before, application_values(run))
        created = {f for f in files_under(run.root.name) - files_before if not f.startswith(
            os.path.join(run.root.name, "log"))}
        assert not any(os.path.basename(f).startswith("x") for f in created), created
    print("settings page: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
