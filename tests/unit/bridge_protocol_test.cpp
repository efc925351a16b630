#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/bridge_protocol.hpp"

namespace {

using nlohmann::json;
using tenon::decode_message_call;
using tenon::decode_scheme_call;
using tenon::InvokeKey;
using tenon::SchemeCall;

const InvokeKey key("00112233445566778899aabbccddeeff");
const std::string other_key = "00112233445566778899aabbccddeefe";

SchemeCall scheme(std::string_view path, std::string_view body) {
    return SchemeCall{path, key.text(), "7", "8", body, false};
}

std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// The text that answers a call that carried the key but could not be decoded.
std::string rejection(const std::optional<tenon::DecodedCall>& decoded) {
    if (!decoded) return "<dropped>";
    if (decoded->call) return "<decoded>";
    return decoded->call.error();
}

TEST(DecodeSchemeCall, TakesTheCommandFromTheEscapedPathAndTheArgumentsFromTheBody) {
    auto decoded = decode_scheme_call(scheme("/plugin%3Awindow%7Cinner_size", R"({"label":"main"})"), key);
    ASSERT_TRUE(decoded && decoded->call);
    EXPECT_EQ(decoded->call->command, "plugin:window|inner_size");
    EXPECT_EQ(decoded->call->args, json({{"label", "main"}}));
    EXPECT_EQ(decoded->callback, 7u);
    EXPECT_EQ(decoded->error, 8u);
}

TEST(DecodeSchemeCall, DropsACallWithoutThisRunsKey) {
    struct Case {
        const char* what;
        std::optional<std::string_view> presented;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"one digit off", other_key},
        {"a prefix", std::string_view(key.text()).substr(0, 31)},
        {"longer", key.text() + "0"},
        {"other case", "00112233445566778899AABBCCDDEEFF"},
    };
    for (const Case& c : cases) {
        SchemeCall call = scheme("/plugin%3Aapp%7Cversion", "{}");
        call.key = c.presented;
        EXPECT_EQ(decode_scheme_call(call, key), std::nullopt) << c.what;
    }
}

TEST(DecodeSchemeCall, AnswersBadInputWithAClearText) {
    struct Case {
        std::string_view path;
        std::string body;
        std::string want;
    };
    const Case cases[] = {
        {"/plugin%3Aapp%7Cversion", "not json", "invalid call: the arguments are not JSON: "},
        {"/plugin%3Aapp%7Cversion", "", "invalid call: the arguments are not JSON: "},
        {"/plugin%3Aapp%7Cversion", "{} {}", "invalid call: the arguments are not JSON: "},
        // A number past a double's range is the parser's out_of_range, not a parse_error.
        {"/plugin%3Aapp%7Cversion", "{\"n\":1e400}", "invalid call: the arguments are not JSON: "},
        {"/plugin%3Aapp%7Cversion", "[1]", "invalid call: the arguments must be a JSON object, not array"},
        {"/plugin%3Aapp%7Cversion", "\"text\"", "invalid call: the arguments must be a JSON object, not string"},
        {"/plugin%3Aapp%7Cversion", "null", "invalid call: the arguments must be a JSON object, not null"},
        {"/plugin%3Aapp%7Cversion", "{\"a\":" + nested(128) + "}",
         "invalid call: the arguments are nested deeper than 128 levels"},
        {"/", "{}", "invalid call: no command name"},
        {"", "{}", "invalid call: no command name"},
        {"/plugin:app|version/extra", "{}", "invalid call: malformed command path"},
        {"/plugin%3", "{}", "invalid call: malformed command path"},
    };
    for (const Case& c : cases) {
        auto decoded = decode_scheme_call(scheme(c.path, c.body), key);
        EXPECT_THAT(rejection(decoded), testing::StartsWith(c.want)) << c.path << " " << c.body.substr(0, 20);
    }
}

TEST(DecodeSchemeCall, KeepsArgumentsNestedExactlyToTheLimit) {
    // The arguments object is the first level.
    auto decoded = decode_scheme_call(scheme("/x", "{\"a\":" + nested(127) + "}"), key);
    EXPECT_EQ(rejection(decoded), "<decoded>");
}

TEST(DecodeSchemeCall, RefusesABodyOverTheLimitWithoutReadingIt) {
    SchemeCall call = scheme("/x", "");
    call.body_over_limit = true;
    EXPECT_EQ(rejection(decode_scheme_call(call, key)),
              "invalid call: the arguments are larger than the limit of 8388608 bytes");
}

