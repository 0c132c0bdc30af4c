"""The battery pages of the ampora program in headless Chromium, on the
simulated system service, each on a fresh state root: the battery status page
shows the machine's 80 % with its charging picture and note, each detail of the
simulated firmware's battery record and the health of the battery test's verdict; the charge manager
shows the firmware's let-Norvik mode and no minimize option; pressing the
maximize option writes "Maximize my battery health" into the service's
firmware file, and after ampora and the service start again the page shows it;
help and About open, then close. In the dark theme, under "High Contrast
Black" and in the dark theme under "High Contrast White" the same pages are
shot, each with the page pictures that stand out from its pages. With no power supply in the machine file the
battery status page shows the on-battery picture.

Usage: battery_pages_test.py <ampora_fixture.py> <ampora> <service simulator> <Telmora library> <screenshot folder>
                             [case ...]
  case  Light, MaximizeKept, Dark, HighContrastBlack, DarkContrastWhite or OnBattery (by default all)"""

import base64
import glob
import json
import os
import struct
import sys
import tempfile

from ampora_splash_test import close_consent
from home_page_test import click, click_entry, overlay_shown
from page_browser import Fixture, browser, named, run_cases, save_screenshot, text_of, wait_until


def picture(driver):
    return driver.execute_script(
        'const e = document.querySelector(\'[data-name="ChargeLevel_Image"]\'); return e ? e.src : "";')


def shows(driver, image, picture):
    """Whether the image of that name shows the package picture `picture`."""
    element = named(driver, image)
    return bool(element) and (element.get_attribute("src") or "").split("?")[0].endswith("/Image/" + picture)


def option_selected(driver, radio):
    return driver.execute_script(
        'const e = document.querySelector(\'[data-name="\' + arguments[0] + \'"] input\');'
        ' return !!(e && e.checked);', radio)


def shown(driver, name):
    element = named(driver, name)
    return bool(element and element.is_displayed())


def firmware_mode(root):
    path = os.path.join(root, "service", "firmware.json")
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        return json.dumps(json.load(f))


def battery_record(root):
    """The simulated firmware's battery record (its first 78 bytes): the readings by name, then the texts."""
    with open(os.path.join(root, "service", "firmware.json")) as f:
        data = base64.b64decode(json.load(f)["buffers"]["1:7"])
    names = ("DesignCapacity", "LastFullChargeCapacity", "RemainingCapacity", "MaxError", "CycleCount",
             "Temperature", "Voltage", "Current", "DesignVoltage")
    record = dict(zip(names, struct.unpack_from("<%dH" % len(names), data)))
    record["SerialNumber"] = data[28:44].strip(b"\0").decode("ascii")
    return record


def battery_test_line(root, label):
    """What the battery test's log gave last after `label`."""
    logs = glob.glob(os.path.join(root, "drive_c", "Users", "*", "AppData", "Local", "Packages", "*", "LocalCache",
                                  "BatteryTest.log"))
    found = [line.split(label, 1)[1].strip() for path in logs for line in open(path, encoding="utf-8")
             if label in line]
    return found[-1] if found else None


def detail(driver, label):
    """The value beside the details card's label `label`."""
    return driver.execute_script(
        'const l = document.querySelector(\'[data-name="\' + arguments[0] + \'"]\');'
        ' return l && l.nextElementSibling ? l.nextElementSibling.innerText.trim() : null;', label)


def expected_details(root):
    """The details as the page words the firmware's record: watt-hours cut, the health percentage
    rounded half to even, the temperature in both scales, and the battery test's two cycle counts."""
    r = battery_record(root)
    design = r["DesignCapacity"] * r["DesignVoltage"] // 1000000
    full = r["LastFullChargeCapacity"] * r["DesignVoltage"] // 1000000
    fahrenheit = r["Temperature"] * 9 / 5 + 32
    return {"tb_NewBatteryCapacity": "%d WHr" % design,
            "tb_currentCapacity": "%d%%" % min(100, max(0, round(full / design * 100))),
            "tb_Temperautre": "%s\u00b0F (%d.0\u00b0C)" % ("%.15g" % fahrenheit, r["Temperature"]),
            "tb_SerialNumber": r["SerialNumber"],
            "tb_CycleCount": "%d/%s" % (r["CycleCount"], battery_test_line(root, "DesignCycleCount: "))}


