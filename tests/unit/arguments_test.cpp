/*
 * Tests Arguments, the reader of a command's JSON argument object. Each accessor reads one named
 * value of one kind. A problem is recorded instead of thrown, and finish() then returns either
 * success or the message of the first problem. The cases cover each kind, the wording of errors,
 * which problem is kept, bad items in byte and path arrays, the largest whole number accepted, how
 * long values are shortened in messages, and NUL characters in paths.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "commands/arguments.hpp"

namespace tenon {
namespace {

using nlohmann::json;

TEST(Arguments, ReadValuesOfTheRightKind) {
    const json given = {{"name", "x"}, {"on", true}, {"size", 3}, {"scale", 1.5}, {"bytes", {0, 255, 7.0}},
                        {"parts", {"a", "b"}}, {"gone", nullptr}};
    Arguments args(given);
    EXPECT_EQ(args.text("name"), "x");
    EXPECT_TRUE(args.boolean("on"));
    EXPECT_EQ(args.integer<std::uint32_t>("size"), 3u);
    EXPECT_EQ(args.number("scale"), 1.5);
    // The 7.0 is accepted as a byte because it is a whole number.
    EXPECT_EQ(args.bytes("bytes"), (std::vector<std::uint8_t>{0, 255, 7}));
    EXPECT_EQ(args.texts("parts"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(args.optional_text("gone"), std::nullopt);  // null counts as absent
    // A missing key gives nullopt without recording a problem, as finish() succeeding below shows.
    EXPECT_EQ(args.optional_integer<std::int32_t>("missing"), std::nullopt);
    EXPECT_TRUE(args.finish().has_value());
}

TEST(Arguments, ProblemsNameTheArgument) {
    struct Case {
        json given;
        std::string want;
    };
    const Case cases[] = {
        {json::object(), "missing argument \"v\""},
        {{{"v", nullptr}}, "missing argument \"v\""},
        {{{"v", "7"}}, "argument \"v\" must be a whole number from 0 to 4294967295, not a text"},
        {{{"v", -1}}, "argument \"v\" must be a whole number from 0 to 4294967295, not -1"},
        {{{"v", 4294967296}}, "argument \"v\" must be a whole number from 0 to 4294967295, not 4294967296"},
        {{{"v", 2.5}}, "argument \"v\" must be a whole number from 0 to 4294967295, not 2.5"},
        {{{"v", json::array()}}, "argument \"v\" must be a whole number from 0 to 4294967295, not an array"},
    };
    for (const Case& c : cases) {
        Arguments args(c.given);
        // The returned value is ignored; only the recorded problem matters here.
        args.integer<std::uint32_t>("v");
        ASSERT_FALSE(args.finish().has_value()) << c.given;
        // finish() is called a second time and still gives the same error, so it can be read more
        // than once.
        EXPECT_EQ(args.finish().error(), c.want);
    }
}

// "a" fails first by kind; the later kind error on "b" and the explicit fail on "c" leave that
// first message in place.
TEST(Arguments, TheFirstProblemSticks) {
    const json given = {{"a", 1}, {"b", "x"}};
    Arguments args(given);
    args.text("a");
    args.integer<int>("b");
    args.fail("c", "is wrong");
    EXPECT_EQ(args.finish().error(), "argument \"a\" must be a text, not 1");
}

TEST(Arguments, ByteArraysNameTheBadItem) {
    // Items are counted from 0, so the second element is item 1.
    const std::pair<json, std::string> cases[] = {
        {json{1, 256}, "argument \"rgba\" must hold bytes (whole numbers from 0 to 255), but item 1 is 256"},
        {json{1, "2"}, "argument \"rgba\" must hold bytes (whole numbers from 0 to 255), but item 1 is a text"},
        {json{-1}, "argument \"rgba\" must hold bytes (whole numbers from 0 to 255), but item 0 is -1"},
        {json("abc"), "argument \"rgba\" must be an array of bytes, not a text"},
    };
    for (const auto& [given, want] : cases) {
        const json wrapped = {{"rgba", given}};
        Arguments args(wrapped);
        args.bytes("rgba");
        EXPECT_EQ(args.finish().error(), want) << given;
    }
}

// 9007199254740992 is 2^53, the largest accepted here; 2^53 + 1 is refused, even for a 64-bit
// target.
TEST(Arguments, WholeNumbersStayWithinWhatThePageCanSendExactly) {
    const json too_big = {{"big", 9007199254740993ull}};
    Arguments args(too_big);
    args.integer<std::uint64_t>("big");
    EXPECT_FALSE(args.finish().has_value());
    const json exact = {{"big", 9007199254740992ull}, {"neg", -5}};
    Arguments fits(exact);
    EXPECT_EQ(fits.integer<std::uint64_t>("big"), 9007199254740992ull);
    EXPECT_EQ(fits.integer<std::int32_t>("neg"), -5);
    EXPECT_TRUE(fits.finish().has_value());
}

TEST(Arguments, OverlongValuesAreShortenedInErrors) {
    // 1.0e300 would print with many digits; the message must stay under 120 characters.
    const json huge = {{"v", 1.0e300}};
    Arguments args(huge);
    args.integer<int>("v");
    EXPECT_LT(args.finish().error().size(), 120u);
}

TEST(Arguments, PathsRefuseANulThatWouldCutThemShort) {
    // The explicit length of 14 keeps the NUL and ".txt"; a plain literal would stop at the NUL.
    const std::string cut("small.png\0.txt", 14);
    struct Case {
        json given;
        std::string want;  // empty: read
    };
    const Case cases[] = {
        {{{"p", "small.png"}, {"ps", {"a", "b/c"}}}, ""},
        {{{"p", cut}, {"ps", {"a"}}}, "argument \"p\" must be a path without NUL characters"},
        {{{"p", "a"}, {"ps", {"a", cut}}}, "argument \"ps\" must hold paths without NUL characters, but item 1 has one"},
        {{{"p", std::string(1, '\0')}, {"ps", {"a"}}}, "argument \"p\" must be a path without NUL characters"},
        {{{"ps", {"a"}}}, "missing argument \"p\""},
        {{{"p", 3}, {"ps", {"a"}}}, "argument \"p\" must be a text, not 3"},
    };
    for (const Case& c : cases) {
        Arguments args(c.given);
        // Both values are read in every case, so a refused path can be checked for its returned
        // value too.
        const std::string path = args.path("p");
        const std::vector<std::string> paths = args.paths("ps");
        if (c.want.empty()) {
            EXPECT_TRUE(args.finish().has_value()) << c.given;
            EXPECT_EQ(path, c.given["p"].get<std::string>());
            EXPECT_EQ(paths.size(), c.given["ps"].size());
        } else {
            EXPECT_EQ(args.finish().error(), c.want) << c.given;
            // Even when refused, the returned path holds no NUL.
            EXPECT_EQ(path.find('\0'), std::string::npos);
        }
    }
    const json with_nul = {{"p", cut}};
    Arguments optional(with_nul);
    // A NUL gives nullopt and records a problem, while a missing key gives nullopt with no
    // problem.
    EXPECT_EQ(optional.optional_path("p"), std::nullopt);
    EXPECT_TRUE(optional.failed());
    const json none = json::object();
    Arguments absent(none);
    EXPECT_EQ(absent.optional_path("p"), std::nullopt);
    EXPECT_FALSE(absent.failed());
}

}  // namespace
}  // namespace tenon