TEST(DecodeSchemeCall, NeedsBothCallbackIds) {
    for (std::optional<std::string_view> id : {std::optional<std::string_view>{}, {""}, {"-1"}, {"1x"}, {"0x10"}}) {
        SchemeCall call = scheme("/x", "{}");
        call.error = id;
        EXPECT_EQ(rejection(decode_scheme_call(call, key)), "invalid call: the callback ids are missing or malformed");
    }
}

std::string message(const json& fields) { return fields.dump(); }

TEST(DecodeMessageCall, TakesEveryPartFromTheMessage) {
    auto decoded = decode_message_call(
        message({{"cmd", "plugin:tray|new"}, {"args", {{"id", 1}}}, {"callback", 3}, {"error", 4}, {"key", key.text()}}),
        key);
    ASSERT_TRUE(decoded && decoded->call);
    EXPECT_EQ(decoded->call->command, "plugin:tray|new");
    EXPECT_EQ(decoded->call->args, json({{"id", 1}}));
    EXPECT_EQ(decoded->callback, 3u);
    EXPECT_EQ(decoded->error, 4u);
}

TEST(DecodeMessageCall, DropsWhatCannotBeAnsweredOrLacksTheKey) {
    const std::string cases[] = {
        "not json",
        "[]",
        "1e400",
        R"({"cmd":"x","args":{},"callback":-1e400,"error":2,"key":"00112233445566778899aabbccddeeff"})",
        message({{"cmd", "x"}, {"args", json::object()}, {"callback", 1}, {"error", 2}}),
        message({{"cmd", "x"}, {"args", json::object()}, {"callback", 1}, {"error", 2}, {"key", other_key}}),
        message({{"cmd", "x"}, {"args", json::object()}, {"callback", 1}, {"error", 2}, {"key", 7}}),
        message({{"cmd", "x"}, {"args", json::object()}, {"callback", 1}, {"key", key.text()}}),
        message({{"cmd", "x"}, {"args", json::object()}, {"callback", "1"}, {"error", 2}, {"key", key.text()}}),
        message({{"cmd", "x"}, {"args", json::object()}, {"callback", -1}, {"error", 2}, {"key", key.text()}}),
    };
    for (const std::string& text : cases) EXPECT_EQ(decode_message_call(text, key), std::nullopt) << text;
}

TEST(DecodeMessageCall, AnswersBadInputThatCarriedTheKey) {
    auto with = [](json fields) {
        fields["callback"] = 1;
        fields["error"] = 2;
        fields["key"] = key.text();
        return fields.dump();
    };
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {with({{"args", json::object()}}), "invalid call: no command name"},
        {with({{"cmd", ""}, {"args", json::object()}}), "invalid call: no command name"},
        {with({{"cmd", 5}, {"args", json::object()}}), "invalid call: no command name"},
        {with({{"cmd", "x"}, {"args", json::array()}}), "invalid call: the arguments must be a JSON object, not array"},
        {with({{"cmd", "x"}, {"args", json::parse("{\"a\":" + nested(128) + "}")}}),
         "invalid call: the arguments are nested deeper than 128 levels"},
        {with({{"cmd", "x"}, {"args", {{"blob", std::string(tenon::max_call_bytes, 'x')}}}}),
         "invalid call: the arguments are larger than the limit of 8388608 bytes"},
    };
    for (const Case& c : cases) {
        auto decoded = decode_message_call(c.text, key);
        EXPECT_EQ(rejection(decoded), c.want) << c.text.substr(0, 60);
        if (decoded) {
            EXPECT_EQ(decoded->error, 2u);
        }
    }
}

TEST(DecodeMessageCall, ArgumentsMayBeLeftOut) {
    auto decoded = decode_message_call(message({{"cmd", "x"}, {"callback", 1}, {"error", 2}, {"key", key.text()}}), key);
    ASSERT_TRUE(decoded && decoded->call);
    EXPECT_EQ(decoded->call->args, json::object());
}

TEST(AnswerText, ReplacesTextThatIsNotUtf8InsteadOfThrowing) {
    EXPECT_EQ(tenon::answer_text(json("a\xFFz")), "\"a\xEF\xBF\xBDz\"");
}

TEST(InvokeKey, IsThirtyTwoHexDigitsAndNewEveryTime) {
    InvokeKey first = tenon::new_invoke_key();
    InvokeKey second = tenon::new_invoke_key();
    EXPECT_THAT(first.text(), testing::MatchesRegex("[0-9a-f]{32}"));
    EXPECT_NE(first.text(), second.text());
    EXPECT_TRUE(first.matches(first.text()));
    EXPECT_FALSE(first.matches(second.text()));
}

}  // namespace
