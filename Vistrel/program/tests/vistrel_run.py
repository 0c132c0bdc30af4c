"""The real vistrel on a fresh state root, laid out as scripts/run lays it
out: the machine simulator first (the default machine unless `machine_args`
say otherwise), the daemons, the program folder with the extension library,
the pages with their common folder and the pictures, the external monitor
stored as the control display, then vistrel. The page tests share it."""

import contextlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from urllib.parse import urlsplit, urlunsplit

from page_browser import browser, wait_until

# What a sanitizer writes when it finds a fault (UndefinedBehaviorSanitizer
# goes on after its report unless told to halt).
SANITIZER_REPORT = re.compile(r"(ERROR|WARNING): [A-Za-z]*Sanitizer|runtime error: ")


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


class Run:
    """The machine simulator and vistrel on a fresh state root; each process's
    standard error in <root>/log/<name>.log."""

    def __init__(self, vistrel, machine, extension, art, source, machine_args=(), daemons=()):
        self.vistrel, self.machine_program, self.extension, self.art, self.source = \
            vistrel, machine, extension, art, source
        self.machine_args = tuple(machine_args)
        self.daemons = daemons  # started after the machine, each once it says "ready"
        self.root = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, NORVIK_PLATFORM_ROOT=self.root.name)
        self.processes = []
        self.program = None
        self.address = None

    def start(self):
        """Vistrel's address (its start page)."""
        os.makedirs(os.path.join(self.root.name, "log"), exist_ok=True)
        machine = self.spawn(self.machine_program, *self.machine_args)
        assert machine.stdout.readline().strip() == "ready", "the machine simulator did not start"
        for daemon in self.daemons:
            assert self.spawn(daemon).stdout.readline().strip() == "ready", daemon + " did not start"
        self.lay_out_program()
        stored = subprocess.run([sys.executable, os.path.join(self.source, "scripts/control-display")],
                                env=self.env, capture_output=True, text=True, timeout=30)
        assert stored.returncode == 0, stored.stderr
        self.control_display_uid = stored.stdout.strip()
        vistrel = self.program = self.spawn(self.vistrel)
        for _ in range(100):
            line = vistrel.stdout.readline()
            if not line:
                break
            if "pages at " in line:
                self.address = line.split("pages at ", 1)[1].strip()
                return self.address
        raise AssertionError("vistrel printed no address; its log: " + self.log("vistrel"))

    def lay_out_program(self):
        program = os.path.join(self.root.name, "drive_c/Program Files/Norvik Vistrel")
        html, images = os.path.join(program, "ui/html"), os.path.join(program, "ui/common/img")
        os.makedirs(images)
        self.copy(self.extension, program)
        pages = os.path.join(self.source, "Vistrel/ui/html")
        shutil.copytree(pages, html, ignore=lambda folder, names: [
            n for n in names if not (n.endswith((".html", ".js", ".css")) or os.path.isdir(os.path.join(folder, n)))])
        numbers = os.path.join(self.source, "Vistrel/plugins/displays/tests/data/img")
        for name in os.listdir(numbers):
            if name.startswith("img_identify_") and name.endswith("_100.png"):
                self.copy(os.path.join(numbers, name), images)
        for name in os.listdir(self.art):
            self.copy(os.path.join(self.art, name), images)

    def spawn(self, *command):
        name = os.path.basename(command[0])
        with open(os.path.join(self.root.name, "log", name + ".log"), "ab") as log:
            process = subprocess.Popen(command, env=self.env, stdout=subprocess.PIPE, stderr=log,
                                       text=True, start_new_session=True)
        self.processes.append(process)
        return process

    def log(self, name):
        """What the program `name` wrote on its standard error so far."""
        path = os.path.join(self.root.name, "log", name + ".log")
        if not os.path.exists(path):
            return ""
        with open(path, errors="replace") as f:
            return f.read()

    @staticmethod
    def copy(path, folder):
        with open(path, "rb") as source, open(os.path.join(folder, os.path.basename(path)), "wb") as target:
            target.write(source.read())

    def page_address(self, page):
        """The address of the page `page` ("monitor.html"), with the run's token."""
        parts = urlsplit(self.address)
        return urlunsplit((parts.scheme, parts.netloc, "/" + page, parts.query, ""))

    def machine(self):
        """machine.json as it is now."""
        with open(os.path.join(self.root.name, "machine.json")) as f:
            return json.load(f)

    def wmi(self):
        """wmi.json as it is now ({} before it is written)."""
        path = os.path.join(self.root.name, "wmi.json")
        if not os.path.exists(path):
            return {}
        with open(path) as f:
            return json.load(f)

    def registry(self, hive="HKCU"):
        """The hive's file as it is now ({} before it is written)."""
        path = os.path.join(self.root.name, "registry", hive + ".json")
        if not os.path.exists(path):
            return {}
        with open(path) as f:
            return json.load(f)

    def registry_value(self, path, name, hive="HKCU"):
        """The value `name` of the key `path` ("Software\\Lumira\\...") as its
        JSON record, or None."""
        key = self.registry(hive).get("root", {})
        for level in path.split("\\"):
            key = next((k for k in key.get("keys", []) if k["name"].lower() == level.lower()), None)
            if key is None:
                return None
        return next((v for v in key.get("values", []) if v["name"].lower() == name.lower()), None)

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
        found = []

        def walk(key):
            found.extend(v["string"] for v in key.get("values", []) if v["name"] == "dp_partition")
            for sub in key.get("keys", []):
                walk(sub)
        walk(self.registry().get("root", {}))
        return found

    def stop(self):
        """Ends every process; fails when vistrel did not end cleanly on its
        stop signal (a status other than 0, or a sanitizer's report)."""
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        fault = None
        if self.program is not None:
            log = self.log("vistrel")
            report = SANITIZER_REPORT.search(log)
            if report:
                start = log.rfind("\n", 0, report.start()) + 1
                fault = "vistrel's log holds a sanitizer's report:\n" + log[start:start + 12000]
            elif self.program.returncode != 0:
                fault = "vistrel ended with status %d; its log:\n%s" % (self.program.returncode, log[-4000:])
        self.root.cleanup()
        if fault:
            raise AssertionError(fault)


