#!/usr/bin/env python3
"""Checks that the build holds the layers; cmake/NorvikLayers.cmake runs it at configure time.

Usage: check_layers.py <source root> <target list written by norvik_check_layers>

Each target is of one kind:
  test       made by norvik_add_tests, a *_testing library, the test support, or built only from tests/ files
  simulator  defined under Simulators/
  tool       defined under benchmarks/ or fuzz/
  system     everything else: Platform/, the system's components and programs

Rules:
  0. Every link item names a target (a missing dependency fails here, not at link time).
  1. No system target links a simulator library, directly or through others.
  2. No system or simulator target links a test-only library (test doubles, the test fixture).
  3. A file that includes "A/B.h" belongs to a target that is, links or loads the target owning A/B.h;
     headers under Simulators/ are included only by tests, simulators and tools.
  4. Reference libraries (LittleCMS) are linked only by tests and tools: they check and measure
     the system's own code, which never depends on them.
A header is owned by the target that compiles the source of its name beside it, else by the
targets with sources in its folder, else by the targets defined in the nearest folder above it.  Exit code 1 and one line per fault when a rule is broken.
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
HEADER_SUFFIXES = (".h", ".hpp")
REFERENCE_LIBRARIES = {"PkgConfig::LCMS2": "LittleCMS"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


class Target:
    def __init__(self, name):
        self.name = name
        self.type = ""
        self.dir = ""
        self.test = False
        self.sources = []
        self.links = []
        self.loads = []  # built first and loaded at run time, never linked
        self.unknown = []  # link items that name no target
        self.kind = "system"


def read_targets(list_file):
    targets = {}
    current = None
    with open(list_file, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            if key == "target":
                current = targets.setdefault(value, Target(value))
            elif key == "type":
                current.type = value
            elif key == "dir":
                current.dir = os.path.normpath(value)
            elif key == "test":
                current.test = value.upper() in ("1", "ON", "TRUE", "YES")
            elif key == "src":
                current.sources.append(os.path.normpath(value))
            elif key == "link" and value not in current.links:
                current.links.append(value)
            elif key == "load":
                current.loads.append(value)
            elif key == "unknown" and value not in current.unknown:
                current.unknown.append(value)
    return targets


def under(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def in_tests_folder(path, root):
    return "tests" in os.path.relpath(path, root).split(os.sep)


def classify(target, root):
    rel = os.path.relpath(target.dir, root)
    top = rel.split(os.sep)[0]
    code = [s for s in target.sources if s.endswith(SOURCE_SUFFIXES)]
    if (target.test or target.name.endswith("_testing") or rel == os.path.join("Platform", "testsupport")
            or (code and all(in_tests_folder(s, root) for s in code))):
        return "test"
    if top == "Simulators":
        return "simulator"
    if top in ("benchmarks", "fuzz"):
        return "tool"
    return "system"


def closure(name, targets, cache):
    """Every project target that `name` links, with the chain that reaches each."""
    if name in cache:
        return cache[name]
    reached = {}
    stack = [(link, [name, link]) for link in targets[name].links if link in targets]
    while stack:
        link, chain = stack.pop()
        if link in reached:
            continue
        reached[link] = chain
        stack.extend((next_link, chain + [next_link]) for next_link in targets[link].links
                     if next_link in targets and next_link not in reached)
    cache[name] = reached
    return reached


def header_owners(targets, root):
    by_stem = defaultdict(set)
    by_source_dir = defaultdict(set)
    by_target_dir = defaultdict(set)
    for t in targets.values():
        by_target_dir[t.dir].add(t.name)
        for s in t.sources:
            by_stem[os.path.splitext(s)[0]].add(t.name)
            by_source_dir[os.path.dirname(s)].add(t.name)

    def owners(header):
        folder = os.path.dirname(header)
        if os.path.splitext(header)[0] in by_stem:
            return by_stem[os.path.splitext(header)[0]]
        if folder in by_source_dir:
            return by_source_dir[folder]
        # Header-only folders belong to the nearest folder that defines targets;
        # there a library owns it rather than its test program.
        while under(folder, root):
            found = by_target_dir.get(folder)
            if found:
                if not in_tests_folder(header, root):
                    libraries = {n for n in found if targets[n].kind != "test" and "LIBRARY" in targets[n].type}
                    found = libraries or found
                return found
            if folder == root:
                break
            folder = os.path.dirname(folder)
        return set()

    return owners


def included_headers(path, root):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return
    for match in INCLUDE.finditer(text):
        name = match.group(1)
        for base in (os.path.dirname(path), root):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                yield name, candidate
                break


def main():
    root = os.path.normpath(sys.argv[1])
    targets = read_targets(sys.argv[2])
    for t in targets.values():
        t.kind = classify(t, root)
    cache = {}
    faults = []

    def rel(path):
        return os.path.relpath(path, root)

    for t in sorted(targets.values(), key=lambda t: t.name):
        for link in t.unknown:
            faults.append(f"{t.name} links {link}, which is no target: a misspelt or missing dependency")
        reached = closure(t.name, targets, cache)
        for link, chain in sorted(reached.items()):
            kind = targets[link].kind
            if len(chain) > 2 and targets[chain[1]].kind == t.kind:
                continue  # reported for the target that links it
            if t.kind == "system" and kind == "simulator":
                faults.append(f"{t.name} links the simulator {link} ({' -> '.join(chain)}); system code reaches "
                              "a simulator only through an interface of Platform/ that the simulator implements")
            if t.kind in ("system", "simulator") and kind == "test":
                faults.append(f"{t.name} links the test-only library {link} ({' -> '.join(chain)}); "
                              "only tests link test doubles")

        if t.kind in ("system", "simulator"):
            for link in t.links:
                if link in REFERENCE_LIBRARIES:
                    faults.append(f"{t.name} links {REFERENCE_LIBRARIES[link]} ({link}); it is a reference "
                                  "that only tests and benchmarks link")

    owners = header_owners(targets, root)
    files = defaultdict(set)  # file -> targets it is compiled for
    for t in targets.values():
        for s in t.sources:
            if s.endswith(SOURCE_SUFFIXES):
                files[s].add(t.name)
    dirs = {os.path.dirname(s) for s in files}
    for folder in dirs:
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for entry in names:
            path = os.path.join(folder, entry)
            if entry.endswith(HEADER_SUFFIXES) and os.path.isfile(path):
                files[path] |= owners(path)

    for path in sorted(files):
        users = files[path]
        if not users:
            continue
        for name, header in included_headers(path, root):
            header_owner = owners(header)
            if not header_owner or users & header_owner:
                continue
            simulator_header = under(header, os.path.join(root, "Simulators"))
            # The file passes when any target it is built for may include the header.
            allowed = [u for u in users
                       if (not simulator_header or targets[u].kind != "system")
                       and header_owner & (set(closure(u, targets, cache)) | set(targets[u].loads))]
            if allowed:
                continue
            user_list = ", ".join(sorted(users))
            owner_list = " or ".join(sorted(header_owner))
            if simulator_header and any(targets[u].kind == "system" for u in users):
                faults.append(f"{rel(path)} includes \"{name}\": system code ({user_list}) includes no header of "
                              "Simulators/; only tests, simulators and tools do")
            else:
                faults.append(f"{rel(path)} includes \"{name}\" of {owner_list}, which {user_list} does not link")

    if faults:
        for fault in faults:
            print(fault)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
