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

from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

SOURCE = sys.argv[2] if len(sys.argv) > 2 else os.getcwd()
sys.path.insert(0, os.path.join(SOURCE, "Vistrel/core/shell/tests"))
from page_browser import browser, click, wait_until  # noqa: E402

SETTLE_SECONDS = 10
IDLE_SECONDS = 60
WALKS = 5
WALK_SETTLE_SECONDS = 2
# Goals: CPU in an idle minute for every process; resident growth from the
# first walk to the fifth.
IDLE_CPU_GOAL_MS = 100
GROWTH_GOAL_MB = {"vistrel": 16, "ampora": 8}
TICKS = os.sysconf("SC_CLK_TCK")
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")


class System:
    """scripts/run on a fresh root, in a session of its own; stopped as Ctrl-C stops it."""

    def __init__(self, build):
        self.build = os.path.realpath(build)
        self.root = tempfile.TemporaryDirectory(prefix="norvik-figures-")
        self.log = open(os.path.join(self.root.name, "run.out"), "w+")
        # With the product line's adapter, without which Vistrel offers no screen layouts.
        self.env = dict(os.environ, NORVIK_PLATFORM_ROOT=self.root.name, NORVIK_MACHINE_PRODUCT_ADAPTER="on")
        self.process = subprocess.Popen([os.path.join(SOURCE, "scripts/run"), self.build], cwd=SOURCE,
                                        env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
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

    def desktop(self, *words):
        """scripts/desktop's answer."""
        done = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts/desktop")] + [str(w) for w in words],
                              env=self.env, capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise SystemExit("scripts/desktop %s: %s%s" % (" ".join(map(str, words)), done.stdout, done.stderr))
        return done.stdout

    def click_desktop(self):
        """A click on monitor 1's desktop, below the other applications' windows."""
        with open(os.path.join(self.root.name, "desktop", "monitor1.png"), "rb") as f:
            header = f.read(24)
        width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
        self.desktop("click", width * 5 // 6, height * 3 // 4)

    def processes(self):
        """{pid: name} of every process serving this root."""
        marker = ("NORVIK_PLATFORM_ROOT=" + self.root.name).encode()
        found = {}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if marker not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    program = f.read().split(b"\0")[0].decode(errors="replace")
            except OSError:
                continue
            # The programs the build made; not the script that started them.
            if os.path.realpath(program).startswith(self.build + os.sep):
                found[int(pid)] = os.path.basename(program)
        return found

    def stop(self):
        """Ctrl-C to the script, which stops what it started in order; what is
        left of it after a minute is killed."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGINT)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        for pid in self.processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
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


def monitor_page(driver, system):
    for fraction in (0.25, 0.75):
        set_range(driver, "input[type=range]", fraction)
        settle(driver)


def displays_page(driver, system):
    click(driver, by_css('[data-name="identify"]'), "Identify")
    settle(driver)
    choose_each(driver, '[data-name="display"]')


def partition_page(driver, system):
    """Two layouts, the layout shown on the screens and clicked away, a
    template's editor opened and left with Esc."""
    wait_until(driver, lambda d: d.execute_script("return document.body.dataset.loaded === '1';"), "the layouts")
    for selector in ('.layout[data-layout="3"]', '.layout[data-layout="4"]', '[data-name="identify"]'):
        click(driver, by_css(selector), selector)
        settle(driver)
    system.click_desktop()
    click(driver, by_css('button[data-edit="1"]'), "a template's Edit")
    settle(driver)
    # Leaving the editor asks whether to drop the changes; its default answer does.
    system.desktop("key", "Esc")


def appsync_page(driver, system):
    if not driver.execute_script("return document.querySelector('[data-name=\"enabled\"]').checked;"):
        click(driver, by_css('[data-name="enabled"]'), "the presets switch")
        settle(driver)
    click(driver, by_css('[data-name="refresh"]'), "Refresh")
    wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, '[data-name="apps"] li'), "the applications listed")
    settle(driver)


def settings_page(driver, system):
    for fraction in (0.2, 0.9):
        set_range(driver, '[data-name="transparency"]', fraction)
        settle(driver)


def display_info_page(driver, system):
    choose_each(driver, '[data-name="display"]')


def tray_menu(driver):
    """The tray menu opened with a right click on the icon (which the page may
    redraw meanwhile); the texts of its items."""
    def opened(d):
        try:
            ActionChains(d).context_click(d.find_element(By.CSS_SELECTOR, "#bar .icon")).perform()
        except StaleElementReferenceException:
            return False
        return d.find_element(By.ID, "menu").is_displayed()
    wait_until(driver, opened, "the tray menu")
    return driver.execute_script("return [...document.querySelectorAll('#menu div.item')].map(e => e.innerText.trim());")


