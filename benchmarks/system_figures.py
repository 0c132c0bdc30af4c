#!/usr/bin/python3
"""What the running system costs: everything `make run` starts, on a fresh
state root; after 10 s each process's CPU time and resident memory over an
idle minute, then a second idle minute with Ampora's page open in a browser
and nothing clicked; then Vistrel's pages walked five times in headless
Chromium (each page in a tab of its own, closed before the next opens) and
Ampora's pages opened five times, with each process's resident memory after
the first and the fifth. Printed as a table beside the goals.

Usage: system_figures.py <build tree> <source tree>"""

import os
import signal
import subprocess
import sys
import tempfile
import time
from urllib.parse import urlsplit, urlunsplit

from selenium.common.exceptions import (ElementClickInterceptedException, StaleElementReferenceException,
                                        WebDriverException)
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

SOURCE = sys.argv[2] if len(sys.argv) > 2 else os.getcwd()
sys.path.insert(0, os.path.join(SOURCE, "Vistrel/core/shell/tests"))
from page_browser import browser, wait_until  # noqa: E402

SETTLE_SECONDS = 10
IDLE_SECONDS = 60
WALKS = 5
# Goals: CPU in an idle minute for every process; resident growth from the
# first walk to the fifth.
IDLE_CPU_GOAL_MS = 100
GROWTH_GOAL_MB = {"vistrel": 16, "ampora": 8}
TICKS = os.sysconf("SC_CLK_TCK")
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")


class System:
    """scripts/run on a fresh root, in a session of its own; stopped as Ctrl-C stops it."""

    def __init__(self, build):
        self.root = tempfile.TemporaryDirectory(prefix="norvik-figures-")
        self.log = open(os.path.join(self.root.name, "run.out"), "w+")
        env = dict(os.environ, NORVIK_PLATFORM_ROOT=self.root.name)
        self.process = subprocess.Popen([os.path.join(SOURCE, "scripts/run"), os.path.abspath(build)], cwd=SOURCE,
                                        env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + 120
        while "Ctrl-C stops." not in self.output():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise SystemExit("make run's script did not start the system:\n" + self.output())
            time.sleep(0.2)

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def address(self, program):
        for line in self.output().splitlines():
            if line.startswith(program + ": pages at ") or line.startswith(program + " pages at "):
                return line.split("pages at ", 1)[1].strip()
        raise SystemExit("%s printed no address:\n%s" % (program, self.output()))

    def processes(self):
        """{pid: name} of every process serving this root."""
        marker = ("NORVIK_PLATFORM_ROOT=" + self.root.name).encode()
        found = {}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if marker not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/comm" % pid) as f:
                    name = f.read().strip()
            except OSError:
                continue
            if name not in ("run", "bash", "sleep", "python3", "cat", "grep", "sed"):
                found[int(pid)] = name
        return found

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGINT)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
        self.root.cleanup()


def sample(pid):
    """(CPU ms, resident bytes) of a process, or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        with open("/proc/%d/statm" % pid) as f:
            resident = int(f.read().split()[1]) * PAGE_SIZE
    except OSError:
        return None
    # utime and stime, the 14th and 15th fields of the whole line.
    return (int(fields[11]) + int(fields[12])) * 1000 // TICKS, resident


def samples(pids):
    return {pid: sample(pid) for pid in pids}


def idle_cpu(pids, seconds):
    """CPU ms per minute of each process over `seconds` of idle time."""
    before = samples(pids)
    time.sleep(seconds)
    after = samples(pids)
    return {pid: (after[pid][0] - before[pid][0]) * 60 // seconds if before[pid] and after[pid] else None
            for pid in pids}


def page_address(start, page):
    parts = urlsplit(start)
    return urlunsplit((parts.scheme, parts.netloc, "/" + page, parts.query, ""))


def click(driver, find, what):
    """Clicks what `find` gives once it is there and takes the click."""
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


def by_css(selector):
    return lambda d: (d.find_elements(By.CSS_SELECTOR, selector) or [None])[0]


def settle(driver):
    """The page's calls so far answered: one more round trip through the host."""
    driver.set_script_timeout(30)
    driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        " Promise.resolve(Vistrel.getJson('prod_version')).then(() => done(true), () => done(false));")


