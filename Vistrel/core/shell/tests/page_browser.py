"""What the page tests share: a fixture program that serves a page and prints
its address first, a fresh headless Chromium for it, waits that say what they
saw when they fail, and screenshots kept in the build tree.

The browser is Debian's chromium with its driver: headless, a fresh profile,
no background networking, --no-sandbox only when running as root."""

import os
import subprocess
import tempfile

from selenium import webdriver
from selenium.common.exceptions import (ElementClickInterceptedException, StaleElementReferenceException,
                                        TimeoutException)
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def browser(profile, width=500, height=500, proxy=None):
    """`proxy` ("127.0.0.1:<port>") carries every request, the host's on
    127.0.0.1 too; none by default."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    proxy_arguments = ("--proxy-server=http://" + proxy, "--proxy-bypass-list=<-loopback>") if proxy \
        else ("--no-proxy-server",)
    for argument in ("--headless=new", "--disable-background-networking", "--no-first-run",
                     "--disable-default-apps", "--disable-sync", "--window-size=%d,%d" % (width, height),
                     "--user-data-dir=" + profile) + proxy_arguments:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Fixture:
    """A fixture program: it prints the page's address on a line of its own
    (the product's console lines may come first); a line on its standard
    input ends it, and what it printed after the address is its output."""

    def __init__(self, *command):
        self.process = subprocess.Popen([str(part) for part in command], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        before = []
        self.address = ""
        while len(before) < 100:
            line = self.process.stdout.readline()
            if not line or line.startswith("http://127.0.0.1:"):
                self.address = line.strip()
                break
            before.append(line.strip())
        if not self.address:
            self.process.kill()
            raise AssertionError("the fixture printed no address: %r" % before)

    def finish(self, line="quit", timeout=30):
        output, _ = self.process.communicate(line + "\n", timeout=timeout)
        assert self.process.returncode == 0, "the fixture ended with %r: %s" % (self.process.returncode, output)
        return output

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Session:
    """A temporary state root and browser profile, a fixture in that root,
    and a browser on the fixture's page."""

    def __init__(self, fixture_command, width=500, height=500):
        self.fixture_command = fixture_command
        self.size = (width, height)

    def __enter__(self):
        self.root = tempfile.TemporaryDirectory()
        self.profile = tempfile.TemporaryDirectory()
        try:
            self.fixture = Fixture(self.fixture_command[0], self.root.name, *self.fixture_command[1:])
            self.driver = browser(self.profile.name, *self.size)
            self.driver.get(self.fixture.address)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *failure):
        if getattr(self, "driver", None):
            self.driver.quit()
            self.driver = None
        if getattr(self, "fixture", None):
            self.fixture.__exit__()
        self.profile.cleanup()
        self.root.cleanup()


def wait_until(driver, condition, what, timeout=20):
    """Waits for `condition(driver)`; a time-out names `what` and, when it is
    callable, what it gives now."""
    try:
        return WebDriverWait(driver, timeout).until(condition)
    except TimeoutException:
        seen = what(driver) if callable(what) else what
        raise AssertionError("timed out waiting for %s" % (seen,)) from None


def click(driver, find, what):
    """Clicks what `find(driver)` gives once it is there and takes the click: an
    element replaced between finding and clicking is found again, and a click
    that a passing overlay takes is tried again."""
    def attempt(d):
        element = find(d)
        if not element:
            return False
        try:
            element.click()
            return True
        except (StaleElementReferenceException, ElementClickInterceptedException):
            return False
    wait_until(driver, attempt, what)


def run_cases(cases, names, *arguments):
    """Runs the cases named (every one when none is) as `case(*arguments)`, in
    order, and returns their names: each one alone can be a test of its own."""
    unknown = [name for name in names if name not in cases]
    if unknown:
        raise SystemExit("no case %s; the cases are %s" % (", ".join(unknown), ", ".join(cases)))
    chosen = list(names) or list(cases)
    for name in chosen:
        cases[name](*arguments)
    return chosen


def named(driver, name):
    """The element whose data-name is `name`, or None."""
    found = driver.find_elements(By.CSS_SELECTOR, '[data-name="%s"]' % name)
    return found[0] if found else None


def text_of(driver, name):
    """The shown text of the element named `name` (its data-name), read in one
    step, since the page may replace it between finding and reading; None when
    there is none."""
    return driver.execute_script(
        'const e = document.querySelector(\'[data-name="\' + arguments[0] + \'"]\');'
        ' return e ? e.innerText.trim() : null;', name)


def save_screenshot(driver, path):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    assert driver.save_screenshot(path), "no screenshot at " + path
