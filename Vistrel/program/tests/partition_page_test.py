#!/usr/bin/python3
"""The screen layouts page on the machine make run lays out, with the product
line's adapter: it shows the switch without the note of an adapter that does
not snap windows, both screens, the layouts with the current one marked and
the custom templates' pictures; a layout clicked for the other screen lands in
that screen's "dp_partition" (HKCU) alone; a layout number the partition
plug-in does not have answers false and stores nothing. On the machine without
that adapter the page keeps the note.

Usage: partition_page_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from page_browser import save_screenshot, wait_until
from vistrel_run import vistrel_session, open_page, page_promise

THREE_COLUMNS = 3
FOUR_COLUMNS = 20


def layouts_by_key(run):
    """Every display's stored "dp_partition", by its key's path."""
    found = {}

    def walk(key, path):
        for value in key.get("values", []):
            if value["name"] == "dp_partition":
                found[path] = value["string"]
        for sub in key.get("keys", []):
            walk(sub, path + "\\" + sub["name"])
    walk(run.registry().get("root", {}), "")
    return found


def edid_model_and_name(edid):
    """The PNP model id ("NVK6A10": maker letters, product code) and the
    monitor-name descriptor's text of an EDID block."""
    data = bytes.fromhex(edid)
    letters = "".join(chr((c & 0x1F) | 0x40) for c in (data[8] >> 2, ((data[8] << 3) | (data[9] >> 5)), data[9]))
    name = ""
    for at in range(54, 126, 18):
        if data[at:at + 3] == b"\0\0\0" and data[at + 3] == 0xFC:
            name = data[at + 5:at + 18].split(b"\n", 1)[0].decode("ascii", "replace").strip()
    return "%s%02X%02X" % (letters, data[11], data[10]), name


def key_of_screen(run, keys, screen_name):
    """The display key ("...\\<pnp id>\\<serial>") of the machine's monitor whose name the screen's name shows."""
    models = [edid_model_and_name(monitor["edid"]) for adapter in run.machine()["adapters"]
              for output in adapter["outputs"] for monitor in output["monitors"] if monitor.get("edid")]
    shown = [model for model, name in models if name and name in screen_name]
    assert len(shown) == 1, (screen_name, models)
    matching = [path for path in keys if path.split("\\")[-2] == shown[0]]
    assert len(matching) == 1, (screen_name, shown, keys)
    return matching[0]


def current_layout(driver):
    return driver.execute_script(
        "const b = document.querySelector('.layout[aria-checked=\"true\"]'); return b ? b.dataset.layout : null;")


def open_loaded(driver, address):
    open_page(driver, address, "partition.html")
    wait_until(driver, lambda d: d.execute_script("return document.body.dataset.loaded === '1';"),
               "the page loaded")


def note_shown(driver):
    return driver.find_element(By.CSS_SELECTOR, '[data-name="unsupported"]').is_displayed()


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    with vistrel_session(vistrel, machine, extension, art, source, size=(760, 1000)) as (run, driver, address):
        open_loaded(driver, address)
        assert note_shown(driver), "the note of an adapter that does not snap windows"
        save_screenshot(driver, os.path.join(screenshots, "partition_page_other_adapter.png"))

    with vistrel_session(vistrel, machine, extension, art, source, machine_args=("--product-adapter",),
                         size=(760, 1000)) as (run, driver, address):
        open_loaded(driver, address)
        assert not note_shown(driver), "a note on the product line's adapter"

        screen = Select(driver.find_element(By.CSS_SELECTOR, '[data-name="screen"]'))
        names = [option.text for option in screen.options]
        assert len(names) == 2 and names[0].startswith("1 - ") and names[1].startswith("2 - "), names
        pictures = driver.find_elements(By.CSS_SELECTOR, ".layout .grid")
        assert len(pictures) == 3, len(pictures)
        wait_until(driver, lambda d: all(p.get_attribute("data-loaded") == "1" for p in pictures),
                   "the custom templates' pictures")
        # The host's SVG became an element of the page, its inner lines drawn.
        lines = driver.execute_script("return document.querySelectorAll('.layout .grid svg line').length;")
        assert lines > 0, lines
        assert current_layout(driver) is not None, "no layout marked as current"
        assert driver.find_element(By.CSS_SELECTOR, '[data-name="template"]').text, "no template shown"
        save_screenshot(driver, os.path.join(screenshots, "partition_page.png"))

        # The other screen than the one shown, and a layout it does not have yet.
        other = names[1] if screen.first_selected_option.text == names[0] else names[0]
        screen.select_by_visible_text(other)
        wait_until(driver, lambda d: page_promise(d, "Vistrel.getJson('dp.screen_names')")["value"] == other,
                   "the control screen to become " + other)
        before = layouts_by_key(run)
        key = key_of_screen(run, before, other)
        wanted = FOUR_COLUMNS if before[key] == str(THREE_COLUMNS) else THREE_COLUMNS
        driver.find_element(By.CSS_SELECTOR, '.layout[data-layout="%d"]' % wanted).click()
        wait_until(driver, lambda d: layouts_by_key(run).get(key) == str(wanted),
                   lambda d: "\"dp_partition\" %d under %s: %r" % (wanted, key, layouts_by_key(run)))
        after = layouts_by_key(run)
        assert {k: v for k, v in after.items() if k != key} == {k: v for k, v in before.items() if k != key}, \
            (before, after)
        wait_until(driver, lambda d: current_layout(d) == str(wanted), "the clicked layout marked")
        save_screenshot(driver, os.path.join(screenshots, "partition_page_chosen.png"))

        # Numbers the plug-in has no cells for: false, nothing stored, the page's mark kept.
        for bad in ("99", "-1", "13"):
            answer = page_promise(driver, "Vistrel.setData('dp.partition', args[0])", bad)
            assert answer is False, (bad, answer)
            answer = page_promise(driver, "Vistrel.call('dp.set_partition', args[0])", bad)
            assert answer == "", (bad, answer)
        stored = page_promise(driver, "Vistrel.getJson('dp.partition')")
        assert stored["value"] == wanted, stored
        assert layouts_by_key(run) == after, (after, layouts_by_key(run))
        assert current_layout(driver) == str(wanted)

        # A layout applied past the page's buttons reaches it through "update_Data".
        page_promise(driver, "Vistrel.call('dp.set_partition', args[0])", str(FOUR_COLUMNS + 1))
        wait_until(driver, lambda d: current_layout(d) == str(FOUR_COLUMNS + 1),
                   lambda d: "the page marking layout %d, it marks %r" % (FOUR_COLUMNS + 1, current_layout(d)))
    print("partition page: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
