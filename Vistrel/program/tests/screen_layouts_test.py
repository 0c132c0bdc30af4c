#!/usr/bin/python3
"""Screen layouts as a new user meets them: vistrel on a fresh root whose
machine has the product line's adapter; on the start page the tray menu's
"Enable Screen Layouts", then "Screen Layouts" > "1 - ..." > three columns
(stored as "dp_partition" 3), then "Identify Layout": monitor 1's picture
shows three cells; scripts/desktop clicks one and the grids are gone.

Usage: screen_layouts_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys
import tempfile

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from page_browser import browser, save_screenshot, wait_until
from vistrel_run import Run

# Display 1's layout commands start here, one per layout type.
FIRST_LAYOUT_COMMAND = 13343
THREE_COLUMNS = 3


def runs(row, colour):
    """The [start, end) runs of pixels that are not `colour`."""
    found, start = [], None
    for x, pixel in enumerate(row + [colour]):
        if pixel != colour and start is None:
            start = x
        elif pixel == colour and start is not None:
            found.append((start, x))
            start = None
    return found


def open_menu(driver):
    ActionChains(driver).context_click(driver.find_element(By.CSS_SELECTOR, "#bar .icon")).perform()
    wait_until(driver, lambda d: d.find_element(By.ID, "menu").is_displayed(), "the tray menu")


def choose(driver, command):
    selector = '#menu div.item[data-id="%d"]' % command
    item = wait_until(driver, lambda d: (d.find_elements(By.CSS_SELECTOR, selector) or [None])[0],
                      lambda d: "item %d in %r" % (command, d.find_element(By.ID, "menu").text))
    item.click()


def choose_text(driver, text):
    found = lambda d: [row for row in d.find_elements(By.CSS_SELECTOR, "#menu div.item") if row.text.strip() == text]
    wait_until(driver, found, lambda d: "%r in %r" % (text, d.find_element(By.ID, "menu").text))[0].click()


def enable_layouts(driver):
    """The tray menu's "Enable Screen Layouts"; the menu opened again shows the displays' layouts."""
    open_menu(driver)
    choose_text(driver, "Enable Screen Layouts")
    open_menu(driver)
    wait_until(driver, lambda d: any(row.text.startswith("1 - ") for row in
                                     d.find_elements(By.CSS_SELECTOR, "#menu div.item")), "\"1 - ...\"")


def choose_three_columns(driver, run):
    """In the open menu, "1 - ..." > three columns, once it is stored."""
    choose(driver, FIRST_LAYOUT_COMMAND + THREE_COLUMNS)
    wait_until(driver, lambda d: str(THREE_COLUMNS) in run.layout_types(),
               lambda d: "\"dp_partition\" 3, stored: %r" % run.layout_types())


def show_pictures(driver):
    """The page's monitor pictures as they are now, loaded."""
    driver.execute_async_script("refreshScreens().then(arguments[arguments.length - 1]);")


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    run = Run(vistrel, machine, extension, art, source, machine_args=("--product-adapter",))
    profile = tempfile.TemporaryDirectory()
    driver = None
    try:
        address = run.start()
        driver = browser(profile.name, 1400, 900)
        driver.get(address)
        wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")

        width, height, before = run.picture()
        enable_layouts(driver)
        choose_three_columns(driver, run)

        open_menu(driver)
        choose_text(driver, "Identify Layout")
        # Below Notepad and its dialog: the desktop, and the grid's cells over it.
        y = height * 3 // 4

        def cells(_):
            row = run.picture()[2][y]
            fill = max(set(row), key=row.count)
            lines = [r for r in runs(row, fill) if r[0] > 8 and r[1] < width - 8]
            return lines if len(lines) == 2 else None
        lines = wait_until(driver, cells, "two lines between three cells in monitor 1's picture")
        for (start, end), third in zip(lines, (width // 3, 2 * width // 3)):
            assert start - 6 <= third <= end + 6, (lines, width)
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "screen_layouts_identify.png"))

        answer = run.desktop("click", width * 5 // 6, y)
        assert "ok window" in answer, answer
        wait_until(driver, lambda d: run.picture()[2][y] == before[y], "the grids gone from monitor 1's picture")
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "screen_layouts_clicked.png"))
    finally:
        if driver:
            driver.quit()
        run.stop()
        profile.cleanup()
    print("screen layouts: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