def open_page(driver, address, page):
    """Loads the page `page` ("monitor.html") of the vistrel whose start page
    is at `address`, and waits until its script has its id and announced its
    functions (Vistrel.ready)."""
    parts = urlsplit(address)
    driver.get(urlunsplit((parts.scheme, parts.netloc, "/" + page, parts.query, "")))
    wait_until(driver, lambda d: d.execute_script("return typeof Vistrel === 'object';"),
               lambda d: "the page's script on %s: %r" % (page, d.page_source[:300]))
    driver.set_script_timeout(20)
    driver.execute_async_script("Vistrel.ready.then(() => arguments[arguments.length - 1](true));")


def page_promise(driver, script, *args):
    """What `script`, an expression over `args` on the page (a value or a
    Promise), resolves to; "failed: <reason>" when it rejects."""
    return driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; const args = Array.from(arguments).slice(0, -1);"
        " Promise.resolve().then(() => (" + script + ")).then(done, (e) => done('failed: ' + e));", *args)


@contextlib.contextmanager
def vistrel_session(*run_args, size, proxy=None, **run_options):
    """vistrel on a fresh root (Run's arguments) and a fresh browser of `size`
    (through `proxy` when given); gives (run, driver, address), prints vistrel's
    log when the test fails, and ends the browser and the run."""
    run = Run(*run_args, **run_options)
    profile = tempfile.TemporaryDirectory()
    driver = None
    try:
        address = run.start()
        driver = browser(profile.name, *size, proxy=proxy)
        yield run, driver, address
    except BaseException:
        print(run.log("vistrel")[-4000:], file=sys.stderr)
        raise
    finally:
        if driver:
            driver.quit()
        run.stop()
        profile.cleanup()