def battery_details(driver, root):
    """Each detail as the firmware's record gives it, and the health the battery test's verdict gives
    (0, a battery in order, for the default machine's)."""
    expected = expected_details(root)
    shown = lambda d: {label: detail(d, label) for label in expected}
    wait_until(driver, lambda d: shown(d) == expected and text_of(d, "BatteryHealthStatusText"),
               lambda d: "the details %r; the page shows %r" % (expected, shown(d)), timeout=40)
    verdict = battery_test_line(root, "**uiOverallTestResult: ")
    assert verdict == "0", "the default battery's verdict: %r" % verdict
    assert text_of(driver, "BatteryHealthStatusText") == "Normal", text_of(driver, "BatteryHealthStatusText")


class Run:
    """ampora and the service on `root`, a browser on its pages; the consent dialog of a first start answered."""

    def __init__(self, command, root, width=1100, height=900):
        self.fixture = Fixture(command[0], root, *command[1:])
        self.profile = tempfile.TemporaryDirectory()
        self.driver = browser(self.profile.name, width, height)
        self.driver.get(self.fixture.address)
        wait_until(self.driver, lambda d: named(d, "done_button") or text_of(d, "tb_BatteryStatus"),
                   lambda d: "the home page; the page shows: %r" % d.page_source[:2000], timeout=40)
        if named(self.driver, "done_button"):
            close_consent(self.driver)

    def finish(self):
        self.driver.quit()
        output = self.fixture.finish()
        self.profile.cleanup()
        assert "exit 0" in output, output


def battery_status(driver, charging, shot, note=None):
    """The page with the 80 % picture of the power supply, and the charging note
    (by default shown while charging; hidden at 80 % once maximize is in force)."""
    expected = "battery_level_80.png" if charging else "battery_nocharging_80.png"
    note = charging if note is None else note
    wait_until(driver, lambda d: text_of(d, "tb_BatteryStatus") == "Battery Status" and expected in picture(d)
               and text_of(d, "ChargeLevel_Text") == "80%" and text_of(d, "BatteryModeText")
               and shown(d, "ChargingText") == note and not overlay_shown(d),
               lambda d: "the battery status page with %s, the note %s; it shows %r, %r, the note %s" % (
                   expected, note, picture(d), text_of(d, "ChargeLevel_Text"), shown(d, "ChargingText")), timeout=40)
    if note:
        assert text_of(driver, "ChargingText") == "Charging"
    shot("battery_status")


def charge_manager(driver, selected, shot):
    click_entry(driver, "Battery Charge Manager")
    wait_until(driver, lambda d: text_of(d, "BatteryChargeManagerMainPageText") == "Battery Charge Manager"
               and option_selected(d, selected) and not overlay_shown(d),
               lambda d: "the charge manager with %s selected" % selected, timeout=40)
    assert not shown(driver, "MinHealthGrid"), "the minimize option of a firmware without it"
    shot("charge_manager")


def help_and_about(driver, shot):
    click_entry(driver, "Help")
    wait_until(driver, lambda d: text_of(d, "txtHelpMenu") == "Help" and text_of(d, "HelpICS"), "the help page")
    shot("help")
    click_entry(driver, "About")
    wait_until(driver, lambda d: overlay_shown(d) and text_of(d, "txtTitle") == "Norvik Ampora", "the About dialog")
    assert text_of(driver, "txt_Version").startswith("Version : "), text_of(driver, "txt_Version")
    shot("about")
    click(driver, lambda d: named(d, "btnClose"), "btnClose")
    wait_until(driver, lambda d: not overlay_shown(d), "the About dialog closed")


