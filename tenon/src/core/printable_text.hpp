#pragma once

#include <string>
#include <string_view>

namespace tenon {

// `text` with every unprintable code point written as an escape: control characters and the
// invisible ones that can hide or reorder text (zero-width, bidirectional, line separators)
// become "\u0000"-style escapes ("\u{E0001}" beyond U+FFFF), bytes that are not UTF-8 become
// "\xff". Everything else, backslashes included, stays as it is, so escaping twice changes
// nothing more. For error texts that echo what a page sent.
std::string escape_unprintable(std::string_view text);

// `text` with each of those code points and stray bytes replaced by `replacement`.
std::string replace_unprintable(std::string_view text, std::string_view replacement);

}  // namespace tenon
