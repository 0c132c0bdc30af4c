"""The consent dialog in headless Chromium: the window's markup tree as the
page host shows it. The dialog's texts are the component's resources, a text
with markup characters behind it stays text, a package picture shows by an
address in another letter case, an answer clicked in the browser reaches the
consent store and enables Done, and Done closes the dialog.

Usage: consent_page_test.py <consent_page_fixture> <package folder> <resources.resw> <screenshot folder>"""

import os
import shutil
import struct
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

from selenium.webdriver.common.by import By

from page_browser import Session, named, save_screenshot, text_of, wait_until


def resources(resw):
    return {data.get("name"): data.findtext("value") for data in ElementTree.parse(resw).getroot().iter("data")}


def square_png(side, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * side for _ in range(side))
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def main():
    fixture, package, resw, screenshots = sys.argv[1:5]
    texts = resources(resw)
    with tempfile.TemporaryDirectory() as folder:
        content = os.path.join(folder, "appx")
        shutil.copytree(package, content)
        os.makedirs(os.path.join(content, "Assets"), exist_ok=True)
        with open(os.path.join(content, "Assets", "Logo.png"), "wb") as logo:
            logo.write(square_png(48, (0, 103, 192)))

        with Session([fixture, content], width=900, height=1000) as session:
            driver = session.driver
            header = lambda d: text_of(d, "dialogHeader")
            wait_until(driver, header, lambda d: "the dialog's header; the page shows: %r" % d.page_source[:2000])
            assert driver.find_element(By.ID, "overlay").is_displayed()
            assert driver.find_element(By.CSS_SELECTOR, '#overlay [role="dialog"]')
            for name, key in (("dialogHeader", "DialogTitle.Text"), ("yesToAllBtn", "YesToAllButton.Content"),
                              ("noToAllBtn", "NoToAllButton.Content"), ("done_button", "DoneButton.Content"),
                              ("WarrantyConsent", "WarrantyConsent.Text")):
                assert text_of(driver, name) == texts[key].strip(), (name, text_of(driver, name))
            assert text_of(driver, "support_Yes_rdoBtn") == texts["ConsentAccepted.Content"].strip()

            # Markup characters in a text stay characters.
            behind = driver.execute_script(
                'return document.querySelector(\'[data-name="backgroundText"]\').textContent')
            assert behind == "Battery <b>settings</b> & <img src=x onerror=alert(1)>", behind
            assert not driver.find_elements(By.CSS_SELECTOR, "#content b, #content img[src='x']")
            # The picture comes from the package although its address spells it otherwise.
            wait_until(driver, lambda d: d.execute_script(
                'const i = document.querySelector(\'[data-name="logo"]\'); return i.complete && i.naturalWidth;'),
                "the package picture")

            done = named(driver, "done_button")
            assert not done.is_enabled(), "Done before any answer"
            radio = named(driver, "support_Yes_rdoBtn")
            assert not radio.find_element(By.TAG_NAME, "input").is_selected()
            radio.click()
            wait_until(driver, lambda d: named(d, "support_Yes_rdoBtn").find_element(By.TAG_NAME, "input").is_selected()
                       and named(d, "done_button").is_enabled(), "the answer shown and Done enabled")
            assert not named(driver, "support_No_rdoBtn").find_element(By.TAG_NAME, "input").is_selected()
            save_screenshot(driver, os.path.join(screenshots, "consent_dialog.png"))

            named(driver, "done_button").click()
            wait_until(driver, lambda d: not d.find_element(By.ID, "overlay").is_displayed()
                       and not named(d, "dialogHeader"), "the dialog closed")
            assert named(driver, "backgroundText").is_displayed()
            save_screenshot(driver, os.path.join(screenshots, "consent_closed.png"))
            driver.quit()
            session.driver = None
            output = session.fixture.finish()
        assert "result 0" in output, output
        assert "support Accepted\n" in output, output
        assert "marketing Unknown\n" in output, output

        with Session([fixture, content, "error"], width=900, height=600) as session:
            driver = session.driver
            message = lambda d: text_of(d, "errorMsg")
            wait_until(driver, message, lambda d: "the error message; the page shows: %r" % d.page_source[:2000])
            assert message(driver).strip() == texts["ErrorGetConsent.Text"].strip(), message(driver)
            assert text_of(driver, "ok_button") == texts["ErrorDialogConfirmationButton.Content"].strip()
            assert not named(driver, "dialogHeader")
            save_screenshot(driver, os.path.join(screenshots, "consent_error.png"))
            named(driver, "ok_button").click()
            wait_until(driver, lambda d: not d.find_element(By.ID, "overlay").is_displayed(), "the error dialog closed")
            driver.quit()
            session.driver = None
            output = session.fixture.finish()
        assert "result 0" in output, output
        assert "support -\n" in output, output

    print("consent dialog: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
