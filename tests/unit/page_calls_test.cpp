// The order of a page call as the core runs it for every transport: which key a document gets, which calls
// are dropped before their body is read, which are answered with an error before their
// arguments are decoded, and what the calls in flight of one page may hold.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "command_fixture.hpp"
#include "context/build_locations.hpp"

namespace tenon::testing {
namespace {

// What became of one call, as its transport saw it.
struct Seen {
    bool body_read = false;
    std::optional<AnswerText> answer;
    bool reply_gone = false;

    bool dropped() const { return reply_gone && !answer; }
    // The answer's text, "error: ..." for an error, "<dropped>" or "<pending>".
    std::string text() const {
        if (answer) return *answer ? **answer : "error: " + answer->error();
        return reply_gone ? "<dropped>" : "<pending>";
    }
};

// A transport's reply that notes what the core did with it.
class NotingReply {
public:
    explicit NotingReply(Seen& seen) : seen_(&seen) {}
    NotingReply(NotingReply&& other) noexcept : seen_(std::exchange(other.seen_, nullptr)) {}
    NotingReply& operator=(NotingReply&&) = delete;
    ~NotingReply() {
        if (seen_ != nullptr) seen_->reply_gone = true;
    }
    void operator()(AnswerText text) { seen_->answer = std::move(text); }

private:
    Seen* seen_;
};

std::string escaped(std::string_view command) {
    std::string out;
    for (char c : command) {
        if (c == ':') out += "%3A";
        else if (c == '|') out += "%7C";
        else out += c;
    }
    return out;
}

class PageCalls : public CommandTest {
protected:
    PageCalls() { runtime.page_committed("main", app_page); }

    Seen& arrive(PresentedCall presented, std::string body) {
        Seen& seen = seen_.emplace_back();
        runtime.page_call(
            "main", std::move(presented),
            [&seen, body = std::move(body)](std::size_t limit) -> std::optional<std::string> {
                seen.body_read = true;
                if (body.size() > limit) return std::nullopt;
                return body;
            },
            NotingReply(seen));
        return seen;
    }
    // [key, "<ids> <escaped command> <arguments>"], as the bridge posts it.
    Seen& message(const std::string& key, std::string_view command, std::string_view args = "{}") {
        return arrive(PresentedMessage{key}, "7 8 " + escaped(command) + " " + std::string(args));
    }
    // A POST to the call base from the app's page.
    PresentedRequest post(std::string_view command) {
        return {"POST", call_base + escaped(command), local_key + " 7 8", std::string(quorvanell::studio_endpoint())};
    }
    // The handshake's answer for a document of `origin`.
    std::string key_for(std::string_view origin) {
        return arrive(PresentedMessage{std::string(key_request)}, std::string(origin)).text();
    }