def ready(driver):
    wait_until(driver, lambda d: d.execute_script("return typeof Vistrel === 'object';"), "the page's script")
    driver.set_script_timeout(30)
    driver.execute_async_script("Vistrel.ready.then(() => arguments[arguments.length - 1](true));")


def set_range(driver, selector, fraction):
    """Moves every slider `selector` finds to `fraction` of its range, as a drag ends."""
    driver.execute_script(
        "for (const s of document.querySelectorAll(arguments[0])) {"
        " const min = Number(s.min || 0), max = Number(s.max || 100);"
        " s.value = String(Math.round(min + (max - min) * arguments[1]));"
        " s.dispatchEvent(new Event('input')); s.dispatchEvent(new Event('change')); }", selector, fraction)


def choose_each(driver, selector):
    """Picks each option of the select `selector` in turn, then the first again."""
    count = driver.execute_script("const s = document.querySelector(arguments[0]); return s ? s.options.length : 0;",
                                  selector)
    for index in list(range(count)) + ([0] if count else []):
        driver.execute_script("const s = document.querySelector(arguments[0]); s.selectedIndex = arguments[1];"
                              " s.dispatchEvent(new Event('change'));", selector, index)
        settle(driver)


def monitor_page(driver):
    for fraction in (0.25, 0.75):
        set_range(driver, "input[type=range]", fraction)
        settle(driver)


def displays_page(driver):
    click(driver, by_css('[data-name="identify"]'), "Identify")
    settle(driver)
    choose_each(driver, '[data-name="display"]')


def partition_page(driver):
    wait_until(driver, lambda d: d.execute_script("return document.body.dataset.loaded === '1';"), "the layouts")
    for selector in ('.layout[data-layout="3"]', '.layout[data-layout="4"]', '[data-name="identify"]'):
        click(driver, by_css(selector), selector)
        settle(driver)


def appsync_page(driver):
    enabled = by_css('[data-name="enabled"]')
    if not driver.execute_script("const e = document.querySelector('[data-name=\"enabled\"]'); return e.checked;"):
        click(driver, enabled, "the presets switch")
        settle(driver)
    click(driver, by_css('[data-name="refresh"]'), "Refresh")
    wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, '[data-name="apps"] li'), "the applications listed")
    settle(driver)


def settings_page(driver):
    for fraction in (0.2, 0.9):
        set_range(driver, '[data-name="transparency"]', fraction)
        settle(driver)


def display_info_page(driver):
    choose_each(driver, '[data-name="display"]')


VISTREL_PAGES = (("monitor.html", monitor_page), ("displays.html", displays_page),
                 ("partition.html", partition_page), ("appsync.html", appsync_page),
                 ("settings.html", settings_page), ("display_info.html", display_info_page))


def start_page(driver):
    """The tray menu opened, and About chosen from it."""
    wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")
    ActionChains(driver).context_click(driver.find_element(By.CSS_SELECTOR, "#bar .icon")).perform()
    wait_until(driver, lambda d: d.find_element(By.ID, "menu").is_displayed(), "the tray menu")
    about = lambda d: next((row for row in d.find_elements(By.CSS_SELECTOR, "#menu div.item")
                            if row.text.strip() == "About"), None)
    click(driver, about, "About in the tray menu")
    # About takes the start page's place.
    wait_until(driver, lambda d: "index_splash.html" in d.current_url, "the About page")


def walk_vistrel(driver, start):
    """The start page and each page in a tab of its own, closed before the
    next opens: a closed tab takes its event stream and the pages it cached
    with it."""
    home = driver.current_window_handle
    for page, act in (("", start_page),) + VISTREL_PAGES:
        driver.switch_to.new_window("tab")
        driver.get(page_address(start, page) if page else start)
        if page:
            ready(driver)
        act(driver)
        driver.close()
        driver.switch_to.window(home)


def named(driver, name):
    found = driver.find_elements(By.CSS_SELECTOR, '[data-name="%s"]' % name)
    return found[0] if found else None


def text_of(driver, name):
    return driver.execute_script(
        'const e = document.querySelector(\'[data-name="\' + arguments[0] + \'"]\');'
        ' return e ? e.innerText.trim() : null;', name)


def menu_entry(driver, header):
    return driver.execute_script(
        'return Array.from(document.querySelectorAll(\'[data-name="menuHeader"]\'))'
        '.find((e) => e.innerText.trim() === arguments[0]) || null;', header)


