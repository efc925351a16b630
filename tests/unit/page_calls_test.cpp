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
#include "core/event_hub.hpp"
#include "core/invoke_key.hpp"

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

// A resource's or listener's id; Windows' GoogleTest reads no character classes.
bool is_whole_number(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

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
    PageCalls() {
        // The run's remote key, as a document of another window is handed it.
        runtime.window_created("other");
        remote_run_key = std::string(split_presented_key(key_for(remote_origin, "other")).key);
        local_key = open_document(app_page, app_origin);
    }

    Seen& arrive(PresentedCall presented, std::string body, std::string_view window = "main") {
        Seen& seen = seen_.emplace_back();
        runtime.page_call(
            window, std::move(presented),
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
        return {"POST", call_base + escaped(command), local_key + " 7 8", app_origin};
    }
    // What the handshake hands a document of `origin`: the run's key for it, a dot, the token of
    // the document.
    std::string key_for(std::string_view origin, std::string_view window = "main") {
        return arrive(PresentedMessage{std::string(key_handshake)}, std::string(origin), window).text();
    }
    // A new document of `origin` in "main": committed, then its bridge asks for its key.
    std::string open_document(const std::string& url, std::string_view origin) {
        runtime.page_committed("main", url);
        return key_for(origin);
    }
    static std::string_view run_key(std::string_view presented) { return split_presented_key(presented).key; }
    static std::string_view token(std::string_view presented) { return split_presented_key(presented).document; }

    std::deque<Seen> seen_;
    const std::string app_origin{quorvanell::studio_endpoint()};
    const std::string app_page = app_origin + "/?v=3";
    const std::string remote_origin = "http://127.0.0.1:9";
    std::string remote_run_key;
    std::string local_key;
};

TEST_F(PageCalls, TheLocalKeyGoesOnlyToTheFrontendsOrigin) {
    EXPECT_EQ(run_key(local_key).size(), 32u);
    EXPECT_NE(run_key(local_key), remote_run_key);
    for (std::string_view other : {"null", "", "http://127.0.0.1:9", "https://studio.quorvanell.com.evil",
                                   "http://studio.quorvanell.com", "https://studio.quorvanell.com"}) {
        if (other == app_origin) continue;
        EXPECT_EQ(run_key(key_for(other)), remote_run_key) << other;
    }
    // Each document gets a token of its own: 32 hex digits after the run's key.
    const std::string next = key_for(app_origin);
    EXPECT_EQ(token(next).size(), 32u);
    EXPECT_EQ(token(next).find_first_not_of("0123456789abcdef"), std::string_view::npos);
    EXPECT_NE(token(next), token(local_key));
    EXPECT_EQ(key_for(std::string(5000, 'h')), "<dropped>");
    EXPECT_EQ(key_for(app_origin, "nowhere"), "<dropped>");
}

TEST_F(PageCalls, AMessageIsHeardOnlyWithTheKeyThatFitsThePageAndReadOnlyThen) {
    struct Case {
        std::string key;
        std::string body;
        std::string want;
        bool read;
    };
    const std::string version = "7 8 plugin%3Aapp%7Cversion {}";
    const Case cases[] = {
        {local_key, version, "\"1.0.7\"", true},
        {presented_key(remote_run_key, token(local_key)), version, "<dropped>", false},
        {presented_key("00112233445566778899aabbccddeeff", token(local_key)), version, "<dropped>", false},
        {std::string(run_key(local_key)), version, "<dropped>", false},
        {local_key.substr(0, local_key.size() - 1), version, "<dropped>", false},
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
        EXPECT_THAT(seen.text(), ::testing::StartsWith(c.want)) << c.key << " " << c.body;
        EXPECT_EQ(seen.body_read, c.read) << c.key << " " << c.body;
        EXPECT_TRUE(seen.reply_gone) << c.body;
    }
}

TEST_F(PageCalls, ACallIsHeardOnlyFromTheDocumentThatWasHandedItsKey) {
    const std::string first = local_key;
    // Between the commit of the next document and its asking, no document is heard.
    runtime.page_committed("main", app_page);
    EXPECT_EQ(message(first, "plugin:app|version").text(), "<dropped>");
    const std::string second = key_for(app_origin);
    EXPECT_EQ(message(first, "plugin:app|version").text(), "<dropped>");
    EXPECT_EQ(message(second, "plugin:app|version").text(), "\"1.0.7\"");
    // A document back from the page cache asks again without a commit: the one before ends.
    const std::string restored = key_for(app_origin);
    EXPECT_EQ(message(second, "plugin:app|version").text(), "<dropped>");

    std::string wrong_token = restored;
    wrong_token.back() = wrong_token.back() == '0' ? '1' : '0';
    for (const std::string& presented : {std::string(run_key(restored)) + ".", wrong_token, restored + "0",
                                         std::string(token(restored))}) {
        EXPECT_EQ(message(presented, "plugin:app|version").text(), "<dropped>") << presented;
    }
    EXPECT_EQ(message(restored, "plugin:app|version").text(), "\"1.0.7\"");
}

TEST_F(PageCalls, ADocumentsListenersEndWithItAndNameIt) {
    auto listen = [this](const std::string& key, int handler) {
        return message(key, "plugin:event|listen", R"({"event":"tick","handler":)" + std::to_string(handler) + "}");
    };
    const std::string first = local_key;
    EXPECT_THAT(listen(first, 1).text(), ::testing::Truly(is_whole_number));
    EXPECT_EQ(message(first, "plugin:event|emit", R"({"event":"tick","payload":"secret"})").text(), "null");
    ASSERT_EQ(backend.scripts.size(), 1u);
    EXPECT_NE(backend.scripts[0].second.find('"' + std::string(token(first)) + '"'), std::string::npos);

    const std::string second = open_document(app_page, app_origin);
    // A listen that the first document sent before it went, heard after the second asked.
    EXPECT_EQ(listen(first, 2).text(), "<dropped>");
    EXPECT_EQ(message(second, "plugin:event|emit", R"({"event":"tick","payload":"secret"})").text(), "null");
    EXPECT_EQ(backend.scripts.size(), 1u);
    EXPECT_EQ(runtime.events().listener_count(), 0u);

    EXPECT_THAT(listen(second, 3).text(), ::testing::Truly(is_whole_number));
    EXPECT_EQ(message(second, "plugin:event|emit", R"({"event":"tick"})").text(), "null");
    ASSERT_EQ(backend.scripts.size(), 2u);
    EXPECT_NE(backend.scripts[1].second.find('"' + std::string(token(second)) + '"'), std::string::npos);
    EXPECT_EQ(backend.scripts[1].second.find(std::string(token(first))), std::string::npos);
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
        {"the remote key", with([this](auto& r) { r.call_header = presented_key(remote_run_key, token(local_key)) + " 7 8"; }),
         "<dropped>", false},
        {"no token", with([this](auto& r) { r.call_header = std::string(run_key(local_key)) + " 7 8"; }), "<dropped>",
         false},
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

TEST_F(PageCalls, ThePageMustStillBeOfTheOriginTheKeyWasFor) {
    const std::string remote = open_document("http://127.0.0.1:9/elsewhere", remote_origin);
    EXPECT_EQ(message(presented_key(run_key(local_key), token(remote)), "plugin:app|version").text(), "<dropped>");
    EXPECT_EQ(message(remote, "plugin:app|version").text(), "error: Command plugin:app|version not allowed by ACL");

    const std::string local = open_document(app_page, app_origin);
    runtime.navigation_pending("main", "http://127.0.0.1:9/");
    EXPECT_EQ(message(local, "plugin:app|version").text(), "<dropped>");
    runtime.navigation_pending("main", std::nullopt);
    EXPECT_EQ(message(local, "plugin:app|version").text(), "\"1.0.7\"");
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
    const std::string image = R"({"rgba":[1,2,3,4],"width":1,"height":1})";
    Seen& before = message(local_key, "plugin:image|new", image);
    EXPECT_EQ(before.text(), "<pending>");
    const std::string next = open_document(app_page, app_origin);
    EXPECT_TRUE(backend.serve_until([&] { return before.reply_gone; }));
    EXPECT_EQ(before.text(), "<dropped>");

    Seen& after = message(next, "plugin:image|new", image);
    EXPECT_TRUE(backend.serve_until([&] { return after.answer.has_value(); }));
    EXPECT_THAT(after.text(), ::testing::Truly(is_whole_number));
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
