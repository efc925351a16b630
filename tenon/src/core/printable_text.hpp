#pragma once

#include <string>
#include <string_view>

namespace tenon {

// `text` with every unprintable code point written as an escape: what draws nothing or steers
// text unseen (controls, format characters such as zero-width and bidirectional ones, white
// space other than the plain space, blanks; invisible_code_points) becomes a "\u0000"-style
// escape ("\u{E0001}" beyond U+FFFF), bytes that are not UTF-8 become "\xff". Everything else,
// backslashes included, stays as it is, so escaping twice changes nothing more. For error texts
// that echo what a page sent.
std::string escape_unprintable(std::string_view text);

// `text` with each code point for which `replaced` holds, and each stray byte, replaced by
// `replacement`.
std::string replace_code_points(std::string_view text, std::string_view replacement, bool (*replaced)(char32_t));

}  // namespace tenon
