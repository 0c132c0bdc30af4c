"""The system controls page in headless Chromium, on ampora and the system
service's simulator on a fresh root: the firmware's mode is selected; pressing
Cool lands as device mode 2 in the firmware the service keeps; the OLED switch
lands in the machine hive; a tip opens beside its icon and a press outside
closes it; "energySaver" 2 written into machine.json while ampora runs greys
the cards. Screenshots in light, dark, "High Contrast Black" and dark under
"High Contrast White".

Usage: system_controls_page_test.py <ampora_fixture.py> <ampora> <service simulator> <Telmora library>
                                    <screenshot folder> [case ...]
  case  Light, Dark, HighContrastBlack or DarkContrastWhite (by default all)"""

import base64
import json
import os
import sys

from ampora_splash_test import close_consent
from home_page_test import click, click_entry, entry
from page_browser import Session, named, run_cases, save_screenshot, wait_until


def read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def firmware_device_mode(root):
    """The device mode the service's firmware holds, as its saved state says; None before it saved one."""
    saved = read_json(os.path.join(root, "service", "firmware.json")) or {}
    # The read buffer of the device-mode command (read 1, type 90), in base64.
    data = saved.get("buffers", {}).get("1:90")
    decoded = base64.b64decode(data) if isinstance(data, str) else b""
    return decoded[0] if decoded else None


def hive_oled(root):
    """The text of the machine hive's value "OLED" under the service's key; None without one."""
    hive = json.dumps(read_json(os.path.join(root, "registry", "HKLM.json")) or {})
    return hive


def image_source(driver, name):
    element = named(driver, name)
    return (element.get_attribute("src") or "") if element else ""


def card_image(driver, card):
    """The source of the picture on a mode card."""
    return driver.execute_script(
        'const c = document.querySelector(\'[data-name="\' + arguments[0] + \'"] img\');'
        ' return c ? c.getAttribute("src") || "" : "";', card)


def show(driver, name):
    driver.execute_script('const e = document.querySelector(\'[data-name="\' + arguments[0] + \'"]\');'
                          ' if (e) e.scrollIntoView({block: "center"});', name)


def cards_ready(driver):
    card = named(driver, "VeyraGrid")
    return card and card.is_displayed() and "disabled" not in (card.get_attribute("class") or "")


def open_page(driver, shots, name):
    wait_until(driver, lambda d: named(d, "done_button") and entry(d, "System Controls"),
               lambda d: "the home page with its System Controls entry; the page shows: %r" % d.page_source[:2000])
    close_consent(driver)
    click_entry(driver, "System Controls")
    wait_until(driver, cards_ready, lambda d: "the enabled mode cards; the page shows: %r" % d.page_source[:3000])
    wait_until(driver, lambda d: "VeyraHumanoidLogo" in card_image(d, "VeyraGrid"), "the cards' pictures")
    show(driver, "SystemOverview_Grid")
    save_screenshot(driver, os.path.join(shots, "system_controls_%s.png" % name))


def light(command, shots):
    with Session(command, width=1100, height=900) as session:
        driver, root = session.driver, session.root.name
        open_page(driver, shots, "light")

        click(driver, lambda d: named(d, "CoolModeGrid"), "the Cool card")
        wait_until(driver, lambda d: firmware_device_mode(root) == 2,
                   lambda d: "device mode 2 in the firmware; it holds %r" % firmware_device_mode(root))

        # The OLED tip beside its icon; a press elsewhere closes it.
        click(driver, lambda d: named(d, "OLEDModeInfoIcon"), "the OLED information icon")
        wait_until(driver, lambda d: named(d, "OLEDTeachingTip").is_displayed(), "the OLED tip open")
        show(driver, "OLEDModeInfoIcon")
        save_screenshot(driver, os.path.join(shots, "system_controls_tip.png"))
        click(driver, lambda d: named(d, "DeviceModeTextblock"), "the page outside the tip")
        wait_until(driver, lambda d: not named(d, "OLEDTeachingTip").is_displayed(), "the OLED tip closed")

        click(driver, lambda d: named(d, "OLEDPowerSaverModeToggleButton"), "the OLED switch")
        wait_until(driver, lambda d: '"OLED"' in hive_oled(root) and "1" in hive_oled(root),
                   lambda d: "OLED on in the hive; it holds %r" % hive_oled(root))
        wait_until(driver, lambda d: (named(d, "OLEDToggleOnOffText").text or "") == "On", "the switch says On")
        show(driver, "OLEDPowerSaverModeToggleButton")
        save_screenshot(driver, os.path.join(shots, "system_controls_oled_on.png"))

        # The energy saver goes on while ampora runs: the cards grey out.
        machine = read_json(os.path.join(root, "machine.json")) or {}
        machine.setdefault("power", {})["energySaver"] = 2
        with open(os.path.join(root, "machine.json.tmp"), "w") as f:
            json.dump(machine, f)
        os.replace(os.path.join(root, "machine.json.tmp"), os.path.join(root, "machine.json"))
        wait_until(driver, lambda d: "CoolIconGray" in card_image(d, "CoolModeGrid"),
                   lambda d: "the greyed cards; the Cool card shows %r" % card_image(d, "CoolModeGrid"))
        show(driver, "VeyraGrid")
        save_screenshot(driver, os.path.join(shots, "system_controls_energy_saver.png"))
        driver.quit()
        session.driver = None
        output = session.fixture.finish()
        assert "exit 0" in output, output


def header(name, extra, picture):
    """The header stands out from the page: the dark one only on the white scheme's page."""
    def check(command, shots):
        with Session(command + extra, width=1100, height=900) as session:
            open_page(session.driver, shots, name)
            source = image_source(session.driver, "SystemControlHeaderImage")
            assert source.split("?")[0].endswith("/Image/" + picture), "%s: the header is %r" % (name, source)
            session.driver.quit()
            session.driver = None
            session.fixture.finish()
    return check


# Each case starts the programs afresh, so ctest runs them side by side.
CASES = {
    "Light": light,
    "Dark": header("dark", ["--theme", "dark"], "SystemControls_White.png"),
    "HighContrastBlack": header("high_contrast_black", ["--contrast", "High Contrast Black"],
                                "SystemControls_White.png"),
    "DarkContrastWhite": header("dark_contrast_white", ["--theme", "dark", "--contrast", "High Contrast White"],
                                "SystemControls_Black.png"),
}


def main():
    fixture, ampora, service, telmora, shots = sys.argv[1:6]
    chosen = run_cases(CASES, sys.argv[6:], [fixture, ampora, service, telmora], shots)
    print("system controls page %s: ok, screenshots in %s" % (", ".join(chosen), shots))


if __name__ == "__main__":
    main()
