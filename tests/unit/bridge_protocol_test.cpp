/*
 * Unit tests for the bridge call protocol. They cover parsing a call header of a key and two ids,
 * taking the command from a scheme URI, and splitting a message body into ids, escaped command and
 * argument text. They also cover decoding and bounding the command name and the arguments,
 * rendering answers as text under a size limit, and generating and classifying invoke keys. Each
 * stage is tried on well-formed input and on lists of malformed input that must give nullopt or a
 * fixed error text. Two helpers build deeply bracketed JSON and reduce a decode result to one
 * comparable string.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/bridge_protocol.hpp"
#include "core/invoke_key.hpp"

namespace {

using nlohmann::json;
using tenon::CallIds;

// Builds `levels` opening brackets followed by as many closing ones; for example nested(2) is
// "[[]]". This gives an array of depth `levels` for probing the nesting limit.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The text that answers arguments that could not be decoded.
std::string rejection(const std::expected<json, std::string>& decoded) {
    // Success collapses to the marker "<decoded>", so one EXPECT_EQ or StartsWith can compare
    // success and every error text alike.
    return decoded ? "<decoded>" : decoded.error();
}

TEST(CallHeader, CarriesTheKeyAndBothIds) {
    auto header = tenon::parse_call_header("00112233445566778899aabbccddeeff 7 8");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->key, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(header->ids, (CallIds{7, 8}));

    // Each string breaks the shape of one key and two ids separated by single spaces: missing
    // fields, a trailing or doubled space, an extra field, a sign, or a hex prefix.
    for (std::string_view malformed : {"", "key", "key 7", "key 7 ", "key 7 8 9", "key -1 8", "key 7 0x8", "key 7  8"}) {
        EXPECT_EQ(tenon::parse_call_header(malformed), std::nullopt) << malformed;
    }
}

TEST(RequestedCommand, IsWhatFollowsTheCallBase) {
    EXPECT_EQ(tenon::requested_command("tenon://call/plugin%3Aapp%7Cversion"), "plugin%3Aapp%7Cversion");
    EXPECT_EQ(tenon::requested_command("tenon://call/"), "");
    // The prefix must match exactly, case included and with its trailing slash. An empty name
    // after it is still returned here and is refused later by decode_command.
    for (std::string_view other : {"tenon://call", "tenon://other/x", "TENON://call/x", "http://call/x", ""}) {
        EXPECT_EQ(tenon::requested_command(other), std::nullopt) << other;
    }
}

TEST(SplitMessageBody, TakesTheIdsTheCommandAndTheArgumentsText) {
    auto parts = tenon::split_message_body(R"(3 4 plugin%3Atray%7Cnew {"id": 1})");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->ids, (CallIds{3, 4}));
    EXPECT_EQ(parts->escaped_command, "plugin%3Atray%7Cnew");
    EXPECT_EQ(parts->arguments, R"({"id": 1})");
    // With only two ids and a command, the arguments text comes back empty rather than the split
    // failing.
    EXPECT_EQ(tenon::split_message_body("3 4 cmd")->arguments, "");
}

TEST(SplitMessageBody, DropsWhatCannotBeAnswered) {
    // Rejected bodies lack a command, have a non-numeric or negative id, or have a twenty-digit id
    // that exceeds the range of a 64-bit integer.
    for (std::string_view body : {"", "3", "3 4", "x 4 cmd {}", "3 -4 cmd {}", "3 99999999999999999999 cmd {}"}) {
        EXPECT_EQ(tenon::split_message_body(body), std::nullopt) << body;
    }
}

TEST(DecodeCommand, UnescapesTheNameAndRefusesWhatNoBridgeSends) {
    EXPECT_EQ(tenon::decode_command("plugin%3Awindow%7Cinner_size"), "plugin:window|inner_size");
    // A name of exactly max_command_bytes is accepted; the last case below shows that one byte
    // more is refused.
    EXPECT_EQ(tenon::decode_command(std::string(tenon::max_command_bytes, 'x')),
              std::string(tenon::max_command_bytes, 'x'));
    // The message transport splits its fields at spaces, so only a scheme's URI can carry a raw one.
    EXPECT_EQ(tenon::decode_command("plugin%3Aapp%7Cver%20sion"), "plugin:app|ver sion");
    struct Case {
        std::string escaped;
        std::string_view want;
    };
    // The cases are: empty, a truncated percent escape, a slash, a raw space, and one byte over
    // the 1024-byte limit.
    const Case cases[] = {
        {"", "invalid call: no command name"},
        {"plugin%3", "invalid call: malformed command name"},
        {"plugin:app|version/extra", "invalid call: malformed command name"},
        {"plugin:app|ver sion", "invalid call: malformed command name"},
        {std::string(tenon::max_command_bytes + 1, 'x'), "invalid call: the command name is longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        auto decoded = tenon::decode_command(c.escaped);
        // Only the first 30 bytes go into the failure message, since the oversized case is over a
        // thousand bytes long.
        ASSERT_FALSE(decoded) << c.escaped.substr(0, 30);
        EXPECT_EQ(decoded.error(), c.want) << c.escaped.substr(0, 30);
    }
}

TEST(DecodeArguments, AnswersBadInputWithAClearText) {
    struct Case {
        std::string body;
        std::string want;
    };
    // The first four cases share a prefix, and the parser's own detail follows it, which is why
    // the loop compares with StartsWith.
    const Case cases[] = {
        {"not json", "invalid call: the arguments are not JSON: "},
        {"", "invalid call: the arguments are not JSON: "},
        {"{} {}", "invalid call: the arguments are not JSON: "},
        // A number past a double's range is the parser's out_of_range, not a parse_error.
        {"{\"n\":1e400}", "invalid call: the arguments are not JSON: "},
        {"[1]", "invalid call: the arguments must be a JSON object, not array"},
        {"\"text\"", "invalid call: the arguments must be a JSON object, not string"},
        {"null", "invalid call: the arguments must be a JSON object, not null"},
        {"{\"a\":" + nested(128) + "}", "invalid call: the arguments are nested deeper than 128 levels"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(rejection(tenon::decode_arguments(c.body)), testing::StartsWith(c.want)) << c.body.substr(0, 20);
    }
}

TEST(DecodeArguments, TakesArgumentsToTheirLimitsOfDepthAndSize) {
    auto decoded = tenon::decode_arguments(R"({"label":"main"})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, json({{"label", "main"}}));
    // No arguments at all, as the page API sends them and spaced out.
    for (std::string_view empty : {"{}", " { } "}) EXPECT_EQ(tenon::decode_arguments(empty), json::object()) << empty;
    // The arguments object is the first level.
    EXPECT_EQ(rejection(tenon::decode_arguments("{\"a\":" + nested(127) + "}")), "<decoded>");

    // {"blob":"xx...x"} of exactly the size given.
    auto of_size = [](std::size_t size) { return "{\"blob\":\"" + std::string(size - 11, 'x') + "\"}"; };
    // of_size subtracts the 11 bytes of {"blob":""}, so the whole text is exactly the given size.
    // The 8388608-byte text passes, and one byte more fails.
    EXPECT_EQ(rejection(tenon::decode_arguments(of_size(tenon::max_call_bytes))), "<decoded>");
    EXPECT_EQ(rejection(tenon::decode_arguments(of_size(tenon::max_call_bytes + 1))),
              "invalid call: the arguments are larger than the limit of 8388608 bytes");
}

TEST(AnswerText, ReplacesTextThatIsNotUtf8InsteadOfThrowing) {
    // The invalid 0xFF byte is written as the replacement character U+FFFD (EF BF BD in UTF-8)
    // instead of making the serialiser throw.
    EXPECT_EQ(tenon::answer_text(json("a\xFFz")), "\"a\xEF\xBF\xBDz\"");
}

TEST(AnswerText, WritesBinaryAsByteNumbers) {
    // Binary values come out as a JSON array of decimal byte values, and an empty binary comes out
    // as [].
    EXPECT_EQ(tenon::answer_text(json::binary({0, 9, 10, 99, 100, 255})), "[0,9,10,99,100,255]");
    EXPECT_EQ(tenon::answer_text(json::binary({})), "[]");
}

TEST(AnswerText, RefusesAnAnswerPastTheLimit) {
    const std::string want = "the answer is larger than the limit of 67108864 bytes";
    // A string of exactly max_answer_bytes already fails, because its two quotes push the text two
    // bytes past the limit.
    EXPECT_EQ(tenon::answer_text(json(std::string(tenon::max_answer_bytes, 'x'))).error(), want);
    // 100 as text is "100," : four bytes each.
    EXPECT_EQ(tenon::answer_text(json::binary(std::vector<std::uint8_t>(tenon::max_answer_bytes / 4, 100))).error(),
              want);
    // Each 1 takes two bytes ("1,"), so the same count of bytes gives about half the limit and is
    // accepted.
    EXPECT_TRUE(tenon::answer_text(json::binary(std::vector<std::uint8_t>(tenon::max_answer_bytes / 4, 1))));
}

TEST(InvokeKey, IsThirtyTwoHexDigitsAndNewEveryTime) {
    tenon::InvokeKey first = tenon::new_invoke_key();
    tenon::InvokeKey second = tenon::new_invoke_key();
    // A key is 32 lowercase hex digits, two successive keys differ, and matches accepts only the
    // key's own text.
    EXPECT_EQ(first.text().size(), 32u);
    EXPECT_EQ(first.text().find_first_not_of("0123456789abcdef"), std::string::npos) << first.text();
    EXPECT_NE(first.text(), second.text());
    EXPECT_TRUE(first.matches(first.text()));
    EXPECT_FALSE(first.matches(second.text()));
}

TEST(BridgeKeys, TellTheLocalKeyFromTheRemoteOneAndFromEverythingElse) {
    const tenon::BridgeKeys keys;
    // The local and remote keys are generated separately and must not be equal.
    EXPECT_NE(keys.local.text(), keys.remote.text());
    EXPECT_EQ(keys.kind_of(keys.local.text()), tenon::KeyKind::local);
    EXPECT_EQ(keys.kind_of(keys.remote.text()), tenon::KeyKind::remote);
    std::string upper = keys.local.text();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // kind_of gives nullopt for each of these: the empty string, a prefix one digit short, the key
    // plus one digit, the upper-case form, and an unrelated word. So a match is exact and
    // case-sensitive.
    for (const std::string& other :
         {std::string(), keys.local.text().substr(0, 31), keys.local.text() + "0", upper, std::string("key")}) {
        if (other == keys.local.text()) continue;  // a key of digits only reads the same in upper case
        EXPECT_EQ(keys.kind_of(other), std::nullopt) << other;
    }
}

TEST(BridgeKeys, FitOnlyThePageOfTheirOwnOrigin) {
    // A local key fits only the local origin, and a remote key fits only a RemotePage origin.
    const tenon::CallerOrigin local = tenon::LocalOrigin{};
    const tenon::CallerOrigin remote = tenon::RemotePage{"http://127.0.0.1:9/"};
    EXPECT_TRUE(tenon::key_fits_origin(tenon::KeyKind::local, local));
    EXPECT_FALSE(tenon::key_fits_origin(tenon::KeyKind::local, remote));
    EXPECT_TRUE(tenon::key_fits_origin(tenon::KeyKind::remote, remote));
    EXPECT_FALSE(tenon::key_fits_origin(tenon::KeyKind::remote, local));
}

}  // namespace
