#!/usr/bin/python3
"""Screen layouts as a new user meets them: vistrel on a fresh root whose
machine has the product line's adapter; on the start page the tray menu's
"Enable Screen Layouts", then "Screen Layouts" > "1 - ..." > three columns
(stored as "dp_partition" 3), then "Identify Layout": monitor 1's picture
shows three cells; scripts/desktop clicks one and the grids are gone.

Usage: screen_layouts_test.py <vistrel> <norvik-machine-sim> <WRTExtension.dll>
       <layout menu pictures folder> <source tree> <screenshot folder>"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from page_browser import browser, save_screenshot, wait_until

# Display 1's layout commands start here, one per layout type.
FIRST_LAYOUT_COMMAND = 13343
THREE_COLUMNS = 3


def read_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows


def runs(row, colour):
    """The [start, end) runs of pixels that are not `colour`."""
    found, start = [], None
    for x, pixel in enumerate(row + [colour]):
        if pixel != colour and start is None:
            start = x
        elif pixel == colour and start is not None:
            found.append((start, x))
            start = None
    return found


class Run:
    """The machine simulator and vistrel on a fresh state root."""

    def __init__(self, vistrel, machine, extension, art, source, daemons=()):
        self.vistrel, self.machine, self.extension, self.art, self.source = vistrel, machine, extension, art, source
        self.daemons = daemons  # started after the machine, each once it says "ready"
        self.root = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, NORVIK_PLATFORM_ROOT=self.root.name)
        self.processes = []

    def start(self):
        machine = self.spawn(self.machine, "--product-adapter")
        assert machine.stdout.readline().strip() == "ready", "the machine simulator did not start"
        for daemon in self.daemons:
            assert self.spawn(daemon).stdout.readline().strip() == "ready", daemon + " did not start"
        program = os.path.join(self.root.name, "drive_c/Program Files/Norvik Vistrel")
        html, images = os.path.join(program, "ui/html"), os.path.join(program, "ui/common/img")
        os.makedirs(html)
        os.makedirs(images)
        self.copy(self.extension, program)
        pages = os.path.join(self.source, "Vistrel/ui/html")
        for name in os.listdir(pages):
            if name.endswith(".html"):
                self.copy(os.path.join(pages, name), html)
        numbers = os.path.join(self.source, "Vistrel/plugins/displays/tests/data/img")
        for name in os.listdir(numbers):
            if name.startswith("img_identify_") and name.endswith("_100.png"):
                self.copy(os.path.join(numbers, name), images)
        for name in os.listdir(self.art):
            self.copy(os.path.join(self.art, name), images)
        vistrel = self.spawn(self.vistrel)
        for _ in range(100):
            line = vistrel.stdout.readline()
            if not line:
                break
            if "pages at " in line:
                return line.split("pages at ", 1)[1].strip()
        raise AssertionError("vistrel printed no address")

    def spawn(self, *command):
        process = subprocess.Popen(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   text=True, start_new_session=True)
        self.processes.append(process)
        return process

    @staticmethod
    def copy(path, folder):
        with open(path, "rb") as source, open(os.path.join(folder, os.path.basename(path)), "wb") as target:
            target.write(source.read())

    def desktop(self, *words):
        """scripts/desktop's answers."""
        done = subprocess.run([sys.executable, os.path.join(self.source, "scripts/desktop")] + [str(w) for w in words],
                              env=self.env, capture_output=True, text=True, timeout=30)
        assert done.returncode == 0, (words, done.stdout, done.stderr)
        return done.stdout

    def picture(self):
        self.desktop("picture")
        return read_png(os.path.join(self.root.name, "desktop", "monitor1.png"))

    def layout_types(self):
        """Every display's stored "dp_partition"."""
        with open(os.path.join(self.root.name, "registry", "HKCU.json")) as f:
            hive = json.load(f)
        found = []

        def walk(key):
            found.extend(v["string"] for v in key.get("values", []) if v["name"] == "dp_partition")
            for sub in key.get("keys", []):
                walk(sub)
        walk(hive["root"])
        return found

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.root.cleanup()


def open_menu(driver):
    ActionChains(driver).context_click(driver.find_element(By.CSS_SELECTOR, "#bar .icon")).perform()
    wait_until(driver, lambda d: d.find_element(By.ID, "menu").is_displayed(), "the tray menu")


def choose(driver, command):
    selector = '#menu div.item[data-id="%d"]' % command
    item = wait_until(driver, lambda d: (d.find_elements(By.CSS_SELECTOR, selector) or [None])[0],
                      lambda d: "item %d in %r" % (command, d.find_element(By.ID, "menu").text))
    item.click()


def choose_text(driver, text):
    found = lambda d: [row for row in d.find_elements(By.CSS_SELECTOR, "#menu div.item") if row.text.strip() == text]
    wait_until(driver, found, lambda d: "%r in %r" % (text, d.find_element(By.ID, "menu").text))[0].click()


def enable_layouts(driver):
    """The tray menu's "Enable Screen Layouts"; the menu opened again shows the displays' layouts."""
    open_menu(driver)
    choose_text(driver, "Enable Screen Layouts")
    open_menu(driver)
    wait_until(driver, lambda d: any(row.text.startswith("1 - ") for row in
                                     d.find_elements(By.CSS_SELECTOR, "#menu div.item")), "\"1 - ...\"")


def choose_three_columns(driver, run):
    """In the open menu, "1 - ..." > three columns, once it is stored."""
    choose(driver, FIRST_LAYOUT_COMMAND + THREE_COLUMNS)
    wait_until(driver, lambda d: str(THREE_COLUMNS) in run.layout_types(),
               lambda d: "\"dp_partition\" 3, stored: %r" % run.layout_types())


def show_pictures(driver):
    """The page's monitor pictures as they are now, loaded."""
    driver.execute_async_script("refreshScreens().then(arguments[arguments.length - 1]);")


def main():
    vistrel, machine, extension, art, source, screenshots = sys.argv[1:7]
    run = Run(vistrel, machine, extension, art, source)
    profile = tempfile.TemporaryDirectory()
    driver = None
    try:
        address = run.start()
        driver = browser(profile.name, 1400, 900)
        driver.get(address)
        wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")

        width, height, before = run.picture()
        enable_layouts(driver)
        choose_three_columns(driver, run)

        open_menu(driver)
        choose_text(driver, "Identify Layout")
        # Below Notepad and its dialog: the desktop, and the grid's cells over it.
        y = height * 3 // 4

        def cells(_):
            row = run.picture()[2][y]
            fill = max(set(row), key=row.count)
            lines = [r for r in runs(row, fill) if r[0] > 8 and r[1] < width - 8]
            return lines if len(lines) == 2 else None
        lines = wait_until(driver, cells, "two lines between three cells in monitor 1's picture")
        for (start, end), third in zip(lines, (width // 3, 2 * width // 3)):
            assert start - 6 <= third <= end + 6, (lines, width)
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "screen_layouts_identify.png"))

        answer = run.desktop("click", width * 5 // 6, y)
        assert "ok window" in answer, answer
        wait_until(driver, lambda d: run.picture()[2][y] == before[y], "the grids gone from monitor 1's picture")
        show_pictures(driver)
        save_screenshot(driver, os.path.join(screenshots, "screen_layouts_clicked.png"))
    finally:
        if driver:
            driver.quit()
        run.stop()
        profile.cleanup()
    print("screen layouts: ok, screenshots in " + screenshots)


if __name__ == "__main__":
    main()
