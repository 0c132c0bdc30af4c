"""The home page in headless Chromium: the window's markup tree as the page
host shows it. On a first in-process run with analytics the consent dialog
opens over the home page and the readings wait; Done closes it, stores the
flag and releases them; each of the six menu entries opens its page or
dialog; the hamburger folds the pane and unfolds it.

Usage: home_page_test.py <home_page_fixture> <package folder> <screenshot folder>"""

import os
import shutil
import sys
import tempfile

from selenium.webdriver.common.by import By

from page_browser import Session, click, named, save_screenshot, text_of, wait_until


def entry(driver, header):
    """The menu entry's header that shows `header`, found at once (rows may be rebuilt meanwhile)."""
    return driver.execute_script(
        'return Array.from(document.querySelectorAll(\'[data-name="menuHeader"]\'))'
        '.find((e) => e.innerText.trim() === arguments[0]) || null;', header)


def click_entry(driver, header):
    click(driver, lambda d: entry(d, header), "the menu entry " + header)


def overlay_shown(driver):
    return driver.find_element(By.ID, "overlay").is_displayed()


def walk_menu(driver, shot, close_settings):
    """Each of the six entries opens its page or dialog, and the hamburger folds
    the pane and brings it back; `shot(name)` saves a screenshot of each step,
    `close_settings(driver)` answers the consent dialog that Settings opens."""
    # Each page by its menu header, the element that holds its title, and the title.
    pages = (("Battery Charge Manager", "BatteryChargeManagerMainPageText", "Battery Charge Manager"),
             ("System Controls", "SystemControlHeaderText", "System Controls"),
             ("Help", "txtHelpMenu", "Help"), ("Battery Status", "tb_BatteryStatus", "Battery Status"))
    for header, element, title in pages:
        click_entry(driver, header)
        wait_until(driver, lambda d: text_of(d, element) == title,
                   lambda d: "%s opens its page; the title reads %r" % (header, text_of(d, element)))
        shot(header.replace(" ", "_").lower())

    click_entry(driver, "About")
    wait_until(driver, lambda d: overlay_shown(d) and text_of(d, "txtTitle") == "Norvik Ampora", "the About dialog")
    shot("about")
    click(driver, lambda d: named(d, "btnClose"), "btnClose")
    wait_until(driver, lambda d: not overlay_shown(d), "the About dialog closed")

    click_entry(driver, "Settings")
    wait_until(driver, lambda d: overlay_shown(d) and named(d, "done_button"), "the consent dialog from Settings")
    shot("settings")
    close_settings(driver)

    # The open pane stands left of the page, at the markup's 280 pixels, from the same top.
    pane, frame, title = rect(driver, "menuPane"), rect(driver, "frame"), rect(driver, "tb_BatteryStatus")
    assert abs(pane["width"] - 280) < 1 and pane["right"] <= frame["left"] + 0.5 \
        and abs(pane["top"] - frame["top"]) < 1 and title["left"] >= pane["right"], (pane, frame, title)

    # The selected entry's row is drawn in its container style, the whole width of the pane.
    item = driver.execute_script(
        'const i = document.querySelector(\'[data-name="MenuListView"] .row.selected > [data-type="ListViewItem"]\');'
        ' return i && [getComputedStyle(i).backgroundColor, i.getBoundingClientRect().width];')
    assert item and item[0] == "rgb(0, 103, 192)" and abs(item[1] - pane["width"]) < 1, (item, pane)

    # The button stays while the pane is folded away, and the page takes the whole width.
    click(driver, lambda d: named(d, "IntroButton"), "IntroButton")
    wait_until(driver, lambda d: not named(d, "MenuListView").is_displayed()
               and not named(d, "MenuListViewBottom").is_displayed(), "the pane folded")
    assert named(driver, "IntroButton").is_displayed()
    split, frame = rect(driver, "MySplitView"), rect(driver, "frame")
    assert abs(frame["left"] - split["left"]) < 1 and abs(frame["width"] - split["width"]) < 1, (split, frame)
    shot("folded")
    click(driver, lambda d: named(d, "IntroButton"), "IntroButton")
    wait_until(driver, lambda d: named(d, "MenuListView").is_displayed(), "the pane unfolded")
    assert rect(driver, "frame")["left"] >= rect(driver, "menuPane")["right"] - 0.5


