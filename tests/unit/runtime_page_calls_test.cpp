// Page calls as the runtime hears them from a backend: which key a document gets, which calls
// it drops, and which document hears the events its listeners asked for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "context/build_locations.hpp"
#include "core/event_hub.hpp"
#include "core/invoke_key.hpp"

namespace tenon::testing {
namespace {

class RuntimePageCalls : public CommandTest {
protected:
    // What each call was answered, in order; a dropped call adds nothing.
    void call(std::string_view key, std::expected<PageCall, std::string> call) {
        runtime.page_call("main", key, std::move(call), [this](CommandResult result) {
            answers.push_back(result ? result->dump() : "error: " + result.error());
        });
    }
    // A new document of `origin` in "main": committed, then its bridge asks for its key.
    std::string open_document(const std::string& url, std::string_view origin) {
        runtime.page_committed("main", url);
        return runtime.key_for_document("main", origin);
    }
    static std::string_view run_key(std::string_view presented) { return split_presented_key(presented).key; }
    static std::string_view token(std::string_view presented) { return split_presented_key(presented).document; }

    const std::string app_origin{quorvanell::studio_endpoint()};
    const std::string app_page = app_origin + "/?v=3";
    std::vector<std::string> answers;
};

const PageCall version{"plugin:app|version", nlohmann::json::object()};

PageCall event_call(std::string_view command, nlohmann::json args) {
    return {"plugin:event|" + std::string(command), std::move(args)};
}

TEST_F(RuntimePageCalls, TheLocalKeyGoesOnlyToTheFrontendsOrigin) {
    const std::string local = open_document(app_page, app_origin);
    const std::string remote = runtime.key_for_document("main", "http://127.0.0.1:9");
    EXPECT_NE(run_key(local), run_key(remote));
    for (std::string_view other : {"null", "", "https://studio.quorvanell.com.evil", "http://studio.quorvanell.com"}) {
        if (other == app_origin) continue;
        EXPECT_EQ(run_key(runtime.key_for_document("main", other)), run_key(remote)) << other;
    }
    // Each document gets a token of its own: 32 hex digits after the run's key.
    EXPECT_EQ(token(local).size(), 32u);
    EXPECT_EQ(token(local).find_first_not_of("0123456789abcdef"), std::string_view::npos);
    EXPECT_NE(token(local), token(remote));
    EXPECT_EQ(runtime.key_for_document("nowhere", app_origin), "");
}

TEST_F(RuntimePageCalls, ACallIsHeardOnlyWithTheKeyThatFitsThePage) {
    const std::string local = open_document(app_page, app_origin);
    runtime.window_created("other");
    const std::string remote_run_key(run_key(runtime.key_for_document("other", "http://127.0.0.1:9")));
    call(local, version);
    call(presented_key(remote_run_key, token(local)), version);
    call(presented_key("00112233445566778899aabbccddeeff", token(local)), version);
    EXPECT_EQ(answers, (std::vector<std::string>{"\"1.0.7\""}));

    const std::string remote = open_document("http://127.0.0.1:9/elsewhere", "http://127.0.0.1:9");
    answers.clear();
    call(local, version);
    call(presented_key(run_key(local), token(remote)), version);
    call(remote, version);
    EXPECT_EQ(answers, (std::vector<std::string>{"error: Command plugin:app|version not allowed by ACL"}));
}

TEST_F(RuntimePageCalls, ACallIsHeardOnlyFromTheDocumentThatWasHandedItsKey) {
    const std::string first = open_document(app_page, app_origin);
    EXPECT_TRUE(runtime.key_fits("main", first));
    // Between the commit of the next document and its asking, no document is heard.
    runtime.page_committed("main", app_page);
    EXPECT_FALSE(runtime.key_fits("main", first));
    const std::string second = runtime.key_for_document("main", app_origin);
    EXPECT_FALSE(runtime.key_fits("main", first));
    EXPECT_TRUE(runtime.key_fits("main", second));
    // A document back from the page cache asks again without a commit: the one before ends.
    const std::string restored = runtime.key_for_document("main", app_origin);
    EXPECT_FALSE(runtime.key_fits("main", second));
    EXPECT_TRUE(runtime.key_fits("main", restored));

    std::string wrong_token = std::string(run_key(restored)) + '.' + std::string(token(restored));
    wrong_token.back() = wrong_token.back() == '0' ? '1' : '0';
    for (const std::string& presented : {std::string(run_key(restored)), std::string(run_key(restored)) + ".",
                                         wrong_token, restored + "0", std::string(token(restored))}) {
        EXPECT_FALSE(runtime.key_fits("main", presented)) << presented;
        call(presented, version);
    }
    EXPECT_TRUE(answers.empty());
}

TEST_F(RuntimePageCalls, ADocumentsListenersEndWithItAndNameIt) {
    const std::string first = open_document(app_page, app_origin);
    call(first, event_call("listen", {{"event", "tick"}, {"handler", 1}}));
    call(first, event_call("emit", {{"event", "tick"}, {"payload", "secret"}}));
    ASSERT_EQ(backend.scripts.size(), 1u);
    EXPECT_NE(backend.scripts[0].second.find('"' + std::string(token(first)) + '"'), std::string::npos);

    const std::string second = open_document(app_page, app_origin);
    // A listen that the first document sent before it went, heard after the second asked.
    call(first, event_call("listen", {{"event", "tick"}, {"handler", 2}}));
    call(second, event_call("emit", {{"event", "tick"}, {"payload", "secret"}}));
    EXPECT_EQ(backend.scripts.size(), 1u);
    EXPECT_EQ(runtime.events().listener_count(), 0u);

    call(second, event_call("listen", {{"event", "tick"}, {"handler", 3}}));
    call(second, event_call("emit", {{"event", "tick"}}));
    ASSERT_EQ(backend.scripts.size(), 2u);
    EXPECT_NE(backend.scripts[1].second.find('"' + std::string(token(second)) + '"'), std::string::npos);
    EXPECT_EQ(backend.scripts[1].second.find(std::string(token(first))), std::string::npos);
    EXPECT_EQ(answers.size(), 5u);  // the late listen alone was dropped
}

TEST_F(RuntimePageCalls, APageOnItsWayToAnotherOriginIsNoLongerLocal) {
    const std::string local = open_document(app_page, app_origin);
    runtime.navigation_pending("main", "http://127.0.0.1:9/");
    EXPECT_FALSE(runtime.key_fits("main", local));
    runtime.navigation_pending("main", std::nullopt);
    EXPECT_TRUE(runtime.key_fits("main", local));
}

TEST_F(RuntimePageCalls, ADecodingErrorIsAnsweredWithItsControlCharactersEscaped) {
    call(open_document(app_page, app_origin), std::unexpected(std::string("invalid call: last read: '\x01'")));
    EXPECT_EQ(answers, (std::vector<std::string>{"error: invalid call: last read: '\\u0001'"}));
}

}  // namespace
}  // namespace tenon::testing
