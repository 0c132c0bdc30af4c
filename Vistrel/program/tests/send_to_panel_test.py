#!/usr/bin/python3
"""The send-to panel as a user meets it: vistrel on a fresh root whose machine
has the product line's adapter, with the display service; on the start page
the tray menu's "Enable Screen Layouts", then "Screen Layouts" > "1 - ..." >
three columns. scripts/desktop drags "Untitled - Notepad" by its caption: the
start page shows the send-to panel over monitor 1's picture, above the
cursor; released over the right column of monitor 1's slot in the panel,
Notepad stands in the right third of the work area, and the panel is gone.

Usage: send_to_panel_test.py <vistrel> <norvik-machine-sim>
       <norvik-display-service-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import json
import os
import sys
import tempfile

from selenium.webdriver.common.by import By

from page_browser import browser, save_screenshot, wait_until
from vistrel_run import Run
from screen_layouts_test import choose_three_columns, enable_layouts, runs, show_pictures

NOTEPAD = "Untitled - Notepad"
# A press on Notepad's caption (its window is {120, 80, 920, 680}).
CAPTION = (400, 95)


def window_rect(run, title):
    with open(os.path.join(run.root.name, "desktop.json")) as f:
        desktop = json.load(f)
    rect = next(w["rect"] for w in desktop["windows"] if w.get("title") == title)
    return (rect["left"], rect["top"], rect["right"], rect["bottom"]) if isinstance(rect, dict) else tuple(rect)


def panel_blue(pixel):
    """The panel's slots and their frames are blue; nothing else on the simulated desktop is."""
    r, g, b = pixel
    return b - r > 80


def panel_box(picture):
    """(left, top, right, bottom) of the panel's blue pixels; None without any."""
    rows = [y for y, row in enumerate(picture) if any(panel_blue(p) for p in row)]
    if not rows:
        return None
    columns = [x for y in rows for x, p in enumerate(picture[y]) if panel_blue(p)]
    return min(columns), rows[0], max(columns) + 1, rows[-1] + 1


def during_row(run, y):
    """Monitor 1's row y, blue or not (None for the rest), to find the slots' runs."""
    return [True if panel_blue(p) else None for p in run.picture()[2][y]]


def slots(row):
    """The [start, end) runs of blue in a row, the dashed separators within a slot bridged."""
    merged = []
    for start, end in runs(row, None):
        if merged and start - merged[-1][1] <= 3:
            merged[-1] = (merged[-1][0], end)
        else:
            merged.append((start, end))
    return merged


def in_right_third(rect, width):
    """Notepad's rectangle when it fills the right third (its invisible borders a few pixels beyond)."""
    left, top, right, _ = rect
    return rect if abs(left - width * 2 // 3) <= 10 and abs(right - width) <= 10 and top <= 10 else None


def main():
    vistrel, machine, display_service, extension, art, source, screenshots = sys.argv[1:8]
    run = Run(vistrel, machine, extension, art, source, machine_args=("--product-adapter",), daemons=(display_service,))
    profile = tempfile.TemporaryDirectory()
    driver = None
    try:
        address = run.start()
        driver = browser(profile.name, 1400, 900)
        driver.get(address)
        wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")
        enable_layouts(driver)
        choose_three_columns(driver, run)

        x, y = CAPTION
        width, height, before = run.picture()
        run.desktop("press", x, y, "move", x + 1, y)
        panel = wait_until(driver, lambda d: panel_box(run.picture()[2]), "the send-to panel in monitor 1's picture")
        left, top, right, bottom = panel
        assert 300 <= right - left <= 700 and 100 <= bottom - top <= 250, ("the panel's size", panel)

        # Monitor 1's slot is the panel's first from the left; its right column is its right third.
        middle = (top + bottom) // 2
        slot = slots(during_row(run, middle))[0]
        target = (slot[0] + (slot[1] - slot[0]) * 5 // 6, middle)
        run.desktop("move", (x + target[0]) // 2, (y + target[1]) // 2, "move", *target)
        _, _, over = run.picture()
        # The preview of the right column darkens the right third of monitor 1, below the panel.
        probe = (width * 5 // 6, height * 3 // 4)
        assert over[probe[1]][probe[0]] != before[probe[1]][probe[0]], "a preview on the right third"
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "send_to_panel_drag.png"))

        run.desktop("release", *target)
        placed = wait_until(driver, lambda d: in_right_third(window_rect(run, NOTEPAD), width),
                            lambda d: "Notepad in the right third, at %r" % (window_rect(run, NOTEPAD),))
        wait_until(driver, lambda d: panel_box(run.picture()[2]) is None, "the panel gone from monitor 1's picture")
        notepad_client = (width * 5 // 6, height // 2)
        wait_until(driver, lambda d: run.picture()[2][notepad_client[1]][notepad_client[0]] == (255, 255, 255),
                   "Notepad's client in the right third of monitor 1's picture, placed at %r" % (placed,))
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "send_to_panel_snapped.png"))
    finally:
        if driver:
            driver.quit()
        run.stop()
        profile.cleanup()
    print("send-to panel: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