def shooter(screenshots, driver, kind):
    return lambda name: save_screenshot(driver, os.path.join(screenshots, "battery_%s_%s.png" % (name, kind)))


def light(command, screenshots):
    with tempfile.TemporaryDirectory() as root:
        run = Run(command, root)
        shot = shooter(screenshots, run.driver, "light")
        battery_status(run.driver, True, shot)
        battery_details(run.driver, root)
        shot("battery_status")
        charge_manager(run.driver, "letNorvikManageMyBatteryRadioButton", shot)
        help_and_about(run.driver, shot)
        run.finish()


def maximize_kept(command, screenshots):
    """Maximize lands in the firmware, and after ampora and the service start again the page shows it."""
    with tempfile.TemporaryDirectory() as root:
        run = Run(command, root)
        shot = shooter(screenshots, run.driver, "first_start")
        charge_manager(run.driver, "letNorvikManageMyBatteryRadioButton", shot)
        click(run.driver, lambda d: named(d, "MaxHealthGrid"), "the maximize option")
        wait_until(run.driver, lambda d: option_selected(d, "maximizeMyBatteryHealthRadioButton")
                   and not overlay_shown(d) and "Maximize my battery health" in firmware_mode(root),
                   lambda d: "maximize chosen; the firmware holds %s" % firmware_mode(root)[:400], timeout=40)
        shot("charge_manager_maximize")
        run.finish()

        # Both programs again on the same root: the firmware kept the choice.
        again = Run(command, root)
        battery_status(again.driver, True, shooter(screenshots, again.driver, "second_start"), note=False)
        charge_manager(again.driver, "maximizeMyBatteryHealthRadioButton",
                       shooter(screenshots, again.driver, "second_start"))
        again.finish()


def looks(kind, extra, contrast, ink):
    """The pages' pictures stand out from them: the dark ones only on the white scheme's pages."""
    def check(command, screenshots):
        if contrast:
            os.environ["AMPORA_CONTRAST"] = contrast
        try:
            with tempfile.TemporaryDirectory() as root:
                run = Run(command + extra, root)
                shot = shooter(screenshots, run.driver, kind)
                battery_status(run.driver, True, shot)
                battery_details(run.driver, root)
                shot("battery_status")
                assert shows(run.driver, "MyBatteryImage", "MyBattery_%s.png" % ink), kind
                charge_manager(run.driver, "letNorvikManageMyBatteryRadioButton", shot)
                assert shows(run.driver, "BatteryChargeManagerViewlogo", "SmartBattery_Manager_%s.png" % ink), kind
                help_and_about(run.driver, shot)
                run.finish()
        finally:
            os.environ.pop("AMPORA_CONTRAST", None)
    return check


def on_battery(command, screenshots):
    """A machine without a power supply: the on-battery picture, no charging note."""
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "machine.json"), "w") as f:
            json.dump({"power": {"supply": "NotPresent"}}, f)
        run = Run(command, root)
        battery_status(run.driver, False, shooter(screenshots, run.driver, "on_battery"))
        run.finish()


# Each case starts the programs afresh, so ctest runs them side by side.
CASES = {
    "Light": light,
    "MaximizeKept": maximize_kept,
    "Dark": looks("dark", ["--theme", "dark"], None, "white"),
    "HighContrastBlack": looks("high_contrast_black", [], "High Contrast Black", "white"),
    "DarkContrastWhite": looks("dark_contrast_white", ["--theme", "dark"], "High Contrast White", "black"),
    "OnBattery": on_battery,
}


def main():
    fixture, ampora, service, telmora, screenshots = sys.argv[1:6]
    chosen = run_cases(CASES, sys.argv[6:], [fixture, ampora, service, telmora], screenshots)
    print("battery pages %s: ok, screenshots in %s" % (", ".join(chosen), screenshots))


if __name__ == "__main__":
    main()
