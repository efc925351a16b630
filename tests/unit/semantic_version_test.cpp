/*
 * Tests the semantic version parser and compare_precedence. Valid texts must parse into major,
 * minor, patch, prerelease and build identifiers and print back as the same text. Invalid texts
 * must fail with kind "semantic version", the input echoed, and a message containing a telling
 * word. Precedence is checked over every pair of a known ascending chain and over pairs of single
 * identifiers.
 */
#include "tenon/semantic_version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using tenon::compare_precedence;
using tenon::parse_semantic_version;
using tenon::SemanticVersion;

// On bad text this records a failure and returns a default version, so the comparison loops keep
// going.
SemanticVersion version(std::string_view text) {
    auto parsed = parse_semantic_version(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().describe());
    return parsed.value_or(SemanticVersion{});
}

struct ValidCase {
    std::string_view text;
    SemanticVersion want;
};

// Fields in order: major, minor, patch, prerelease identifiers, build identifiers. A non-numeric
// identifier may start with 0 ("0a") or contain hyphens, build identifiers may have leading zeros
// ("001"), and 18446744073709551615 is the largest 64-bit unsigned value.
const ValidCase valid_cases[] = {
    {"1.0.7", {1, 0, 7, {}, {}}},
    {"0.0.0", {0, 0, 0, {}, {}}},
    {"10.20.30", {10, 20, 30, {}, {}}},
    {"1.0.0-alpha", {1, 0, 0, {"alpha"}, {}}},
    {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
    {"1.0.0-0.3.7", {1, 0, 0, {"0", "3", "7"}, {}}},
    {"1.0.0-x.7.z.92", {1, 0, 0, {"x", "7", "z", "92"}, {}}},
    {"1.0.0-x-y--z", {1, 0, 0, {"x-y--z"}, {}}},
    {"1.0.0-0a", {1, 0, 0, {"0a"}, {}}},
    {"1.0.0--", {1, 0, 0, {"-"}, {}}},
    {"1.0.0+20130313144700", {1, 0, 0, {}, {"20130313144700"}}},
    {"1.0.0+001", {1, 0, 0, {}, {"001"}}},
    {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}}},
    {"1.0.0-rc.1+build-1", {1, 0, 0, {"rc", "1"}, {"build-1"}}},
    {"18446744073709551615.18446744073709551615.18446744073709551615",
     {18446744073709551615u, 18446744073709551615u, 18446744073709551615u, {}, {}}},
};

TEST(SemanticVersionParse, ReadsEveryPart) {
    for (const auto& c : valid_cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_semantic_version(c.text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().describe();
        EXPECT_EQ(*parsed, c.want);
        // Printing must give back the exact input text.
        EXPECT_EQ(parsed->to_string(), c.text);
    }
}

struct InvalidCase {
    std::string_view text;
    std::string_view message_mentions;
};

// Leading zeros are refused in the core numbers and in numeric prerelease identifiers, but not in
// build identifiers. Any part past the 64-bit maximum is refused, and so is anything after the
// patch or build.
constexpr InvalidCase invalid_cases[] = {
    {"", "empty"},
    {"1", "\".\""},
    {"1.0", "\".\""},
    {"1.0.", "patch"},
    {"1..0", "minor"},
    {".1.0", "major"},
    {"01.0.0", "leading zero"},
    {"1.00.0", "leading zero"},
    {"1.0.00", "leading zero"},
    {"1.0.0-01", "leading zero"},
    {"1.0.0-alpha.00", "leading zero"},
    {"1.0.0-", "empty identifier"},
    {"1.0.0-a..b", "empty identifier"},
    {"1.0.0-a.", "empty identifier"},
    {"1.0.0+", "empty identifier"},
    {"1.0.0+a..b", "empty identifier"},
    {"1.0.0-+b", "empty identifier"},
    {"1.0.0-al_pha", "'_'"},
    {"1.0.0+b@d", "'@'"},
    {"1.0.0-\xc3\xa9", "byte"},
    {"1.0.0-a+b+c", "'+'"},
    {"18446744073709551616.0.0", "larger than"},
    {"1.18446744073709551616.0", "larger than"},
    {"1.0.99999999999999999999", "larger than"},
    {"1.0.0 ", "after the version"},
    {"1.0.0.0", "after the version"},
    {"1.0.0x", "after the version"},
    {"v1.0.0", "'v'"},
    {" 1.0.0", "blank"},
    {"1.0.0\n", "after the version"},
    {"-1.0.0", "'-'"},
    {"1.a.0", "'a'"},
};

TEST(SemanticVersionParse, RefusesMalformedTextWithAReason) {
    for (const auto& c : invalid_cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_semantic_version(c.text);
        // parsed->to_string() is streamed only when the assertion fails, and then parsed holds a
        // value.
        ASSERT_FALSE(parsed.has_value()) << parsed->to_string();
        EXPECT_EQ(parsed.error().kind, "semantic version");
        EXPECT_EQ(parsed.error().input, c.text);
        EXPECT_NE(parsed.error().message.find(c.message_mentions), std::string::npos) << parsed.error().message;
    }
}

TEST(SemanticVersionPrecedence, FollowsTheSemverChain) {
    const std::vector<std::string_view> ascending = {
        "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
        "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.7-alpha", "1.0.7", "1.0.10", "1.2.0",
        "1.10.0", "2.0.0", "18446744073709551615.0.0",
    };
    // Every ordered pair is compared against i <=> j, so less, greater and equal are all checked
    // from the same list.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " vs " + std::string(ascending[j]));
            EXPECT_EQ(compare_precedence(version(ascending[i]), version(ascending[j])), i <=> j);
        }
    }
}

TEST(SemanticVersionPrecedence, ComparesIdentifiersByKind) {
    struct Case {
        std::string_view lower, higher;
    };
    // Numeric identifiers compare as numbers even beyond 64 bits and always rank below
    // alphanumeric ones. Alphanumeric identifiers compare by ASCII byte, so 'Z' is below 'a'. With
    // an equal prefix, the longer list of identifiers ranks higher.
    constexpr Case cases[] = {
        {"1.0.0-2", "1.0.0-10"},                        // numerically, not by text
        {"1.0.0-99999999999999999999", "1.0.0-a"},      // numeric below alphanumeric, however long
        {"1.0.0-18446744073709551616", "1.0.0-100000000000000000000"},  // past 64 bits still numeric
        {"1.0.0-Z", "1.0.0-a"},                         // ASCII order
        {"1.0.0-a", "1.0.0-a-"},
        {"1.0.0-1a", "1.0.0-a"},
        {"1.0.0-a.b", "1.0.0-a.b.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " < " + std::string(c.higher));
        EXPECT_EQ(compare_precedence(version(c.lower), version(c.higher)), std::strong_ordering::less);
        EXPECT_EQ(compare_precedence(version(c.higher), version(c.lower)), std::strong_ordering::greater);
    }
}

// Precedence ignores build metadata, but operator== compares it.
TEST(SemanticVersionPrecedence, IgnoresBuildMetadataButEqualityDoesNot) {
    const auto plain = version("1.0.7");
    const auto built = version("1.0.7+build.5");
    EXPECT_EQ(compare_precedence(plain, built), std::strong_ordering::equal);
    EXPECT_NE(plain, built);
    EXPECT_EQ(plain, version("1.0.7"));
}

}  // namespace
