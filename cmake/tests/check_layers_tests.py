#!/usr/bin/env python3
"""The layer check on small trees: each case lays out files and targets and names the faults it expects."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layers.py")

# name: (dir, sources, links, test), a link "load:X" being a library loaded at run time and
# "unknown:X" a link item that names no target; files: path -> text.
BASE_TARGETS = {
    "platform_core": ("Platform/core", ["Clock.cpp"], [], False),
    "platform_files": ("Platform/files", ["FileSystem.cpp"], ["platform_core"], False),
    "sim_machine": ("Simulators/machine", ["Builders.cpp"], ["platform_files"], False),
    "platform_core_tests": ("Platform/core", ["tests/ClockTests.cpp"], ["platform_core", "sim_machine"], True),
}
BASE_FILES = {
    "Platform/core/Clock.h": "",
    "Platform/core/Clock.cpp": '#include "Platform/core/Clock.h"\n',
    "Platform/core/detail/Ticks.h": "",  # a folder of headers only
    "Platform/files/FileSystem.h": '#include "Platform/core/Clock.h"\n',
    "Platform/files/FileSystem.cpp": '#include "FileSystem.h"\n#include "Platform/core/detail/Ticks.h"\n',
    "Simulators/machine/Builders.h": "",
    "Simulators/machine/Builders.cpp": '#include "Simulators/machine/Builders.h"\n#include <vector>\n',
    "Platform/core/tests/ClockTests.cpp": '#include "Simulators/machine/Builders.h"\n#include "Platform/core/Clock.h"\n',
}

CASES = [
    ("the base tree holds", {}, {}, []),
    ("a platform library links a simulator",
     {"platform_display": ("Platform/display", ["Dxgi.cpp"], ["sim_machine"], False),
      "tarnel": ("Tarnel", ["main.cpp"], ["platform_display"], False)},
     {"Platform/display/Dxgi.cpp": ""},
     ["platform_display links the simulator sim_machine (platform_display -> sim_machine)"]),
    ("a program links a test double",
     {"platform_rpc_testing": ("Platform/rpc", ["Scripted.cpp"], ["platform_core"], False),
      "tabrix": ("Tabrix", ["Dll.cpp"], ["platform_rpc_testing"], False)},
     {"Platform/rpc/Scripted.cpp": "", "Tabrix/Dll.cpp": ""},
     ["tabrix links the test-only library platform_rpc_testing"]),
    ("a simulator links a test double",
     {"platform_rpc_testing": ("Platform/rpc", ["Scripted.cpp"], ["platform_core"], False),
      "sim_service": ("Simulators/service", ["Core.cpp"], ["platform_rpc_testing"], False)},
     {"Platform/rpc/Scripted.cpp": "", "Simulators/service/Core.cpp": ""},
     ["sim_service links the test-only library platform_rpc_testing"]),
    ("a dependency that is no target",
     {"platform_com": ("Platform/com", ["Bstr.cpp"], ["unknown:platform_cor"], False)},
     {"Platform/com/Bstr.cpp": ""},
     ["platform_com links platform_cor, which is no target"]),
    ("a header included without a link edge",
     {}, {"Platform/core/Clock.cpp": '#include "Platform/files/FileSystem.h"\n'},
     ['Platform/core/Clock.cpp includes "Platform/files/FileSystem.h" of platform_files, '
      "which platform_core does not link"]),
    ("a header of the library includes what the library does not link",
     {}, {"Platform/core/Clock.h": '#include "Platform/files/FileSystem.h"\n'},
     ['Platform/core/Clock.h includes "Platform/files/FileSystem.h"']),
    ("system code includes a simulator header",
     {}, {"Platform/files/FileSystem.cpp": '#include "Simulators/machine/Builders.h"\n'},
     ['Platform/files/FileSystem.cpp includes "Simulators/machine/Builders.h": system code (platform_files)']),
    ("a test double's header is its own library's, though it sits beside the library it doubles",
     {"platform_rpc": ("Platform/rpc", ["Orvanel.cpp"], ["platform_core"], False),
      "platform_rpc_testing": ("Platform/rpc", ["Scripted.cpp"], ["platform_rpc"], False),
      "platform_rpc_tests": ("Platform/rpc", ["tests/OrvanelTests.cpp"], ["platform_rpc"], True)},
     {"Platform/rpc/Orvanel.h": "", "Platform/rpc/Orvanel.cpp": "", "Platform/rpc/Scripted.h": "",
      "Platform/rpc/Scripted.cpp": "",
      "Platform/rpc/tests/OrvanelTests.cpp": '#include "Platform/rpc/Orvanel.h"\n#include "Platform/rpc/Scripted.h"\n'},
     ['includes "Platform/rpc/Scripted.h" of platform_rpc_testing, which platform_rpc_tests does not link']),
    ("a host includes the interface of a library it loads at run time",
     {"platform_winrt_test_component": ("Platform/winrt", ["tests/Widget.cpp"], ["platform_core"], False),
      "platform_winrt_tests": ("Platform/winrt", ["tests/LoadTests.cpp"], ["platform_core", "load:platform_winrt_test_component"], True)},
     {"Platform/winrt/tests/Widget.h": "", "Platform/winrt/tests/Widget.cpp": '#include "Widget.h"\n',
      "Platform/winrt/tests/LoadTests.cpp": '#include "Platform/winrt/tests/Widget.h"\n'},
     []),
    ("a system library links LittleCMS",
     {"vistrel_color": ("Vistrel/color", ["Lut.cpp"], ["platform_core", "link:PkgConfig::LCMS2"], False)},
     {"Vistrel/color/Lut.cpp": ""},
     ["vistrel_color links LittleCMS (PkgConfig::LCMS2)"]),
    ("a simulator links LittleCMS",
     {"sim_colour": ("Simulators/colour", ["Show.cpp"], ["platform_core", "link:PkgConfig::LCMS2"], False)},
     {"Simulators/colour/Show.cpp": ""},
     ["sim_colour links LittleCMS"]),
    ("tests and benchmarks link LittleCMS",
     {"colour_tests": ("Vistrel/color", ["tests/LutTests.cpp"], ["platform_core", "link:PkgConfig::LCMS2"], True),
      "colour_lut_bench": ("benchmarks", ["LutBench.cpp"], ["platform_core", "link:PkgConfig::LCMS2"], False)},
     {"Vistrel/color/tests/LutTests.cpp": "", "benchmarks/LutBench.cpp": ""},
     []),
    ("a test includes the test header of another test program",
     {"platform_files_tests": ("Platform/files", ["tests/FileTests.cpp"], ["platform_files"], True)},
     {"Platform/core/tests/ChildProcess.h": "",
      "Platform/files/tests/FileTests.cpp": '#include "Platform/core/tests/ChildProcess.h"\n'},
     ['includes "Platform/core/tests/ChildProcess.h" of platform_core_tests']),
]


def write_tree(root, targets, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    lines = []
    for name, (folder, sources, links, test) in targets.items():
        lines += [f"target {name}", "type EXECUTABLE" if test else "type STATIC_LIBRARY",
                  f"dir {os.path.join(root, folder)}", f"test {'ON' if test else 'test-NOTFOUND'}"]
        lines += [f"src {os.path.join(root, folder, s)}" for s in sources]
        lines += [f"{link.partition(':')[0]} {link.partition(':')[2]}" if ":" in link else f"link {link}"
                  for link in links]
    list_file = os.path.join(root, "targets.txt")
    with open(list_file, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return list_file


class LayerCheckTest(unittest.TestCase):
    def test_cases(self):
        for name, extra_targets, extra_files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                list_file = write_tree(root, {**BASE_TARGETS, **extra_targets}, {**BASE_FILES, **extra_files})
                run = subprocess.run([sys.executable, CHECK, root, list_file], capture_output=True, text=True)
                faults = [line for line in run.stdout.splitlines() if line]
                self.assertEqual(run.returncode, 1 if expected else 0, run.stdout + run.stderr)
                self.assertEqual(len(faults), len(expected), run.stdout)
                for fault, wanted in zip(sorted(faults), sorted(expected)):
                    self.assertIn(wanted, fault)


if __name__ == "__main__":
    unittest.main()
