#!/usr/bin/python3
"""The monitor page on the real vistrel and the default machine: it lists the
displays of "display.dispnames" and shows the selected display's controls
as the host answers them, saying so when the answers are another display's; the mode steps are named as the
tray menu names the modes, the current one pressed as the tray checks it; a mode step clicked is the display's mode; a
display picked on a second tab is the one the first tab follows (its
update_Data); the laptop panel and speaker cards show only where the host
has them; bad keys and values, and a mode the display does not list, answer
false or "" and change nothing, while a value without a number is 0; a
contrast change lands on whichever display is picked.

Usage: monitor_page_test.py <vistrel> <norvik-machine-sim> <norvik-display-service-sim>
       <WRTExtension.dll> <layout menu pictures folder> <source tree> <screenshot folder>"""

import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from page_browser import save_screenshot, wait_until
from vistrel_run import vistrel_session, open_page, page_promise

MODE = 220


def host(driver, method, *args):
    """What the page's script answers for Vistrel.<method>(args)."""
    return page_promise(driver, "Vistrel[args[0]](...args[1])", method, list(args))


def shown(driver, element):
    return driver.execute_script("return !document.getElementById(arguments[0]).closest('[hidden]');", element)


def picked(driver):
    return Select(driver.find_element(By.ID, "display")).first_selected_option.text


def monitors(run):
    """Every monitor's control codes and values in machine.json."""
    return {monitor["id"]: [(c["code"], c["current"]) for c in monitor["ddc"]["controls"]]
            for adapter in run.machine()["adapters"] for output in adapter["outputs"]
            for monitor in output["monitors"]}


def check_controls_follow_the_answers(driver):
    for code in (16, 18, MODE):
        answer = host(driver, "getJson", "osd.vcp%d" % code)
        assert answer and answer["name"] == "osd.vcp%d" % code, answer
        wait_until(driver, lambda d: shown(d, "row-%d" % code) == (answer["supported"] == 1),
                   lambda d: "row %d shown as %r answers" % (code, answer))
        number = picked(driver).split(" - ", 1)[0]
        if number.isdigit():
            wait_until(driver, lambda d: shown(d, "picture-display") == (int(number) != answer["disp"]),
                       lambda d: "the note on display %r shown for %s" % (answer["disp"], number))
        if answer["supported"] == 1 and code != MODE:
            slider = driver.find_element(By.ID, "vcp-%d" % code)
            assert int(slider.get_attribute("value")) == answer["value"], (slider.get_attribute("value"), answer)


def tray_modes(driver, address):
    """The tray menu's "Display Mode" items, as a right click on the start page's icon opens it: (text, checked)."""
    page = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(address)
    wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")
    menu = page_promise(driver, "call('tray.click', 0, 'right')")
    driver.close()
    driver.switch_to.window(page)
    modes = next((item["items"] for item in menu if item["text"] == "Display Mode"), None)
    assert modes, menu
    return [(item["text"], item["checked"]) for item in modes]


def mode_steps(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#vcp-220 button'), (b) =>"
        " [b.textContent, b.dataset.value, b.getAttribute('aria-pressed') === 'true']);")


def check_modes_named_as_the_tray(driver, address, mode):
    """Each step bears the tray's name of its mode, and the step pressed is the item the tray checks."""
    wait_until(driver, lambda d: [v for _, v, pressed in mode_steps(d) if pressed] == [str(mode)],
               lambda d: "the step of mode %d pressed in %r" % (mode, mode_steps(d)))
    tray, steps = tray_modes(driver, address), mode_steps(driver)
    assert sorted(text for text, _ in tray) == sorted(text for text, _, _ in steps), (tray, steps)
    assert [text for text, checked in tray if checked] == [text for text, _, pressed in steps if pressed], (tray, steps)


def check_mode_step(driver):
    answer = host(driver, "getJson", "osd.vcp%d" % MODE)
    assert answer["supported"] == 1 and len(answer["values"]) > 1, answer
    target = next(v for v in answer["values"] if int(v) != answer["value"])
    driver.find_element(By.CSS_SELECTOR, '#vcp-220 button[data-value="%s"]' % target).click()
    wait_until(driver, lambda d: host(d, "getJson", "osd.vcp%d" % MODE)["value"] == int(target),
               lambda d: "mode %s, read %r" % (target, host(d, "getJson", "osd.vcp%d" % MODE)))
    wait_until(driver, lambda d: d.find_element(By.CSS_SELECTOR, '#vcp-220 button[aria-pressed="true"]')
               .get_attribute("data-value") == str(target),
               lambda d: "the mode step %s pressed in %r" % (target, d.find_element(By.ID, "vcp-220").get_attribute("outerHTML")))
    return int(target)


