#!/usr/bin/env python3
"""The ampora program on a simulated machine, as a page test's fixture: under
the given state root it starts the system service's simulator, then ampora
(with AMPORA_THEME when given), prints the pages' address on a line of its
own, and on a line from standard input stops both and prints "exit <code>"
for ampora.

Usage: ampora_fixture.py <state root> <ampora> <service simulator> [light|dark]"""

import ctypes
import os
import signal
import subprocess
import sys
import threading


PR_SET_PDEATHSIG = 1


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


def main():
    root, ampora, service = sys.argv[1:4]
    environment = dict(os.environ, NORVIK_PLATFORM_ROOT=root)
    if len(sys.argv) > 4:
        environment["AMPORA_THEME"] = sys.argv[4]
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
