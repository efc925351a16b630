#!/usr/bin/env python3
"""Writes tenon/src/core/code_point_tables.cpp from Unicode's own data files.

    python3 tenon/tools/make_code_point_tables.py [UCD_FOLDER] > tenon/src/core/code_point_tables.cpp

UCD_FOLDER defaults to /usr/share/unicode, where Debian's unicode-data package puts the Unicode
Character Database. The build uses the committed output and needs neither this script nor the
package.

Invisible code points: what draws nothing or steers text without showing itself:
  - general category Cc (controls) and Cf (format characters),
  - Default_Ignorable_Code_Point (DerivedCoreProperties.txt),
  - White_Space (PropList.txt) except U+0020 SPACE, which a file name may hold,
  - Noncharacter_Code_Point (PropList.txt),
  - blanks: letters, marks and symbols whose name has the word BLANK or FILLER
    (U+2800 BRAILLE PATTERN BLANK, the Hangul fillers, U+16FE4 KHITAN SMALL SCRIPT FILLER, ...).
Slash look-alikes: what a reader may take for "/" or "\\":
  - every character that NamesList.txt cross-references with U+002F SOLIDUS or U+005C REVERSE
    SOLIDUS, either way ("x (solidus - 002F)" under the character, or the character under them),
  - every character whose decomposition (UnicodeData.txt, any tag) is U+002F or U+005C alone,
  - every punctuation mark or symbol (general category Po or So) whose name ends with the word
    SOLIDUS, as the slash's own name does (FULLWIDTH SOLIDUS, VERY HEAVY SOLIDUS, ...),
  but not U+002F and U+005C themselves, which the callers treat as separators already, nor what
  is invisible anyway.
"""

import os
import re
import sys

SLASHES = {0x2F, 0x5C}


def read_lines(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as file:
        return file.read().splitlines()


def version(folder):
    for line in read_lines(folder, "DerivedCoreProperties.txt")[:5]:
        found = re.match(r"# DerivedCoreProperties-(\d+\.\d+\.\d+)\.txt", line)
        if found:
            return found.group(1)
    raise SystemExit("no Unicode version in DerivedCoreProperties.txt")


def code_points(field):
    first, _, last = field.strip().partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def with_property(folder, name, wanted):
    found = set()
    for line in read_lines(folder, name):
        data = line.split("#", 1)[0]
        if ";" not in data:
            continue
        points, prop = (part.strip() for part in data.split(";", 1))
        if prop == wanted:
            found.update(code_points(points))
    return found


def unicode_data(folder):
    """(code point, name, general category, decomposition) of every assigned single character."""
    for line in read_lines(folder, "UnicodeData.txt"):
        fields = line.split(";")
        if fields[1].startswith("<"):  # ranges and unnamed controls
            if fields[2] in ("Cc", "Cf"):
                yield int(fields[0], 16), fields[10] or fields[1], fields[2], fields[5]
            continue
        yield int(fields[0], 16), fields[1], fields[2], fields[5]


def cross_references(folder):
    """(character, referenced character) for every "x" line of NamesList.txt."""
    current = None
    for line in read_lines(folder, "NamesList.txt"):
        entry = re.match(r"^([0-9A-F]{4,6})\t", line)
        if entry:
            current = int(entry.group(1), 16)
            continue
        if line.startswith("@") or line.startswith(";"):
            current = None
            continue
        reference = re.match(r"^\tx .*?([0-9A-F]{4,6})\)?$", line)
        if current is not None and reference:
            yield current, int(reference.group(1), 16)


def invisible(folder):
    found = with_property(folder, "DerivedCoreProperties.txt", "Default_Ignorable_Code_Point")
    found |= with_property(folder, "PropList.txt", "White_Space") - {0x20}
    found |= with_property(folder, "PropList.txt", "Noncharacter_Code_Point")
    for point, name, category, _ in unicode_data(folder):
        if category in ("Cc", "Cf"):
            found.add(point)
        elif category[0] in "LMS" and re.search(r"\b(BLANK|FILLER)\b", name):
            found.add(point)
    return found


def slash_like(folder):
    found = set()
    for point, referenced in cross_references(folder):
        if referenced in SLASHES:
            found.add(point)
        if point in SLASHES:
            found.add(referenced)
    for point, name, category, decomposition in unicode_data(folder):
        mapping = decomposition.split()
        if mapping and mapping[0].startswith("<"):
            mapping = mapping[1:]
        if len(mapping) == 1 and int(mapping[0], 16) in SLASHES:
            found.add(point)
        if category in ("Po", "So") and re.search(r"\bSOLIDUS$", name):
            found.add(point)
    return found - SLASHES - invisible(folder)


def ranges(points):
    result = []
    for point in sorted(points):
        if result and result[-1][1] + 1 == point:
            result[-1][1] = point
        else:
            result.append([point, point])
    return result


def table(name, points):
    lines = ["constexpr CodePointRange %s[] = {" % name]
    row = ""
    for first, last in ranges(points):
        item = "{0x%04X, 0x%04X}," % (first, last)
        if len(row) + len(item) + 1 > 112:
            lines.append("    " + row.rstrip())
            row = ""
        row += item + " "
    if row:
        lines.append("    " + row.rstrip())
    lines.append("};")
    return "\n".join(lines)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    print("""// Generated by tenon/tools/make_code_point_tables.py from the Unicode Character Database,
// version %s (UnicodeData.txt, PropList.txt, DerivedCoreProperties.txt, NamesList.txt, as
// Debian's unicode-data package ships them). Do not edit; run the tool again. The tool's own
// text says which properties and names each table takes.

#include "core/code_point_tables.hpp"

namespace tenon {
namespace {

%s

%s

}  // namespace

const std::span<const CodePointRange> invisible_code_points = invisible;
const std::span<const CodePointRange> slash_like_code_points = slash_like;

}  // namespace tenon""" % (version(folder), table("invisible", invisible(folder)), table("slash_like", slash_like(folder))))


if __name__ == "__main__":
    main()
