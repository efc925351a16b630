"""The Windows program file as the loader sees it: format, subsystem, imports, resources."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_resources import read_program_resources  # noqa: E402
from res_entries import read_res_entries  # noqa: E402

PROGRAM = os.environ["QUORVANELL_WINDOWS_PROGRAM"]
OBJDUMP = os.environ["QUORVANELL_OBJDUMP"]
RESOURCES = os.environ["QUORVANELL_WINDOWS_RESOURCES"]

# What every 64-bit Windows has; anything else would have to ship beside the program.
SYSTEM_LIBRARIES = {"advapi32.dll", "bcrypt.dll", "comctl32.dll", "kernel32.dll", "msvcrt.dll",
                    "ole32.dll", "shell32.dll", "user32.dll", "gdi32.dll"}


def private_headers():
    return subprocess.run([OBJDUMP, "-p", PROGRAM], check=True, capture_output=True, text=True).stdout


def imports_by_library(headers):
    """{library (lower case): [imported names]} from objdump's import tables."""
    imports = {}
    library = None
    for line in headers.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            library = named.group(1).lower()
            imports[library] = []
        elif library and re.match(r"\s*[0-9a-f]+\s+[0-9]+\s+\S+$", line):
            imports[library].append(line.split()[-1])
        elif not line.strip():
            library = None
    return imports


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.headers = private_headers()
        cls.imports = imports_by_library(cls.headers)

    def test_is_a_64_bit_windows_gui_program(self):
        self.assertIn("file format pei-x86-64", self.headers)
        self.assertRegex(self.headers, r"Magic\s+020b\s+\(PE32\+\)")
        self.assertRegex(self.headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_imports_task_dialog_indirect_by_name_from_the_common_controls(self):
        self.assertIn("comctl32.dll", self.imports)
        self.assertIn("TaskDialogIndirect", self.imports["comctl32.dll"])

    def test_needs_no_library_beyond_the_system_ones(self):
        self.assertLessEqual(set(self.imports), SYSTEM_LIBRARIES,
                             "the C++ runtime, libgcc and winpthread are linked in")

    def test_carries_exactly_the_compiled_resources(self):
        carried = read_program_resources(OBJDUMP, PROGRAM)
        with open(RESOURCES, "rb") as file:
            compiled = read_res_entries(file.read())
        self.assertEqual(sorted(carried), sorted(compiled))
        for key, data in compiled.items():
            self.assertEqual(carried[key], data, f"resource {key}")
        self.assertIn((14, 32512, 1033), carried)
        self.assertIn((24, 1, 1033), carried)


if __name__ == "__main__":
    unittest.main()
