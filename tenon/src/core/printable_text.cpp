#include "core/printable_text.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/code_point_tables.hpp"

namespace tenon {
namespace {

// Printable ASCII never is (the table holds only the controls of ASCII), and it is most of what
// comes here: it skips the search.
bool unprintable(char32_t point) {
    return (point < 0x20 || point >= 0x7f) && in_code_points(invisible_code_points, point);
}

// Lower-case hexadecimal digits, at least `width` of them.
std::string hex(std::uint32_t value, std::size_t width) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

struct Decoded {
    char32_t point;
    std::size_t length;
};

// One UTF-8 sequence at the start of `text`; none for a stray, overlong or surrogate one.
std::optional<Decoded> decode_one(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2, point = lead & 0x1f, smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, point = lead & 0x0f, smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, point = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xc0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(at) & 0x3f);
    }
    if (point < smallest || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return std::nullopt;
    return Decoded{point, length};
}

// Calls `keep(piece)` for each code point that `replaced` keeps and `mark(escape)` for each one
// it does not, and for each stray byte.
template <class Replaced, class Keep, class Mark>
void walk_code_points(std::string_view text, Replaced replaced, Keep keep, Mark mark) {
    while (!text.empty()) {
        auto decoded = decode_one(text);
        if (!decoded) {
            mark("\\x" + hex(static_cast<std::uint8_t>(text.front()), 2));
            text.remove_prefix(1);
            continue;
        }
        if (!replaced(decoded->point)) {
            keep(text.substr(0, decoded->length));
        } else if (decoded->point <= 0xffff) {
            mark("\\u" + hex(decoded->point, 4));
        } else {
            mark("\\u{" + hex(decoded->point, 1) + "}");
        }
        text.remove_prefix(decoded->length);
    }
}

// Names are almost always plain ASCII that stays as it is: such text goes back untouched.
template <class Replaced>
bool kept_whole(std::string_view text, Replaced replaced) {
    return std::ranges::all_of(text, [&](char c) { return c >= 0x20 && c < 0x7f && !replaced(char32_t(c)); });
}

}  // namespace

std::string escape_unprintable(std::string_view text) {
    if (kept_whole(text, unprintable)) return std::string(text);
    std::string shown;
    shown.reserve(text.size() + 16);
    walk_code_points(
        text, unprintable, [&](std::string_view piece) { shown.append(piece); },
        [&](const std::string& escape) { shown += escape; });
    return shown;
}

std::string replace_code_points(std::string_view text, std::string_view replacement, bool (*replaced)(char32_t)) {
    if (kept_whole(text, replaced)) return std::string(text);
    std::string kept;
    walk_code_points(
        text, replaced, [&](std::string_view piece) { kept.append(piece); },
        [&](const std::string&) { kept.append(replacement); });
    return kept;
}

}  // namespace tenon
