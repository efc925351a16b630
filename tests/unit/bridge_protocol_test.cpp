#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/bridge_protocol.hpp"
#include "core/invoke_key.hpp"

namespace {

using nlohmann::json;
using tenon::CallIds;
using tenon::decode_message_body;
using tenon::decode_scheme_call;

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The text that answers a call that could not be decoded.
std::string rejection(const tenon::DecodedCall& decoded) {
    if (decoded.call) return "<decoded>";
    return decoded.call.error();
}
std::string rejection(const std::optional<tenon::DecodedCall>& decoded) {
    return decoded ? rejection(*decoded) : "<dropped>";
}

TEST(CallHeader, CarriesTheKeyAndBothIds) {
    auto header = tenon::parse_call_header("00112233445566778899aabbccddeeff 7 8");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->key, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(header->ids, (CallIds{7, 8}));

    for (std::string_view malformed : {"", "key", "key 7", "key 7 ", "key 7 8 9", "key -1 8", "key 7 0x8", "key 7  8"}) {
        EXPECT_EQ(tenon::parse_call_header(malformed), std::nullopt) << malformed;
    }
}

TEST(DecodeSchemeCall, TakesTheCommandFromTheEscapedPathAndTheArgumentsFromTheBody) {
    auto decoded = decode_scheme_call({7, 8}, "/plugin%3Awindow%7Cinner_size", R"({"label":"main"})");
    ASSERT_TRUE(decoded.call);
    EXPECT_EQ(decoded.call->command, "plugin:window|inner_size");
    EXPECT_EQ(decoded.call->args, json({{"label", "main"}}));
    EXPECT_EQ(decoded.ids, (CallIds{7, 8}));
}

// The same bad input gets the same answer on both roads.
struct BadCall {
    std::string command;  // escaped
    std::string body;
    std::string want;
};
std::vector<BadCall> bad_calls() {
    return {
        {"plugin%3Aapp%7Cversion", "not json", "invalid call: the arguments are not JSON: "},
        {"plugin%3Aapp%7Cversion", "", "invalid call: the arguments are not JSON: "},
        {"plugin%3Aapp%7Cversion", "{} {}", "invalid call: the arguments are not JSON: "},
        // A number past a double's range is the parser's out_of_range, not a parse_error.
        {"plugin%3Aapp%7Cversion", "{\"n\":1e400}", "invalid call: the arguments are not JSON: "},
        {"plugin%3Aapp%7Cversion", "[1]", "invalid call: the arguments must be a JSON object, not array"},
        {"plugin%3Aapp%7Cversion", "\"text\"", "invalid call: the arguments must be a JSON object, not string"},
        {"plugin%3Aapp%7Cversion", "null", "invalid call: the arguments must be a JSON object, not null"},
        {"plugin%3Aapp%7Cversion", "{\"a\":" + nested(128) + "}",
         "invalid call: the arguments are nested deeper than 128 levels"},
        {"plugin%3Aapp%7Cversion", "{\"blob\":\"" + std::string(tenon::max_call_bytes, 'x') + "\"}",
         "invalid call: the arguments are larger than the limit of 8388608 bytes"},
        {"plugin%3", "{}", "invalid call: malformed command name"},
        {"plugin:app|version/extra", "{}", "invalid call: malformed command name"},
        {std::string(1025, 'x'), "{}", "invalid call: the command name is longer than 1024 bytes"},
    };
}

TEST(DecodeSchemeCall, AnswersBadInputWithAClearText) {
    for (const BadCall& c : bad_calls()) {
        EXPECT_THAT(rejection(decode_scheme_call({1, 2}, "/" + c.command, c.body)), testing::StartsWith(c.want))
            << c.command.substr(0, 30) << " " << c.body.substr(0, 20);
    }
    EXPECT_EQ(rejection(decode_scheme_call({1, 2}, "/", "{}")), "invalid call: no command name");
    EXPECT_EQ(rejection(decode_scheme_call({1, 2}, "", "{}")), "invalid call: no command name");
}

TEST(DecodeSchemeCall, KeepsArgumentsNestedExactlyToTheLimit) {
    // The arguments object is the first level.
    EXPECT_EQ(rejection(decode_scheme_call({1, 2}, "/x", "{\"a\":" + nested(127) + "}")), "<decoded>");
}

TEST(DecodeSchemeCall, TakesACommandNameOfExactlyTheLimit) {
    const std::string longest(tenon::max_command_bytes, 'x');
    EXPECT_EQ(rejection(decode_scheme_call({1, 2}, "/" + longest, "{}")), "<decoded>");
    EXPECT_EQ(rejection(decode_message_body("1 2 " + longest + " {}")), "<decoded>");
}

// The message road splits its fields at spaces, so only the scheme's path can carry one.
TEST(DecodeSchemeCall, RefusesARawSpaceInTheCommandName) {
    EXPECT_EQ(rejection(decode_scheme_call({1, 2}, "/plugin%3Aapp%7Cver sion", "{}")),
              "invalid call: malformed command name");
    EXPECT_EQ(rejection(decode_scheme_call({1, 2}, "/plugin%3Aapp%7Cver%20sion", "{}")), "<decoded>");
}

TEST(DecodeSchemeCall, RefusesABodyThatWasNotReadForItsSize) {
    EXPECT_EQ(rejection(decode_scheme_call({1, 2}, "/x", std::nullopt)),
              "invalid call: the arguments are larger than the limit of 8388608 bytes");
}

TEST(DecodeMessageBody, TakesEveryPartFromTheBody) {
    auto decoded = decode_message_body(R"(3 4 plugin%3Atray%7Cnew {"id":1})");
    ASSERT_TRUE(decoded && decoded->call);
    EXPECT_EQ(decoded->call->command, "plugin:tray|new");
    EXPECT_EQ(decoded->call->args, json({{"id", 1}}));
    EXPECT_EQ(decoded->ids, (CallIds{3, 4}));
}

TEST(DecodeMessageBody, DropsWhatCannotBeAnswered) {
    for (std::string_view body : {"", "3", "3 4", "x 4 cmd {}", "3 -4 cmd {}", "3 99999999999999999999 cmd {}"}) {
        EXPECT_EQ(decode_message_body(body), std::nullopt) << body;
    }
}

TEST(DecodeMessageBody, AnswersBadInputLikeTheScheme) {
    for (const BadCall& c : bad_calls()) {
        auto decoded = decode_message_body("1 2 " + c.command + " " + c.body);
        EXPECT_THAT(rejection(decoded), testing::StartsWith(c.want)) << c.command.substr(0, 30);
        if (decoded) {
            EXPECT_EQ(decoded->ids, (CallIds{1, 2}));
        }
    }
    EXPECT_EQ(rejection(decode_message_body("1 2 cmd")), "invalid call: no arguments");
}

TEST(DecodeMessageBody, CountsOnlyTheArgumentsTowardTheLimit) {
    const std::string args = "{\"blob\":\"" + std::string(tenon::max_call_bytes - 11, 'x') + "\"}";
    ASSERT_EQ(args.size(), tenon::max_call_bytes);
    EXPECT_EQ(rejection(decode_message_body("123456 123457 plugin%3Aevent%7Cemit " + args)), "<decoded>");
}

TEST(AnswerText, ReplacesTextThatIsNotUtf8InsteadOfThrowing) {
    EXPECT_EQ(tenon::answer_text(json("a\xFFz")), "\"a\xEF\xBF\xBDz\"");
}

TEST(AnswerText, WritesBinaryAsByteNumbers) {
    EXPECT_EQ(tenon::answer_text(json::binary({0, 9, 10, 99, 100, 255})), "[0,9,10,99,100,255]");
    EXPECT_EQ(tenon::answer_text(json::binary({})), "[]");
}

TEST(AnswerText, RefusesAnAnswerPastTheLimit) {
    const std::string want = "the answer is larger than the limit of 67108864 bytes";
    EXPECT_EQ(tenon::answer_text(json(std::string(tenon::max_answer_bytes, 'x'))).error(), want);
    // 100 as text is "100," : four bytes each.
    EXPECT_EQ(tenon::answer_text(json::binary(std::vector<std::uint8_t>(tenon::max_answer_bytes / 4, 100))).error(),
              want);
    EXPECT_TRUE(tenon::answer_text(json::binary(std::vector<std::uint8_t>(tenon::max_answer_bytes / 4, 1))));
}

TEST(InvokeKey, IsThirtyTwoHexDigitsAndNewEveryTime) {
    tenon::InvokeKey first = tenon::new_invoke_key();
    tenon::InvokeKey second = tenon::new_invoke_key();
    EXPECT_EQ(first.text().size(), 32u);
    EXPECT_EQ(first.text().find_first_not_of("0123456789abcdef"), std::string::npos) << first.text();
    EXPECT_NE(first.text(), second.text());
    EXPECT_TRUE(first.matches(first.text()));
    EXPECT_FALSE(first.matches(second.text()));
}

TEST(BridgeKeys, TellTheLocalKeyFromTheRemoteOneAndFromEverythingElse) {
    const tenon::BridgeKeys keys;
    EXPECT_NE(keys.local.text(), keys.remote.text());
    EXPECT_EQ(keys.kind_of(keys.local.text()), tenon::KeyKind::local);
    EXPECT_EQ(keys.kind_of(keys.remote.text()), tenon::KeyKind::remote);
    std::string upper = keys.local.text();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& other :
         {std::string(), keys.local.text().substr(0, 31), keys.local.text() + "0", upper, std::string("key")}) {
        if (other == keys.local.text()) continue;  // a key of digits only reads the same in upper case
        EXPECT_EQ(keys.kind_of(other), std::nullopt) << other;
    }
}

TEST(BridgeKeys, FitOnlyThePageOfTheirOwnOrigin) {
    const tenon::CallerOrigin local = tenon::LocalOrigin{};
    const tenon::CallerOrigin remote = tenon::RemotePage{"http://127.0.0.1:9/"};
    EXPECT_TRUE(tenon::key_fits_origin(tenon::KeyKind::local, local));
    EXPECT_FALSE(tenon::key_fits_origin(tenon::KeyKind::local, remote));
    EXPECT_TRUE(tenon::key_fits_origin(tenon::KeyKind::remote, remote));
    EXPECT_FALSE(tenon::key_fits_origin(tenon::KeyKind::remote, local));
}

}  // namespace