def overlay_shown(driver):
    found = driver.find_elements(By.ID, "overlay")
    return bool(found and found[0].is_displayed())


AMPORA_PAGES = (("Battery Charge Manager", "BatteryChargeManagerMainPageText"),
                ("System Controls", "SystemControlHeaderText"), ("Help", "txtHelpMenu"),
                ("Battery Status", "tb_BatteryStatus"))


def open_ampora(driver, address):
    driver.get(address)
    wait_until(driver, lambda d: named(d, "done_button") or text_of(d, "tb_BatteryStatus"), "Ampora's home page",
               timeout=60)
    if named(driver, "done_button"):
        # A first start's consent dialog: answered once.
        click(driver, lambda d: named(d, "support_No_rdoBtn"), "support_No_rdoBtn")
        wait_until(driver, lambda d: named(d, "done_button").is_enabled(), "Done enabled")
        click(driver, lambda d: named(d, "done_button"), "done_button")
        wait_until(driver, lambda d: not overlay_shown(d) and not named(d, "done_button"), "the consent closed")


def walk_ampora(driver, address):
    """Each of Ampora's pages opened from its menu, and About opened and closed."""
    open_ampora(driver, address)
    for header, element in AMPORA_PAGES:
        click(driver, lambda d: menu_entry(d, header), "the menu entry " + header)
        wait_until(driver, lambda d: text_of(d, element), header + "'s page")
    click(driver, lambda d: menu_entry(d, "About"), "About")
    wait_until(driver, lambda d: overlay_shown(d) and named(d, "btnClose"), "the About dialog")
    click(driver, lambda d: named(d, "btnClose"), "btnClose")
    wait_until(driver, lambda d: not overlay_shown(d), "the About dialog closed")
    driver.get("about:blank")


def megabytes(value):
    return "-" if value is None else "%.1f MB" % (value / 1e6)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    system = System(build)
    profile = tempfile.TemporaryDirectory(prefix="norvik-figures-profile-")
    driver = None
    try:
        time.sleep(SETTLE_SECONDS)
        names = system.processes()
        pids = sorted(names, key=lambda pid: names[pid])
        start = samples(pids)
        idle = idle_cpu(pids, IDLE_SECONDS)

        driver = browser(profile.name, 1400, 900)
        ampora = next((pid for pid in pids if names[pid] == "ampora"), None)
        ampora_open = None
        if ampora is not None:
            open_ampora(driver, system.address("ampora"))
            ampora_open = idle_cpu([ampora], IDLE_SECONDS)[ampora]
            driver.get("about:blank")

        after = {}
        start_page = system.address("vistrel")
        for walk in range(1, WALKS + 1):
            walk_vistrel(driver, start_page)
            if walk in (1, WALKS):
                after[("vistrel", walk)] = samples(pids)
        if ampora is not None:
            for walk in range(1, WALKS + 1):
                walk_ampora(driver, system.address("ampora"))
                if walk in (1, WALKS):
                    after[("ampora", walk)] = samples(pids)
    finally:
        if driver:
            try:
                driver.quit()
            except WebDriverException:
                pass
        system.stop()
        profile.cleanup()

    rows = [("process", "idle CPU ms/min (goal < %d)" % IDLE_CPU_GOAL_MS, "resident at start",
             "after first walk", "after fifth walk", "growth (goal)")]
    for pid in pids:
        name = names[pid]
        walk = "ampora" if name == "ampora" else "vistrel"
        first, fifth = after[(walk, 1)].get(pid), after[(walk, WALKS)].get(pid)
        growth = "-"
        if first and fifth:
            growth = "%+.1f MB" % ((fifth[1] - first[1]) / 1e6)
            if name in GROWTH_GOAL_MB:
                growth += " (< %d MB)" % GROWTH_GOAL_MB[name]
        cpu = "-" if idle[pid] is None else str(idle[pid])
        rows.append((name, cpu, megabytes(start[pid] and start[pid][1]), megabytes(first and first[1]),
                     megabytes(fifth and fifth[1]), growth))
    if ampora_open is not None:
        rows.append(("ampora, page open", str(ampora_open), "", "", "", ""))
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    print("System figures under make run (Vistrel's walks for every process but Ampora, which opens its own pages):")
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
