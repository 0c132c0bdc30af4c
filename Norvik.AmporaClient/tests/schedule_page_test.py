"""The battery schedule page in headless Chromium, ampora on the simulated
system service under a fresh state root: the charge manager opens it, the
user picks Monday 17:00 to 20:00 and 50 %, Apply writes both into the
firmware (<root>/service/firmware.json), and after ampora and the service
start again the page reads them back. Screenshots in light, dark,
"High Contrast Black" and dark under "High Contrast White", each with the
back icon that stands out from its page.

Usage: schedule_page_test.py <ampora_fixture.py> <ampora> <service simulator> <Telmora library> <screenshot folder>"""

import base64
import json
import os
import sys

from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from ampora_splash_test import close_consent
from home_page_test import click, click_entry, overlay_shown
from page_browser import Fixture, Session, browser, named, save_screenshot, text_of, wait_until

MONDAY = 1
PEAK_SHIFT = "1:54"
THRESHOLD = "1:56"


def picker(driver, name, row=0):
    """The drop-down of the combo box named `name` in that row, or None."""
    found = driver.find_elements(By.CSS_SELECTOR, '[data-name="%s"] select' % name)
    return found[row] if len(found) > row else None


def chosen(driver, name, row=0):
    select = picker(driver, name, row)
    try:
        return Select(select).first_selected_option.text if select and select.get_attribute("value") != "" \
            and int(select.get_property("selectedIndex")) >= 0 else None
    except (StaleElementReferenceException, Exception):
        return None


def pick(driver, name, row, text):
    def attempt(d):
        select = picker(d, name, row)
        if not select:
            return False
        try:
            Select(select).select_by_visible_text(text)
            return True
        except StaleElementReferenceException:
            return False
    wait_until(driver, attempt, "%s of row %d offers %s" % (name, row, text))
    wait_until(driver, lambda d: chosen(d, name, row) == text, "%s of row %d shows %s" % (name, row, text))


def firmware(root):
    path = os.path.join(root, "service", "firmware.json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        try:
            return json.load(f).get("buffers", {})
        except ValueError:
            return {}


def buffer(root, key):
    text = firmware(root).get(key)
    return base64.b64decode(text) if text else b""


def back_icon(driver):
    element = named(driver, "BackButtonImage")
    return (element.get_attribute("src") or "") if element else ""


def open_schedule(driver):
    # The consent dialog comes on the first start on a root only.
    wait_until(driver, lambda d: named(d, "MenuListView") and (named(d, "done_button")
                                                              or text_of(d, "tb_BatteryStatus") == "Battery Status"),
               lambda d: "the home page; the page shows: %r" % d.page_source[:2000])
    if named(driver, "done_button"):
        close_consent(driver)
    click_entry(driver, "Battery Charge Manager")
    click(driver, lambda d: named(d, "SetYourBatteryGrid"), "the battery schedule option")
    wait_until(driver, lambda d: text_of(d, "tb_Day") == "Day of the Week", "the schedule page")
    wait_until(driver, lambda d: picker(d, "StartTime", MONDAY) is not None
               and len(Select(picker(d, "StartTime", MONDAY)).options) == 48
               and not overlay_shown(d), "the schedule's rows loaded")


def main():
    fixture, ampora, service, telmora, screenshots = sys.argv[1:6]
    command = [fixture, ampora, service, telmora]
    with Session(command, width=1100, height=900) as session:
        driver, root = session.driver, session.root.name
        open_schedule(driver)
        assert text_of(driver, "DayText") == "Sunday", text_of(driver, "DayText")
        pick(driver, "StartTime", MONDAY, "5:00 PM")
        wait_until(driver, lambda d: "End time missing" in d.find_element(By.TAG_NAME, "body").text,
                   "the missing end named")
        pick(driver, "EndTime", MONDAY, "8:00 PM")
        pick(driver, "SliderPercentage_ComboBox", 0, "50 %")
        save_screenshot(driver, os.path.join(screenshots, "schedule_light.png"))
        click(driver, lambda d: named(d, "ApplyButton") if named(d, "ApplyButton").is_enabled() else None,
              "Apply enabled")
        wait_until(driver, lambda d: buffer(root, PEAK_SHIFT)[5:9] == bytes([0x17, 0x00, 0x20, 0x00])
                   and buffer(root, THRESHOLD)[:1] == bytes([50]),
                   lambda d: "the firmware holding Monday 17:00-20:00 and 50 %%: %r" % firmware(root))
        driver.quit()
        session.driver = None
        output = session.fixture.finish()
        assert "exit 0" in output, output

        # Both programs again on the same root: the page reads the firmware back.
        with Fixture(fixture, root, ampora, service, telmora) as again:
            session.driver = browser(session.profile.name, 1100, 900)
            session.driver.get(again.address)
            driver = session.driver
            open_schedule(driver)
            wait_until(driver, lambda d: chosen(d, "StartTime", MONDAY) == "5:00 PM"
                       and chosen(d, "EndTime", MONDAY) == "8:00 PM"
                       and chosen(d, "SliderPercentage_ComboBox") == "50 %",
                       lambda d: "Monday and the threshold read back: %r %r %r" % (
                           chosen(d, "StartTime", MONDAY), chosen(d, "EndTime", MONDAY),
                           chosen(d, "SliderPercentage_ComboBox")))
            assert chosen(driver, "StartTime", 0) is None, "Sunday has no window"
            click(driver, lambda d: named(d, "BackButton"), "the back button")
            wait_until(driver, lambda d: named(d, "SetYourBatteryGrid"), "back on the charge manager")
            driver.quit()
            session.driver = None
            assert "exit 0" in again.finish()

    # The back icon stands out from the page: the dark one only on a light page.
    for theme, contrast, shot, icon in (
            ("dark", "", "schedule_dark.png", "BackButtonIcon_white.png"),
            ("light", "High Contrast Black", "schedule_contrast_black.png", "BackButtonIcon_white.png"),
            ("dark", "High Contrast White", "schedule_dark_contrast_white.png", "BackButtonIcon.png")):
        if contrast:
            os.environ["AMPORA_CONTRAST"] = contrast
        with Session(command + ["--theme", theme], width=1100, height=900) as session:
            open_schedule(session.driver)
            save_screenshot(session.driver, os.path.join(screenshots, shot))
            source = back_icon(session.driver)
            assert source.split("?")[0].endswith("/Image/" + icon), "%s %s: the back icon is %r" % (
                theme, contrast, source)
        os.environ.pop("AMPORA_CONTRAST", None)
    print("the schedule page: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
