#!/usr/bin/python3
"""The tray's start page of the real vistrel on the default machine: its five
page links, each opening its page in a new tab that the host lets in; each
monitor's 0x10, 0x12 and 0xDC as machine.json has them; the balloons list.

Usage: start_page_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys
import urllib.error
import urllib.request

from selenium.webdriver.common.by import By

from page_browser import save_screenshot, wait_until
from vistrel_run import vistrel_session

LINKS = [("Monitor", "monitor.html"), ("Displays", "displays.html"), ("Screen layouts", "partition.html"),
         ("Application presets", "appsync.html"), ("Settings", "settings.html"),
         ("Display information", "display_info.html")]


def numbered_monitors(machine):
    """(number, monitor) as the start page numbers them: the desktop's sources in order."""
    found, number = [], 0
    for adapter in machine.get("adapters", []):
        if adapter.get("software"):
            continue
        for output in adapter.get("outputs", []):
            if not output.get("attachedToDesktop", True) or not output.get("monitors"):
                continue
            number += 1
            found.extend((number, monitor) for monitor in output["monitors"])
    return found


def control(monitor, code):
    for entry in monitor.get("ddc", {}).get("controls", []):
        if entry["code"] == code:
            return str(entry["current"])
    return "\u2013"


def shown_monitors(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#monitors tbody tr')].map(row =>"
        " [...row.querySelectorAll('td')].map(td => td.textContent));")


def answer_status(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as answer:
            return answer.status
    except urllib.error.HTTPError as error:
        return error.code


def check_links(driver, source, origin, token):
    links = wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#links a.page-link"), "the page links")
    assert [a.text for a in links] == [title for title, _ in LINKS], [a.text for a in links]
    start = driver.current_window_handle
    for (title, page), index in zip(LINKS, range(len(LINKS))):
        before = set(driver.window_handles)
        driver.find_elements(By.CSS_SELECTOR, "#links a.page-link")[index].click()
        opened = wait_until(driver, lambda d: set(d.window_handles) - before, "a new tab for " + title)
        assert len(opened) == 1, opened
        driver.switch_to.window(opened.pop())
        url = "%s/%s?token=%s" % (origin, page, token)
        wait_until(driver, lambda d: d.current_url == url, lambda d: "%s opened at %r" % (page, d.current_url))
        # The host lets the link in; the page itself is there once its file is.
        status = answer_status(url)
        if os.path.exists(os.path.join(source, "Vistrel/ui/html", page)):
            assert status == 200, (page, status)
            wait_until(driver, lambda d: d.execute_script("return document.readyState") == "complete", page)
        else:
            assert status == 404, (page, status)
        driver.close()
        driver.switch_to.window(start)
    assert driver.window_handles == [start], driver.window_handles


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    with vistrel_session(vistrel, machine, extension, art, source, size=(1400, 900)) as (run, driver, address):
        token = address.split("token=", 1)[1]
        driver.get(address)
        wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")

        expected = [[("%d - %s" % (number, monitor.get("model") or monitor.get("name", "Generic PnP Monitor")))]
                    + [control(monitor, code) for code in (0x10, 0x12, 0xDC)]
                    for number, monitor in numbered_monitors(run.machine())]
        external = [row for (number, monitor), row in zip(numbered_monitors(run.machine()), expected)
                    if monitor.get("id") == "external"]
        assert external and external[0][1] != "\u2013", expected
        wait_until(driver, lambda d: shown_monitors(d) == expected,
                   lambda d: "monitor values %r, machine.json has %r" % (shown_monitors(d), expected))
        # None shown on a fresh start: the list says so.
        assert driver.find_element(By.CSS_SELECTOR, "#balloons li").text == "None shown yet."

        check_links(driver, source, address.split("/index.html", 1)[0], token)
        driver.execute_async_script("refreshScreens().then(arguments[arguments.length - 1]);")
        save_screenshot(driver, os.path.join(screenshots, "start_page.png"))
    print("start page: ok, screenshot in " + screenshots)


if __name__ == "__main__":
    main()