def choose(driver, selector, what):
    click(driver, by_css(selector), what + " in the tray menu")


def choose_text(driver, text):
    row = lambda d: d.execute_script("return [...document.querySelectorAll('#menu div.item')]"
                                     ".find(e => e.innerText.trim() === arguments[0]) || null;", text)
    click(driver, row, text + " in the tray menu")


# Display 1's first layout command; a layout's command adds its type.
FIRST_LAYOUT_COMMAND = 13343
THREE_COLUMNS = 3


def start_page(driver, system):
    """The tray menu: screen layouts on (once), display 1 in three columns,
    the layout shown and clicked away, then About, which takes the start
    page's place."""
    wait_until(driver, lambda d: d.find_elements(By.CSS_SELECTOR, "#bar .icon"), "the tray icon")
    if "Enable Screen Layouts" in tray_menu(driver):
        choose_text(driver, "Enable Screen Layouts")
    if "Identify Layout" in tray_menu(driver):
        choose(driver, '#menu div.item[data-id="%d"]' % (FIRST_LAYOUT_COMMAND + THREE_COLUMNS), "three columns")
        tray_menu(driver)
        choose_text(driver, "Identify Layout")
        system.click_desktop()
        tray_menu(driver)
    choose_text(driver, "About")
    wait_until(driver, lambda d: "index_splash.html" in d.current_url, "the About page")


VISTREL_PAGES = (("", start_page), ("monitor.html", monitor_page), ("displays.html", displays_page),
                 ("partition.html", partition_page), ("appsync.html", appsync_page),
                 ("settings.html", settings_page), ("display_info.html", display_info_page))


def walk_vistrel(driver, system):
    """Each page in a tab of its own, closed before the next opens: a closed
    tab takes its event stream and the pages it cached with it."""
    start = system.address("vistrel")
    home = driver.current_window_handle
    for page, act in VISTREL_PAGES:
        driver.switch_to.new_window("tab")
        driver.get(page_address(start, page) if page else start)
        if page:
            ready(driver)
        act(driver, system)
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


def table(names, pids, start, idle, after, ampora_open):
    """The figures, each beside its goal, and how many goals were met."""
    rows = [("process", "idle CPU ms/min", "resident at start", "after the first walk", "after the fifth",
             "fifth - first")]
    met, goals = 0, 0

    def cpu_cell(ms):
        nonlocal met, goals
        if ms is None:
            return "-"
        goals += 1
        met += ms < IDLE_CPU_GOAL_MS
        return "%d (goal < %d)" % (ms, IDLE_CPU_GOAL_MS)

    for pid in pids:
        name = names[pid]
        walk = "ampora" if name == "ampora" else "vistrel"
        first = after.get((walk, 1), {}).get(pid)
        fifth = after.get((walk, WALKS), {}).get(pid)
        growth = "-"
        if first and fifth:
            grown = (fifth[1] - first[1]) / 1e6
            growth = "%+.1f MB" % grown
            if name in GROWTH_GOAL_MB:
                goals += 1
                met += grown < GROWTH_GOAL_MB[name]
                growth += " (goal < %d)" % GROWTH_GOAL_MB[name]
        rows.append((name, cpu_cell(idle[pid]), megabytes(start[pid] and start[pid][1]), megabytes(first and first[1]),
                     megabytes(fifth and fifth[1]), growth))
    if ampora_open is not None:
        rows.append(("ampora, its page open", cpu_cell(ampora_open), "", "", "", ""))
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    lines = ["  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip() for row in rows]
    return lines, met, goals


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
        walks = [("vistrel", lambda: walk_vistrel(driver, system))]
        if ampora is not None:
            walks.append(("ampora", lambda: walk_ampora(driver, system.address("ampora"))))
        for program, walk in walks:
            for number in range(1, WALKS + 1):
                walk()
                if number in (1, WALKS):
                    # The last page's dialog ends once its stream's end reached the program.
                    time.sleep(WALK_SETTLE_SECONDS)
                    after[(program, number)] = samples(pids)
    finally:
        if driver:
            try:
                driver.quit()
            except WebDriverException:
                pass
        system.stop()
        profile.cleanup()

    lines, met, goals = table(names, pids, start, idle, after, ampora_open)
    print("What make run's system costs (after the first and the fifth walk: Vistrel's pages for every process")
    print("but Ampora, whose figures follow its own pages):")
    for line in lines:
        print("  " + line)
    print("Goals met: %d of %d" % (met, goals))


if __name__ == "__main__":
    main()
