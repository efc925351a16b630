#include "tenon/glob_pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using tenon::compile_glob_pattern;

struct MatchCase {
    std::string_view pattern, candidate;
    bool matches;
};

constexpr MatchCase match_cases[] = {
    // A pattern without wildcards matches only itself, whole and case-sensitively.
    {"main", "main", true},
    {"main", "Main", false},
    {"main", "main ", false},
    {"main", " main", false},
    {"main", "mainx", false},
    {"main", "mai", false},
    {"main", "", false},
    {"", "", true},
    {"", "main", false},
    // `*` is any run without "/".
    {"*", "", true},
    {"*", "main", true},
    {"*", "a/b", false},
    {"m*n", "main", true},
    {"m*n", "mn", true},
    {"m*n", "m/n", false},
    {"*.html", "index.html", true},
    {"*.html", "pages/index.html", false},
    // `**` is any run at all.
    {"**", "a/b", true},
    {"**", "", true},
    {"https://127.0.0.1/**", "https://127.0.0.1/a/b?c=1", true},
    {"https://127.0.0.1/*", "https://127.0.0.1/a/b", false},
    {"a/**/z", "a/b/c/z", true},
    {"a/**/z", "a/z", false},
    {"a**z", "a/b/z", true},
    // `?` is one character other than "/".
    {"m?in", "main", true},
    {"m?in", "min", false},
    {"m?in", "maain", false},
    {"m?in", "m/in", false},
    {"?", "\xc3\xa9", true},  // one character, two bytes
    {"??", "\xc3\xa9", false},
    // Classes.
    {"[a-c]x", "bx", true},
    {"[a-c]x", "dx", false},
    {"[a-c]x", "Bx", false},
    {"[abc]", "c", true},
    {"[a-cx-z]", "y", true},
    {"[!a]x", "bx", true},
    {"[!a]x", "ax", false},
    {"[!a-c]", "d", true},
    {"[!a]", "/", false},
    {"[/]", "/", false},
    {"[]]", "]", true},
    {"[]a]", "a", true},
    {"[!]]", "]", false},
    {"[!]]", "a", true},
    {"[a-]", "-", true},
    {"[-a]", "-", true},
    {"[\\]]", "]", true},
    {"[\\!a]", "!", true},
    {"[*]", "*", true},
    {"[*]", "a", false},
    {"[\xc3\xa0-\xc3\xbf]", "\xc3\xa9", true},
    // A backslash makes the next character literal.
    {"\\*", "*", true},
    {"\\*", "a", false},
    {"\\?", "?", true},
    {"\\[a]", "[a]", true},
    {"\\\\", "\\", true},
    {"a\\b", "ab", true},
    // Bytes that are not UTF-8 still match themselves.
    {"\xff", "\xff", true},
    {"\xff", "\xfe", false},
    {"?", "\xff", true},
    {"?", "\xf0\x9f\x98\x80", true},  // one four-byte character
    {"??", "\xc0\xaf", true},           // an overlong "/" is two stray bytes, not a separator
    {"?", "\xed\xa0\x80", false},       // an encoded surrogate is three stray bytes
    {"?", "\xc3", true},                 // a cut-off sequence is one stray byte
};

TEST(GlobPatternMatch, MatchesWholeTextsCaseSensitively) {
    for (const auto& c : match_cases) {
        SCOPED_TRACE("pattern \"" + std::string(c.pattern) + "\" vs \"" + std::string(c.candidate) + "\"");
        const auto pattern = compile_glob_pattern(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << pattern.error().describe();
        EXPECT_EQ(pattern->text(), c.pattern);
        EXPECT_EQ(pattern->matches(c.candidate), c.matches);
    }
}

// Long patterns take a different road through the matcher; a long literal lead in front of
// both sides must not change any answer.
TEST(GlobPatternMatch, LongPatternsAnswerAsShortOnesDo) {
    const std::string lead(80, 'x');
    for (const auto& c : match_cases) {
        SCOPED_TRACE("pattern \"" + std::string(c.pattern) + "\" vs \"" + std::string(c.candidate) + "\"");
        const auto pattern = compile_glob_pattern(lead + std::string(c.pattern));
        ASSERT_TRUE(pattern.has_value()) << pattern.error().describe();
        EXPECT_EQ(pattern->matches(lead + std::string(c.candidate)), c.matches);
    }
}

// Patterns of fewer than 64 tokens keep their states in one word, the others in a vector: both
// sides of that edge answer alike, with a run as the last token or a single character.
TEST(GlobPatternMatch, PatternsAtTheOneWordEdgeAnswerAlike) {
    struct Case {
        std::string_view last;  // the last token, after tokens - 1 literals "a"
        std::string_view tail;  // what the candidate has after as many "a"
        bool matches;
    };
    constexpr Case cases[] = {
        {"*", "", true}, {"*", "bcd", true}, {"b", "b", true}, {"b", "bb", false}, {"?", "", false}, {"[!a]", "c", true},
    };
    for (std::size_t tokens : {63, 64, 65}) {
        const std::string lead(tokens - 1, 'a');
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(tokens) + " tokens ending in " + std::string(c.last) + " vs tail \"" +
                         std::string(c.tail) + "\"");
            const auto pattern = compile_glob_pattern(lead + std::string(c.last));
            ASSERT_TRUE(pattern.has_value());
            EXPECT_EQ(pattern->matches(lead + std::string(c.tail)), c.matches);
            EXPECT_FALSE(pattern->matches(lead.substr(1) + std::string(c.tail)));
        }
    }
}

TEST(GlobPatternCompile, RefusesBrokenPatterns) {
    struct Case {
        std::string_view pattern, message_mentions;
    };
    constexpr Case cases[] = {
        {"[abc", "unclosed"}, {"[", "unclosed"}, {"[]", "unclosed"}, {"[!]", "unclosed"},
        {"a[b-", "unclosed"}, {"[\\]", "unclosed"}, {"\\", "backslash"}, {"main\\", "backslash"},
        {"[z-a]", "order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto pattern = compile_glob_pattern(c.pattern);
        ASSERT_FALSE(pattern.has_value());
        EXPECT_EQ(pattern.error().kind, "glob pattern");
        EXPECT_EQ(pattern.error().input, c.pattern);
        EXPECT_NE(pattern.error().message.find(c.message_mentions), std::string::npos) << pattern.error().message;
    }
}

// Patterns from remote grants meet page URLs, so a hostile pair must not blow up the matcher;
// a backtracking matcher takes astronomically long here, this one answers at once.
TEST(GlobPatternMatch, ManyRunsAgainstANearMissStayCheap) {
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "*a";
    pattern += "b";
    const auto compiled = compile_glob_pattern(pattern);
    ASSERT_TRUE(compiled.has_value());
    EXPECT_FALSE(compiled->matches(std::string(400, 'a')));
    EXPECT_TRUE(compiled->matches(std::string(400, 'a') + "b"));
}

}  // namespace
