#!/usr/bin/python3
"""The display-information page on the real vistrel and the default machine:
with the external monitor as control display it shows that monitor's
description, serial number and the EDID items read from the EDID that
machine.json gives it, and the program's version.

Usage: display_info_page_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from page_browser import save_screenshot, text_of, wait_until
from vistrel_run import vistrel_session, open_page


def external_monitor(run):
    for adapter in run.machine()["adapters"]:
        for output in adapter.get("outputs", []):
            for monitor in output.get("monitors", []):
                if monitor["id"] == "external":
                    return monitor
    raise AssertionError("the default machine has no external monitor")


def chromaticity(edid, letter, high, low_byte, shift):
    """"Rx 0.640 - Ry 0.330" for the coordinates in bytes `high`, `high` + 1."""
    x = (edid[high] << 2 | (edid[low_byte] >> (shift + 2)) & 3) / 1024
    y = (edid[high + 1] << 2 | (edid[low_byte] >> shift) & 3) / 1024
    return "%sx %.3f - %sy %.3f" % (letter, x, letter, y)


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    with vistrel_session(vistrel, machine, extension, art, source, size=(640, 960)) as (run, driver, address):
        monitor = external_monitor(run)
        edid = bytes.fromhex(monitor["edid"])
        expected = {
            "Description": monitor["model"],
            "serial_num": str(monitor["serialNumber"]),
            "manu_date": "Week %02u, %04u" % (edid[16], edid[17] + 1990),
            "edid_rev": "%u.%u" % (edid[18], edid[19]),
            "display_sig": "Digital" if edid[20] & 0x80 else None,
            "screen_size": "%03umm x %03umm" % (edid[21] * 10, edid[22] * 10),
            "display_gamma": "%.2f" % ((edid[23] + 100) / 100),
            "red_chrom": chromaticity(edid, "R", 27, 25, 4),
            "green_chrom": chromaticity(edid, "G", 29, 25, 0),
            "blue_chrom": chromaticity(edid, "B", 31, 26, 4),
            "white_point": chromaticity(edid, "W", 33, 26, 0),
            "current_timing": "%ux %u @%2u Hz" % (monitor["widthPx"], monitor["heightPx"], monitor["refreshHz"]),
        }
        assert expected["display_sig"], "the default machine's external monitor is digital"

        open_page(driver, address, "display_info.html")
        # The stored control display is the external monitor; a user who finds
        # another one chosen picks it.
        options = lambda d: d.execute_script(
            'const s = document.querySelector(\'select[data-name="display"]\');'
            ' return s && s.options.length === 2 ? [s.value, s.options[1].value] : null;')
        current, external = wait_until(driver, options, "both displays in the page's list")
        assert external.startswith("2 - ") and monitor["model"] in external, external
        if current != external:
            Select(driver.find_element(By.CSS_SELECTOR, 'select[data-name="display"]')).select_by_value(external)
        shown = lambda d: {name: text_of(d, name) for name in expected}
        matches = lambda d: all(
            (seen or "").startswith(want) for seen, want in zip(shown(d).values(), expected.values()))
        wait_until(driver, matches, lambda d: "the external monitor's entries %r, shown %r" % (expected, shown(d)))
        assert text_of(driver, "primary_disp") == "Secondary", text_of(driver, "primary_disp")
        version = wait_until(driver, lambda d: text_of(d, "prod_version"), "the program's version")
        assert version[0].isdigit(), version
        assert options(driver)[0] == external, options(driver)
        save_screenshot(driver, os.path.join(screenshots, "display_info_page.png"))
    print("display information page: ok, screenshot in " + screenshots)


if __name__ == "__main__":
    main()
