#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tenon/parse_error.hpp"

namespace tenon {

// A compiled glob pattern that matches whole texts, case-sensitively: `?` one character other
// than "/", `*` any run without "/", `**` any run, `[...]` / `[!...]` a class with ranges.
class GlobPattern {
public:
    const std::string& text() const { return text_; }
    bool matches(std::string_view candidate) const;

    // Compiled form: one token per pattern element.
    struct Token {
        enum class Kind { literal, any_char, any_run, any_run_across, char_class };
        Kind kind;
        std::string chars;  // literal text, or class members as (low, high) byte pairs
        bool negated = false;

        bool operator==(const Token&) const = default;
    };

    bool operator==(const GlobPattern& other) const { return text_ == other.text_; }

private:
    friend std::expected<GlobPattern, ParseError> compile_glob_pattern(std::string_view);
    std::string text_;
    std::vector<Token> tokens_;
};

std::expected<GlobPattern, ParseError> compile_glob_pattern(std::string_view text);

}  // namespace tenon
