#pragma once

#include <algorithm>
#include <iterator>
#include <span>

namespace tenon {

// Code points first to last, both included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Tables from Unicode's own data, in order and apart (code_point_tables.cpp, written by
// tenon/tools/make_code_point_tables.py, which says which properties and names they take).
// What draws nothing or steers text unseen: controls, format characters, default ignorables,
// white space other than the plain space, noncharacters, and blanks such as U+2800 and the
// Hangul fillers.
extern const std::span<const CodePointRange> invisible_code_points;
// What a reader may take for "/" or "\": U+2215 DIVISION SLASH, U+FF0F FULLWIDTH SOLIDUS, ...
extern const std::span<const CodePointRange> slash_like_code_points;

inline bool in_code_points(std::span<const CodePointRange> table, char32_t point) {
    const auto after = std::ranges::upper_bound(table, point, {}, &CodePointRange::first);
    return after != table.begin() && point <= std::prev(after)->last;
}

}  // namespace tenon
