#!/usr/bin/python3
"""A walk through every Vistrel page on the real vistrel, as a person clicking
around does: each page opened in turn, ten rounds, and reloaded once each
time; every load must come up with its script ready under an id of its own
and answer a call, the start page its links and a tray call.

Usage: page_walk_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys

from page_browser import save_screenshot, wait_until
from vistrel_run import vistrel_session, open_page, page_promise

PAGES = ("monitor.html", "displays.html", "partition.html", "appsync.html", "settings.html", "display_info.html")
ROUNDS = 10


def wait_ready(driver, page):
    """The reloaded page's script has its id and announced its functions."""
    wait_until(driver, lambda d: d.execute_script("return typeof Vistrel === 'object';"),
               lambda d: "the script of %s after its reload: %r" % (page, d.page_source[:300]))
    driver.execute_async_script("Vistrel.ready.then(() => arguments[arguments.length - 1](true));")


def answers(driver, page, seen_ids):
    """The page has a new id and its presenter answers a call."""
    page_id = driver.execute_script("return Vistrel.pageId();")
    assert page_id.isdigit() and page_id not in seen_ids, (page, page_id)
    seen_ids.add(page_id)
    zoom = page_promise(driver, "Vistrel.getJson('this.zoom')")
    assert isinstance(zoom, dict) and zoom.get("name") == "this.zoom", (page, zoom)


def start_page_answers(driver):
    wait_until(driver, lambda d: d.execute_script("return document.querySelectorAll('#links a').length;") == 6,
               lambda d: "the start page's links: %r" % d.page_source[:300])
    links = page_promise(driver, "call('tray.links')")
    assert isinstance(links, list) and len(links) == 6, links


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    with vistrel_session(vistrel, machine, extension, art, source, size=(800, 600)) as (run, driver, address):
        driver.set_script_timeout(20)
        seen_ids = set()
        for round_number in range(ROUNDS):
            driver.get(address)
            start_page_answers(driver)
            driver.refresh()
            start_page_answers(driver)
            for page in PAGES:
                open_page(driver, address, page)
                answers(driver, page, seen_ids)
                driver.refresh()
                wait_ready(driver, page)
                answers(driver, page, seen_ids)
            if round_number == 0:
                save_screenshot(driver, os.path.join(screenshots, "page_walk.png"))
    print("page walk: %d loads, ok" % len(seen_ids))


if __name__ == "__main__":
    main()
