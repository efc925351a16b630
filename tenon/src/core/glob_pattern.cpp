#include "tenon/glob_pattern.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tenon {
namespace {

using Token = GlobPattern::Token;

// Stand-in for a byte that does not start a well-formed UTF-8 sequence: above every code
// point, so it only ever equals the same stray byte.
constexpr char32_t stray_byte_base = 0x110000;

// Reads the code point at `at` and steps past it; malformed input never fails, each stray
// byte stands alone.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size() || (static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            length = 0;
            break;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool out_of_range = (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
    if (length == 0 || overlong || out_of_range) {
        at += 1;
        return stray_byte_base + lead;
    }
    at += length;
    return value;
}

std::u32string code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) out.push_back(next_code_point(text, at));
    return out;
}

std::unexpected<ParseError> glob_error(std::string_view text, std::string message) {
    return std::unexpected(ParseError{"glob pattern", std::string(text), std::move(message)});
}

// Reads one class member character at `at`, honouring a backslash escape.
std::optional<char32_t> class_char(const std::u32string& pattern, std::size_t& at) {
    if (at >= pattern.size()) return std::nullopt;
    if (pattern[at] == U'\\') {
        if (++at >= pattern.size()) return std::nullopt;
    }
    return pattern[at++];
}

bool class_contains(const Token& token, char32_t c) {
    if (c == U'/') return false;
    bool listed = false;
    for (const auto& [low, high] : token.ranges) listed = listed || (c >= low && c <= high);
    return listed != token.negated;
}

bool consumes(const Token& token, char32_t c) {
    switch (token.kind) {
        case Token::Kind::literal: return token.literal == c;
        case Token::Kind::any_char: return c != U'/';
        case Token::Kind::char_class: return class_contains(token, c);
        case Token::Kind::any_run: return c != U'/';
        case Token::Kind::any_run_across: return true;
    }
    return false;
}

Token token_of(Token::Kind kind, char32_t literal = 0) {
    return Token{.kind = kind, .literal = literal, .ranges = {}, .negated = false};
}

bool is_run(const Token& token) {
    return token.kind == Token::Kind::any_run || token.kind == Token::Kind::any_run_across;
}

// A run may match nothing, so a state before a run also stands after it.
void close_over_runs(const std::vector<Token>& tokens, std::vector<bool>& states) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (states[i] && is_run(tokens[i])) states[i + 1] = true;
    }
}

// The automaton of `matches` with state i as bit i of one word.
bool matches_in_one_word(const std::vector<Token>& tokens, std::string_view candidate) {
    std::uint64_t runs = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (is_run(tokens[i])) runs |= std::uint64_t{1} << i;
    }
    // As in close_over_runs, along whole chains of runs.
    const auto closed = [runs](std::uint64_t states) {
        while (true) {
            const std::uint64_t more = states | ((states & runs) << 1);
            if (more == states) return states;
            states = more;
        }
    };
    std::uint64_t states = closed(1);
    for (std::size_t at = 0; at < candidate.size();) {
        const char32_t c = next_code_point(candidate, at);
        std::uint64_t next = 0;
        // The final state (bit tokens.size()) consumes nothing.
        for (std::uint64_t live = states & ~(std::uint64_t{1} << tokens.size()); live != 0; live &= live - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(live));
            if (consumes(tokens[i], c)) next |= std::uint64_t{1} << (is_run(tokens[i]) ? i : i + 1);
        }
        if (next == 0) return false;
        states = closed(next);
    }
    return (states >> tokens.size() & 1) != 0;
}

}  // namespace

std::expected<GlobPattern, ParseError> compile_glob_pattern(std::string_view text) {
    const std::u32string pattern = code_points(text);
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char32_t c = pattern[at];
        if (c == U'*') {
            const bool across = at + 1 < pattern.size() && pattern[at + 1] == U'*';
            tokens.push_back(token_of(across ? Token::Kind::any_run_across : Token::Kind::any_run));
            at += across ? 2 : 1;
        } else if (c == U'?') {
            tokens.push_back(token_of(Token::Kind::any_char));
            ++at;
        } else if (c == U'\\') {
            if (at + 1 >= pattern.size()) return glob_error(text, "trailing backslash escapes nothing");
            tokens.push_back(token_of(Token::Kind::literal, pattern[at + 1]));
            at += 2;
        } else if (c == U'[') {
            Token token = token_of(Token::Kind::char_class);
            std::size_t inside = at + 1;
            if (inside < pattern.size() && pattern[inside] == U'!') {
                token.negated = true;
                ++inside;
            }
            bool first = true;
            bool closed = false;
            while (inside < pattern.size()) {
                // A "]" right after the opening stands for itself.
                if (pattern[inside] == U']' && !first) {
                    closed = true;
                    ++inside;
                    break;
                }
                first = false;
                const auto low = class_char(pattern, inside);
                if (!low) break;
                char32_t high = *low;
                if (inside + 1 < pattern.size() && pattern[inside] == U'-' && pattern[inside + 1] != U']') {
                    ++inside;
                    const auto upper = class_char(pattern, inside);
                    if (!upper) break;
                    if (*upper < *low) return glob_error(text, "character range is out of order");
                    high = *upper;
                }
                token.ranges.emplace_back(*low, high);
            }
            if (!closed) return glob_error(text, "unclosed character class");
            tokens.push_back(std::move(token));
            at = inside;
        } else {
            tokens.push_back(token_of(Token::Kind::literal, c));
            ++at;
        }
    }
    GlobPattern compiled;
    compiled.text_ = std::string(text);
    compiled.tokens_ = std::move(tokens);
    return compiled;
}

// Walks all pattern positions at once (an automaton over tokens), so a candidate costs at most
// candidate length times pattern length steps however many runs the pattern has.
bool GlobPattern::matches(std::string_view candidate) const {
    // Window labels and origins are checked on every page call: patterns of fewer than 64
    // tokens keep their states in one word and allocate nothing.
    if (tokens_.size() < 64) return matches_in_one_word(tokens_, candidate);
    std::vector<bool> states(tokens_.size() + 1, false);
    states[0] = true;
    close_over_runs(tokens_, states);
    std::vector<bool> next(states.size());
    for (std::size_t at = 0; at < candidate.size();) {
        const char32_t c = next_code_point(candidate, at);
        std::fill(next.begin(), next.end(), false);
        bool alive = false;
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (!states[i] || !consumes(tokens_[i], c)) continue;
            next[is_run(tokens_[i]) ? i : i + 1] = true;
            alive = true;
        }
        if (!alive) return false;
        close_over_runs(tokens_, next);
        states.swap(next);
    }
    return states.back();
}

}  // namespace tenon
