#!/usr/bin/env python3
"""The ampora program on a simulated machine, as a page test's fixture: under
the given state root it registers Telmora's classes (the consent dialog saves
through them), starts the system service's simulator, then ampora, prints the
pages' address on a line of its own, and on a line from standard input stops
both and prints "exit <code>" for ampora.

Usage: ampora_fixture.py <state root> <ampora> <service simulator> <Telmora library>
                         [--theme light|dark] [--contrast <scheme>] [--desktop-component <program>]
                         [--withhold-capability]
  --theme                AMPORA_THEME for ampora
  --contrast             AMPORA_CONTRAST: high contrast on with this scheme
  --desktop-component    the package's manifest names this full-trust program
  --withhold-capability  ampora runs without the package's custom capability"""

import argparse
import ctypes
import json
import os
import signal
import subprocess
import sys
import threading


PR_SET_PDEATHSIG = 1
PACKAGE_FAMILY = "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd"
# The classes make run registers for Telmora's library.
TELMORA_CLASSES = ("Telmora.AnalyticsConsentN", "Telmora.AnalyticsDataClassN", "Telmora.AnalyticsDocumentsN",
                   "Telmora.AnalyticsServiceNativeErrorsExN", "Telmora.AnalyticsSessionN",
                   "Telmora.AnalyticsHelperNativeN", "Telmora.PermissionsRequiredN",
                   "Telmora.ProcessingPermissionsN", "Telmora.StorageRequirementsN")


def end_with_parent():
    # The programs end with this fixture, however it ends (a failed test kills it).
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start(command, environment, ready):
    process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               text=True, preexec_fn=end_with_parent)
    for _ in range(100):
        line = process.stdout.readline()
        if not line:
            break
        if ready in line:
            # What the process prints afterwards is read and dropped, so it never blocks on a full pipe.
            threading.Thread(target=process.stdout.read, daemon=True).start()
            return process, line
    process.kill()
    raise SystemExit("%s did not say %r" % (command[0], ready))


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w") as f:
        json.dump(value, f, indent=1)
    os.replace(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser()
    for name in ("root", "ampora", "service", "telmora"):
        parser.add_argument(name)
    parser.add_argument("--theme", choices=("light", "dark"))
    parser.add_argument("--contrast")
    parser.add_argument("--desktop-component")
    parser.add_argument("--withhold-capability", action="store_true")
    arguments = parser.parse_args()
    root = arguments.root
    write_json(os.path.join(root, "winrt", "activation.json"),
               {name: os.path.realpath(arguments.telmora) for name in TELMORA_CLASSES})
    if arguments.desktop_component:
        write_json(os.path.join(root, "winrt", "packages", PACKAGE_FAMILY, "AppxManifest.json"),
                   {"fullTrustProcess": {"executable": os.path.realpath(arguments.desktop_component),
                                         "arguments": []}})
    environment = dict(os.environ, NORVIK_PLATFORM_ROOT=root)
    if arguments.theme:
        environment["AMPORA_THEME"] = arguments.theme
    if arguments.contrast:
        environment["AMPORA_CONTRAST"] = arguments.contrast
    if arguments.withhold_capability:
        environment["NORVIK_CUSTOM_CAPABILITY"] = "withheld"
    ampora, service = arguments.ampora, arguments.service
    simulator, _ = start([service], environment, "ready")
    application, line = start([ampora], environment, "pages at")
    print(line.split("pages at", 1)[1].strip(), flush=True)
    sys.stdin.readline()
    application.send_signal(signal.SIGTERM)
    code = application.wait(timeout=20)
    simulator.send_signal(signal.SIGTERM)
    simulator.wait(timeout=20)
    print("exit %d" % code, flush=True)


if __name__ == "__main__":
    main()