    std::deque<Seen> seen_;
    const std::string app_page = std::string(quorvanell::studio_endpoint()) + "/?v=3";
    const std::string local_key = key_for(quorvanell::studio_endpoint());
    const std::string remote_key = key_for("http://127.0.0.1:9");
};

TEST_F(PageCalls, TheLocalKeyGoesOnlyToTheFrontendsOrigin) {
    EXPECT_EQ(local_key.size(), 32u);
    EXPECT_NE(local_key, remote_key);
    for (std::string_view other : {"null", "", "http://127.0.0.1:9", "https://studio.quorvanell.com.evil",
                                   "http://studio.quorvanell.com", "https://studio.quorvanell.com"}) {
        if (other == quorvanell::studio_endpoint()) continue;
        EXPECT_EQ(key_for(other), remote_key) << other;
    }
    EXPECT_EQ(key_for(std::string(5000, 'h')), "<dropped>");
}

TEST_F(PageCalls, AMessageIsHeardOnlyWithTheKeyThatFitsThePageAndReadOnlyThen) {
    struct Case {
        std::string key;
        std::string body;
        std::string want;
        bool read;
    };
    const Case cases[] = {
        {local_key, "7 8 plugin%3Aapp%7Cversion {}", "\"1.0.7\"", true},
        {remote_key, "7 8 plugin%3Aapp%7Cversion {}", "<dropped>", false},
        {"00112233445566778899aabbccddeeff", "7 8 plugin%3Aapp%7Cversion {}", "<dropped>", false},
        {local_key.substr(0, 31), "7 8 plugin%3Aapp%7Cversion {}", "<dropped>", false},
        // Nobody could be answered.
        {local_key, "x 8 plugin%3Aapp%7Cversion {}", "<dropped>", true},
        {local_key, "7 8", "<dropped>", true},
        {local_key, "7 8 plugin%3Aapp%7Cversion", "error: invalid call: the arguments are not JSON: ", true},
        {local_key, "7 8 plugin%3 {}", "error: invalid call: malformed command name", true},
        {local_key, "7 8 plugin%3Aapp%7Cversion [1]",
         "error: invalid call: the arguments must be a JSON object, not array", true},
    };
    for (const Case& c : cases) {
        Seen& seen = arrive(PresentedMessage{c.key}, c.body);
        EXPECT_THAT(seen.text(), ::testing::StartsWith(c.want)) << c.body;
        EXPECT_EQ(seen.body_read, c.read) << c.body;
        EXPECT_TRUE(seen.reply_gone) << c.body;
    }
}

TEST_F(PageCalls, ARequestIsHeardOnlyFromThePagesOwnOriginWithItsKeyAndReadOnlyThen) {
    auto with = [this](auto change) {
        PresentedRequest request = post("plugin:app|version");
        change(request);
        return request;
    };
    struct Case {
        std::string_view what;
        PresentedRequest request;
        std::string want;
        bool read;
    };
    const Case cases[] = {
        {"the app's call", post("plugin:app|version"), "\"1.0.7\"", true},
        {"no Origin", with([](auto& r) { r.origin.reset(); }), "<dropped>", false},
        {"another origin", with([](auto& r) { r.origin = "http://127.0.0.1:9"; }), "<dropped>", false},
        {"Origin null", with([](auto& r) { r.origin = "null"; }), "<dropped>", false},
        {"a preflight", with([](auto& r) { r.method = "OPTIONS"; }), "", false},
        {"a preflight from elsewhere", with([](auto& r) { r.method = "OPTIONS";
             r.origin = "http://127.0.0.1:9"; }),
         "<dropped>", false},
        {"GET", with([](auto& r) { r.method = "GET"; }), "<dropped>", false},
        {"no header", with([](auto& r) { r.call_header.reset(); }), "<dropped>", false},
        {"the remote key", with([this](auto& r) { r.call_header = remote_key + " 7 8"; }), "<dropped>", false},
        {"no ids", with([this](auto& r) { r.call_header = local_key; }), "<dropped>", false},
        {"elsewhere on the scheme", with([](auto& r) { r.uri = "tenon://other/plugin%3Aapp%7Cversion"; }),
         "<dropped>", false},
        {"no command", with([](auto& r) { r.uri = call_base; }), "error: invalid call: no command name", false},
        // The access check needs only the name and the caller: refused before the body is read.
        {"not granted", post("plugin:window|set_size"),
         "error: Command plugin:window|set_size not allowed by ACL", false},
        {"not found", post("plugin:tray|new"), "error: Command new not found", false},
    };
    for (const Case& c : cases) {
        Seen& seen = arrive(c.request, "{}");
        EXPECT_EQ(seen.text(), c.want) << c.what;
        EXPECT_EQ(seen.body_read, c.read) << c.what;
    }
}

TEST_F(PageCalls, ArgumentsAreHeldToTheLimitOnBothTransports) {
    // {"a":"xx...x"} of exactly the size given.
    auto args_of_size = [](std::size_t size) { return R"({"a":")" + std::string(size - 8, 'x') + R"("})"; };
    const std::string limit_text = "error: invalid call: the arguments are larger than the limit of 8388608 bytes";
    for (std::size_t size : {max_call_bytes, max_call_bytes + 1}) {
        const std::string want = size == max_call_bytes ? "\"1.0.7\"" : limit_text;
        Seen& by_message = message(local_key, "plugin:app|version", args_of_size(size));
        Seen& by_request = arrive(post("plugin:app|version"), args_of_size(size));
        EXPECT_TRUE(backend.serve_until([&] { return by_message.answer && by_request.answer; })) << size;
        EXPECT_EQ(by_message.text(), want) << size;
        EXPECT_EQ(by_request.text(), want) << size;
    }
}

TEST_F(PageCalls, ThePageMustStillBeTheOneTheKeyWasFor) {
    runtime.page_committed("main", "http://127.0.0.1:9/elsewhere");
    EXPECT_EQ(message(local_key, "plugin:app|version").text(), "<dropped>");
    EXPECT_EQ(message(remote_key, "plugin:app|version").text(),
              "error: Command plugin:app|version not allowed by ACL");

    runtime.page_committed("main", app_page);
    runtime.navigation_pending("main", "http://127.0.0.1:9/");
    EXPECT_EQ(message(local_key, "plugin:app|version").text(), "<dropped>");
    runtime.navigation_pending("main", std::nullopt);
    EXPECT_EQ(message(local_key, "plugin:app|version").text(), "\"1.0.7\"");
}

TEST_F(PageCalls, ErrorsQuoteWhatThePageSentEscaped) {
    EXPECT_EQ(message(local_key, "plugin:window|\x1b[2Jset").text(),
              "error: Command plugin:window|\\u001b[2Jset not allowed by ACL");
    // The parser quotes what it last read: here an unfinished key that turns the text around.
    EXPECT_THAT(message(local_key, "plugin:app|version", "{\"\u202e").text(),
                ::testing::AllOf(::testing::StartsWith("error: invalid call: the arguments are not JSON: "),
                                 ::testing::HasSubstr("\\u202e"), ::testing::Not(::testing::HasSubstr("\u202e"))));
}

TEST_F(PageCalls, AnAnswerReachesOnlyTheDocumentThatMadeTheCall) {
    Seen& before = message(local_key, "plugin:image|new", R"({"rgba":[1,2,3,4],"width":1,"height":1})");
    EXPECT_EQ(before.text(), "<pending>");
    runtime.page_committed("main", app_page);
    EXPECT_TRUE(backend.serve_until([&] { return before.reply_gone; }));
    EXPECT_EQ(before.text(), "<dropped>");

    Seen& after = message(local_key, "plugin:image|new", R"({"rgba":[1,2,3,4],"width":1,"height":1})");
    EXPECT_TRUE(backend.serve_until([&] { return after.answer.has_value(); }));
    EXPECT_THAT(after.text(), ::testing::MatchesRegex("[0-9]+"));
}

// Worker calls stay in flight until their answers are served on the main thread, which the test
// holds back.
TEST_F(PageCalls, TheCallsInFlightOfAPageHoldAtMostTheirBoundAndThePageCanRetry) {
    auto args_of_size = [](std::size_t size) { return "{" + std::string(size - 1, ' '); };
    std::vector<Seen*> held;
    for (std::size_t size : {max_call_bytes, max_call_bytes, max_call_bytes, max_call_bytes - 1, std::size_t{1}}) {
        held.push_back(&message(local_key, "plugin:image|from_bytes", args_of_size(size)));
        EXPECT_EQ(held.back()->text(), "<pending>") << held.size();
    }
    static_assert(4 * max_call_bytes == max_bytes_in_flight);
    const std::string busy = "error: busy: the calls in flight of this page would hold more than 33554432 bytes of "
                             "arguments; try again once some are answered";
    EXPECT_EQ(message(local_key, "plugin:image|from_bytes", " ").text(), busy);
    // A call of the main thread that waits for nothing is answered at once all the same.
    EXPECT_EQ(message(local_key, "plugin:app|version").text(), "\"1.0.7\"");
    // Another transport, the same page: the same bound.
    EXPECT_EQ(arrive(post("plugin:image|from_bytes"), " ").text(), busy);

    EXPECT_TRUE(backend.serve_until([&] { return std::ranges::all_of(held, [](Seen* s) { return s->reply_gone; }); }));
    Seen& retried = message(local_key, "plugin:image|from_bytes", args_of_size(max_call_bytes));
    EXPECT_TRUE(backend.serve_until([&] { return retried.answer.has_value(); }));
    EXPECT_THAT(retried.text(), ::testing::StartsWith("error: invalid call: the arguments are not JSON"));
}

}  // namespace
}  // namespace tenon::testing
