"""The resources a Windows program file carries, read with objdump: its dump of the resource
directory gives every entry's type, name, language, address and size; the section table says
where that address lies in the file. Run as a program, writes them out as a 32-bit .res file:

    program_resources.py OBJDUMP PROGRAM OUTPUT.res
"""

import re
import struct
import subprocess
import sys


def _section(objdump, program, name):
    """(address relative to the image base, file offset) of a section."""
    headers = subprocess.run([objdump, "-h", "-p", program], check=True, capture_output=True, text=True).stdout
    image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
    for line in headers.splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[1] == name:
            return int(fields[3], 16) - image_base, int(fields[5], 16)
    raise RuntimeError(f"{program} has no {name} section")


def read_program_resources(objdump, program):
    """{(type, name, language): data} for every resource with a numeric type and name."""
    dump = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout
    tree = dump.split("The .rsrc Resource Directory section:", 1)
    if len(tree) != 2:
        return {}
    section_address, section_offset = _section(objdump, program, ".rsrc")
    with open(program, "rb") as file:
        image = file.read()
    resources = {}
    path = []  # type, name, language of the entry being read, by depth
    for line in tree[1].splitlines():
        entry = re.match(r"[0-9a-f]+( +)Entry: ID: 0x([0-9a-f]+)", line)
        leaf = re.match(r"[0-9a-f]+ +Leaf: Addr: 0x([0-9a-f]+), Size: 0x([0-9a-f]+)", line)
        if entry:
            depth = (len(entry.group(1)) - 3) // 2  # objdump indents each level by two more
            path = path[:depth] + [int(entry.group(2), 16)]
        elif leaf:
            start = int(leaf.group(1), 16) - section_address + section_offset
            resources[tuple(path)] = image[start:start + int(leaf.group(2), 16)]
        elif line.strip() and not re.match(r"[0-9a-f]+ +(Type|Name|Language) Table", line):
            break  # the next part of the dump
    return resources


def res_file(resources):
    """A 32-bit .res file of the resources, in the order of their keys."""
    def entry(kind, name, language, data):
        header = struct.pack("<HHHH", 0xFFFF, kind, 0xFFFF, name)
        header += struct.pack("<IHHII", 0, 0x1030, language, 0, 0)
        block = struct.pack("<II", len(data), 8 + len(header)) + header + data
        return block + b"\0" * (-len(block) % 4)
    return entry(0, 0, 0, b"") + b"".join(entry(*key, data) for key, data in sorted(resources.items()))


if __name__ == "__main__":
    objdump, program, output = sys.argv[1:]
    found = read_program_resources(objdump, program)
    if not found:
        sys.exit(f"{program} carries no resources")
    with open(output, "wb") as out:
        out.write(res_file(found))