def check_cards_follow_the_host(driver):
    support = host(driver, "getJson", "wmibrightness.support")
    wait_until(driver, lambda d: shown(d, "panel") == bool(support and support["value"] == "1"),
               lambda d: "the panel card as %r answers" % (support,))
    volume = host(driver, "getData", "volume.volume")
    wait_until(driver, lambda d: shown(d, "sound") == (volume != ""),
               lambda d: "the speaker card as %r answers" % (volume,))


def panel_brightness(run):
    """The built-in panel's brightness in the machine's WMI."""
    return run.wmi()["namespaces"]["root\\WMI"]["WmiMonitorBrightness"][0]["CurrentBrightness"]


def slide(driver, element, value):
    """The slider moved to `value` as a user leaves it there."""
    driver.execute_script("const s = document.getElementById(arguments[0]); s.value = arguments[1];"
                          " s.dispatchEvent(new Event('input')); s.dispatchEvent(new Event('change'));", element, value)


def check_brightness_reaches_the_panel(driver, run):
    """The picked display is the laptop's panel: its brightness is the panel's WMI brightness."""
    assert shown(driver, "row-16") and shown(driver, "panel")
    slide(driver, "vcp-16", 40)
    wait_until(driver, lambda d: panel_brightness(run) == 40, lambda d: "WMI brightness 40, is %r" % panel_brightness(run))
    slide(driver, "panel-brightness", 60)
    wait_until(driver, lambda d: panel_brightness(run) == 60, lambda d: "WMI brightness 60, is %r" % panel_brightness(run))
    wait_until(driver, lambda d: d.find_element(By.ID, "panel-value").text == "60",
               lambda d: "the panel card at 60, shows %r, the host %r" % (
                   d.find_element(By.ID, "panel-value").text, host(d, "getJson", "wmibrightness.brightness")))


def check_updates_are_followed(driver, run):
    """A change made on another tab reaches this one through update_Data. A
    view model skips brightness events for 500 ms after it was made or wrote
    one itself: the other tab sets a new value again until one comes."""
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    second = driver.current_window_handle
    open_page(driver, run.address, "monitor.html")
    followed = None
    for value in ("70", "90", "30", "70"):
        driver.switch_to.window(second)
        assert host(driver, "setData", "wmibrightness.brightness", value) is True
        driver.switch_to.window(first)
        try:
            wait_until(driver, lambda d: d.find_element(By.ID, "value-16").text == value, "", timeout=2)
            followed = value
            break
        except AssertionError:
            continue
    assert followed, "the brightness set on another tab never reached this one"
    assert driver.find_element(By.ID, "vcp-16").get_attribute("value") == followed
    driver.switch_to.window(second)
    driver.close()
    driver.switch_to.window(first)


def check_bad_input_changes_nothing(driver, run, mode):
    before = monitors(run), panel_brightness(run)
    cases = [
        ("setData", ("osd.vcp18", "99999999999"), False),
        ("setData", ("osd.vcp%d" % MODE, "7"), False),
        ("setData", ("osd.vcp99999999999", "5"), False),
        ("setData", ("volume.mute", "loud"), False),
        ("setData", ("no.such", "1"), False),
        ("setData", ("wmibrightness.brightness", "bright"), False),
        ("setData", ("wmibrightness.brightness", "150"), False),
        ("setData", ("wmibrightness.brightness", "-20"), False),
        ("setData", ("display.nosuch", "1"), False),
        ("getData", ("no.such",), ""),
        ("getData", ("osd.nosuch",), ""),
        ("getJson", ("osd.nosuch",), None),
        ("call", ("osd.nosuch", "1"), ""),
        ("call", ("osd.getinfo", "nosuch"), ""),
    ]
    for method, args, expected in cases:
        answer = host(driver, method, *args)
        assert answer == expected, (method, args, answer)
    assert host(driver, "getJson", "osd.vcp%d" % MODE)["value"] == mode
    assert (monitors(run), panel_brightness(run)) == before, before


