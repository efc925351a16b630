// Glob patterns: any text compiles or is refused without harm, and a compiled pattern matches
// any text without harm, whatever its length. A pattern that escapes every ASCII character of
// a text is a literal of that text, so it must match the text and nothing one character longer.

#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "tenon/glob_pattern.hpp"

namespace {

std::string escaped_literal(std::string_view text) {
    std::string pattern;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [pattern_text, candidate] = fuzz::split_at_nul(fuzz::as_text(data, size));

    if (const auto pattern = tenon::compile_glob_pattern(pattern_text)) {
        if (pattern->text() != pattern_text) std::abort();
        (void)pattern->matches(pattern_text);
        // Long patterns take another road through the matcher: a long literal lead in front of
        // both sides must not change the answer.
        const std::string lead(64, 'x');
        const auto long_pattern = tenon::compile_glob_pattern(lead + std::string(pattern_text));
        if (!long_pattern) std::abort();
        if (long_pattern->matches(lead + std::string(candidate)) != pattern->matches(candidate)) std::abort();
    }

    const auto literal = tenon::compile_glob_pattern(escaped_literal(candidate));
    if (!literal || !literal->matches(candidate)) std::abort();
    if (literal->matches(std::string(candidate) + "x")) std::abort();
    return 0;
}