def rect(driver, name):
    """The named element's rectangle in the page."""
    return driver.execute_script('return document.querySelector(\'[data-name="\' + arguments[0] + \'"]\')'
                                 '.getBoundingClientRect().toJSON();', name)


def with_bypass(package, folder):
    """The package with the system-controls entry let through by its resource."""
    content = os.path.join(folder, "appx")
    shutil.copytree(package, content)
    resw = os.path.join(content, "Strings", "en-US", "Resources.resw")
    with open(resw, encoding="utf-8") as source:
        text = source.read()
    text = text.replace('<data name="BypassSystemControlCheck" xml:space="preserve">\n    <value>false</value>',
                        '<data name="BypassSystemControlCheck" xml:space="preserve">\n    <value>True</value>')
    assert "<value>True</value>" in text, "the package has no BypassSystemControlCheck text"
    with open(resw, "w", encoding="utf-8") as target:
        target.write(text)
    return content


def main():
    fixture, package, screenshots = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as folder:
        content = with_bypass(package, folder)
        with Session([fixture, content], width=1100, height=800) as session:
            driver = session.driver
            wait_until(driver, lambda d: named(d, "done_button") and entry(d, "Battery Status"),
                       lambda d: "the consent dialog over the home page; the page shows: %r" % d.page_source[:2000])
            assert overlay_shown(driver)
            save_screenshot(driver, os.path.join(screenshots, "home_under_consent.png"))

            click(driver, lambda d: named(d, "support_Yes_rdoBtn"), "support_Yes_rdoBtn")
            wait_until(driver, lambda d: named(d, "done_button").is_enabled(), "Done enabled")
            click(driver, lambda d: named(d, "done_button"), "done_button")
            wait_until(driver, lambda d: not overlay_shown(d) and not named(d, "done_button"), "the dialog closed")
            wait_until(driver, lambda d: text_of(d, "tb_BatteryStatus") == "Battery Status", "the battery status page")
            save_screenshot(driver, os.path.join(screenshots, "home_battery_status.png"))

            def close_settings(d):
                click(d, lambda d: named(d, "product_No_rdoBtn"), "product_No_rdoBtn")
                wait_until(d, lambda d: named(d, "done_button").is_enabled(), "Done enabled again")
                click(d, lambda d: named(d, "done_button"), "done_button")
                wait_until(d, lambda d: not overlay_shown(d), "the consent dialog closed again")
            walk_menu(driver, lambda name: save_screenshot(driver, os.path.join(screenshots, "home_%s.png" % name)),
                      close_settings)
            assert text_of(driver, "tb_BatteryStatus") == "Battery Status"

            driver.quit()
            session.driver = None
            output = session.fixture.finish()
        assert "consent true\n" in output, output
        assert "readings released\n" in output, output
        assert "shown Norvik.AmporaClient.BatteryStatusView\n" in output, output

        # The dark twin: its own markup, the dark pages behind the same menu.
        with Session([fixture, content, "dark"], width=1100, height=800) as session:
            driver = session.driver
            wait_until(driver, lambda d: named(d, "done_button") and entry(d, "Help"), "the dark home page")
            click(driver, lambda d: named(d, "support_No_rdoBtn"), "support_No_rdoBtn")
            wait_until(driver, lambda d: named(d, "done_button").is_enabled(), "Done enabled")
            click(driver, lambda d: named(d, "done_button"), "done_button")
            wait_until(driver, lambda d: not overlay_shown(d), "the dialog closed")
            click_entry(driver, "Help")
            wait_until(driver, lambda d: text_of(d, "txtHelpMenu") == "Help", "the dark help page")
            save_screenshot(driver, os.path.join(screenshots, "home_dark_help.png"))
            driver.quit()
            session.driver = None
            output = session.fixture.finish()
        assert "shown Norvik.AmporaClient.HelpPageDark\n" in output, output

    print("home page: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