def check_refused_mode_is_said(driver, mode):
    """A mode the display does not list, sent as the page sends its steps: refused, and the page says so."""
    driver.execute_script("setControl(arguments[0], arguments[1]);", MODE, "7")
    wait_until(driver, lambda d: d.find_element(By.ID, "picture-status").text == "The display did not take 7.",
               lambda d: "the refusal said, status %r" % d.find_element(By.ID, "picture-status").text)
    assert host(driver, "getJson", "osd.vcp%d" % MODE)["value"] == mode
    pressed = driver.find_element(By.CSS_SELECTOR, '#vcp-220 button[aria-pressed="true"]').get_attribute("data-value")
    assert pressed == str(mode), pressed


def check_no_number_is_zero(driver):
    """A value without a number is 0, as the C library converts it, and is taken."""
    assert host(driver, "setData", "osd.vcp18", "abc") is True
    wait_until(driver, lambda d: host(d, "getJson", "osd.vcp18")["value"] == 0,
               lambda d: "contrast 0, read %r" % host(d, "getJson", "osd.vcp18"))


def check_contrast_lands(driver):
    """The contrast shown is the one a change reaches, whichever display is picked."""
    before = host(driver, "getJson", "osd.vcp18")
    assert before["supported"] == 1, before
    target = 30 if before["value"] != 30 else 70
    slide(driver, "vcp-18", target)
    wait_until(driver, lambda d: host(d, "getJson", "osd.vcp18")["value"] == target,
               lambda d: "contrast %d, read %r" % (target, host(d, "getJson", "osd.vcp18")))
    driver.refresh()
    wait_until(driver, lambda d: d.find_element(By.ID, "value-18").text == str(target),
               lambda d: "contrast %d after a reload, shows %r" % (target, d.find_element(By.ID, "value-18").text))


def check_second_tab_is_followed(driver, run):
    first = driver.current_window_handle
    names = host(driver, "getJson", "display.dispnames")
    assert len(names["values"]) >= 2, names
    other = next(n for n in names["values"] if n != names["value"])
    driver.switch_to.new_window("tab")
    open_page(driver, run.address, "monitor.html")
    wait_until(driver, lambda d: picked(d) == names["value"], lambda d: "the second tab on %r" % picked(d))
    Select(driver.find_element(By.ID, "display")).select_by_visible_text(other)
    wait_until(driver, lambda d: host(d, "getJson", "display.dispnames")["value"] == other,
               lambda d: "%r picked, the host has %r" % (other, host(d, "getJson", "display.dispnames")))
    driver.close()
    driver.switch_to.window(first)
    wait_until(driver, lambda d: picked(d) == other, lambda d: "the first tab follows to %r, shows %r" % (other, picked(d)))


def main():
    vistrel, machine, display_service, extension, art, source, screenshots = sys.argv[1:8]
    with vistrel_session(vistrel, machine, extension, art, source, daemons=(display_service,), size=(760, 640)) as (run, driver, address):
        open_page(driver, address, "monitor.html")
        # The display's plug-ins answer a moment after the program's start.
        wait_until(driver, lambda d: host(d, "getJson", "osd.vcp%d" % MODE)["supported"] == 1, "the mode supported")
        names = host(driver, "getJson", "display.dispnames")
        wait_until(driver, lambda d: [o.text for o in Select(d.find_element(By.ID, "display")).options] == names["values"],
                   lambda d: "the displays %r" % names)
        assert picked(driver) == names["value"], (picked(driver), names)
        check_controls_follow_the_answers(driver)
        check_cards_follow_the_host(driver)
        check_modes_named_as_the_tray(driver, address, host(driver, "getJson", "osd.vcp%d" % MODE)["value"])
        mode = check_mode_step(driver)
        check_modes_named_as_the_tray(driver, address, mode)
        check_updates_are_followed(driver, run)
        check_brightness_reaches_the_panel(driver, run)
        save_screenshot(driver, os.path.join(screenshots, "monitor_page.png"))
        check_bad_input_changes_nothing(driver, run, mode)
        check_refused_mode_is_said(driver, mode)
        check_no_number_is_zero(driver)
        check_contrast_lands(driver)
        check_second_tab_is_followed(driver, run)
        check_controls_follow_the_answers(driver)
        check_contrast_lands(driver)
        save_screenshot(driver, os.path.join(screenshots, "monitor_page_second_display.png"))
    print("monitor page: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
