#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tenon/parse_error.hpp"

namespace tenon {

// A compiled glob pattern that matches whole texts, case-sensitively: `?` one character other
// than "/", `*` any run without "/", `**` any run, `[...]` / `[!...]` a class with ranges,
// a backslash escapes the next character. Like `?`, a class never matches "/".
class GlobPattern {
public:
    const std::string& text() const { return text_; }
    bool matches(std::string_view candidate) const;

    // Compiled form: one token per pattern element, over code points (bytes that are not
    // UTF-8 stand for themselves).
    struct Token {
        enum class Kind { literal, any_char, any_run, any_run_across, char_class };
        Kind kind;
        char32_t literal = 0;                               // for `literal`
        std::vector<std::pair<char32_t, char32_t>> ranges;  // class members as (low, high)
        bool negated = false;

        bool operator==(const Token&) const = default;
    };

    bool operator==(const GlobPattern& other) const { return text_ == other.text_; }

private:
    friend std::expected<GlobPattern, ParseError> compile_glob_pattern(std::string_view);
    std::string text_;
    std::vector<Token> tokens_;
};

[[nodiscard]] std::expected<GlobPattern, ParseError> compile_glob_pattern(std::string_view text);

}  // namespace tenon
