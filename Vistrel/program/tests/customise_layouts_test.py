#!/usr/bin/python3
"""Customising screen layouts from outside: vistrel on a fresh root whose
machine has the product line's adapter, with the display service; on the
start page the tray menu's "Enable Screen Layouts", then the display service
sends Vistrel's pipe command 9 (show the layouts), which opens the grid editor:
monitor 1's picture shows the editor's cells, its toolbar (top right, 428 x
80) and the hint beside the cursor. `scripts/desktop key Esc` asks whether to
leave without saving; answered Cancel (NORVIK_MESSAGE_BOX_ANSWERS) the editor
stays, answered OK at the next Esc it closes and the picture is as before.

Usage: customise_layouts_test.py <vistrel> <norvik-machine-sim>
       <norvik-display-service-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import subprocess
import sys
import tempfile

from selenium.webdriver.common.by import By

from page_browser import browser, save_screenshot, wait_until
from vistrel_run import Run
from screen_layouts_test import enable_layouts, runs, show_pictures

SHOW_LAYOUTS = 9
# The snap toolbar: 428 x 80 at its work area's right - 438, top + 13.
TOOLBAR = (428, 80, 438, 13)
# Cancel to the first question, OK to the second.
ANSWERS = "2,1"


def changed(before, after, left, top, right, bottom):
    """How many pixels of the box differ between two pictures."""
    return sum(1 for y in range(top, bottom) for x in range(left, right) if before[y][x] != after[y][x])


def fill(pixels):
    """The colour most pixels have."""
    return max(set(pixels), key=pixels.count)


def main():
    vistrel, machine, display_service, extension, art, source, screenshots = sys.argv[1:8]
    run = Run(vistrel, machine, extension, art, source, machine_args=("--product-adapter",), daemons=(display_service,))
    run.env["NORVIK_MESSAGE_BOX_ANSWERS"] = ANSWERS
    profile = tempfile.TemporaryDirectory()
    driver = None
    try:
        address = run.start()
        driver = browser(profile.name, 1400, 900)
        driver.get(address)
        wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")
        enable_layouts(driver)
        # Nothing chosen: a click beside the menu closes it.
        driver.find_element(By.CSS_SELECTOR, "p.hint").click()
        wait_until(driver, lambda d: not d.find_element(By.ID, "menu").is_displayed(), "the tray menu closed")

        # The hint shows beside the cursor: put it in the middle of monitor 1.
        width, height, before = run.picture()
        cursor = (width // 2, height // 2)
        run.desktop("move", *cursor)
        width, height, before = run.picture()
        sent = subprocess.run([display_service, "send", str(SHOW_LAYOUTS)], env=run.env, capture_output=True,
                              text=True, timeout=30)
        assert sent.returncode == 0, (sent.stdout, sent.stderr)

        tw, th, right_gap, top_gap = TOOLBAR
        toolbar = (width - right_gap, top_gap, width - right_gap + tw, top_gap + th)

        def toolbar_shown(picture):
            row = picture[top_gap + th // 2]
            return (toolbar[0], toolbar[2]) in runs(row, fill(row))

        def editing(_):
            now = run.picture()[2]
            shown = toolbar_shown(now)
            # The hint: right of or below the cursor, within a few hundred pixels.
            hint = changed(before, now, cursor[0], cursor[1], min(width, cursor[0] + 300),
                           min(height, cursor[1] + 120)) > 1000
            return now if shown and hint else None
        now = wait_until(driver, editing, "the toolbar, 428 wide at the right, and the hint in monitor 1's picture")
        inner = lambda found, size: [r for r in found if r[0] > 8 and r[1] < size - 8]
        column = [line[toolbar[0] + 40] for line in now]
        assert (toolbar[1], toolbar[3]) in runs(column, fill(column)), ("its height", runs(column, fill(column)))
        # The editor's cells: lines between them across the lower right of the screen.
        low = now[height * 3 // 4]
        right = [line[width * 3 // 4] for line in now]
        assert inner(runs(low, fill(low)), width) and inner(runs(right, fill(right)), height), \
            ("cells", runs(low, fill(low)), runs(right, fill(right)))
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "customise_layouts_editor.png"))

        answer = run.desktop("key", "Esc")
        assert "ok window" in answer, answer
        assert toolbar_shown(run.picture()[2]), "Cancel keeps the editor open"

        answer = run.desktop("key", "Esc")
        assert "ok window" in answer, answer
        wait_until(driver, lambda d: run.picture()[2] == before, "the editor gone from monitor 1's picture")
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "customise_layouts_closed.png"))
    finally:
        if driver:
            driver.quit()
        run.stop()
        profile.cleanup()
    print("customise layouts: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
