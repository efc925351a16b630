// Page calls as the runtime hears them from a backend: which key a document gets and which
// calls it drops.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "context/build_locations.hpp"

namespace tenon::testing {
namespace {

class RuntimePageCalls : public CommandTest {
protected:
    RuntimePageCalls() { runtime.page_committed("main", app_page); }

    // What each call was answered, in order; a dropped call adds nothing.
    void call(std::string_view key, std::expected<PageCall, std::string> call) {
        runtime.page_call("main", key, std::move(call), [this](CommandResult result) {
            answers.push_back(result ? result->dump() : "error: " + result.error());
        });
    }

    const std::string app_page = std::string(quorvanell::studio_endpoint()) + "/?v=3";
    const std::string local_key = runtime.key_for_origin(quorvanell::studio_endpoint());
    const std::string remote_key = runtime.key_for_origin("http://127.0.0.1:9");
    std::vector<std::string> answers;
};

const PageCall version{"plugin:app|version", nlohmann::json::object()};

TEST_F(RuntimePageCalls, TheLocalKeyGoesOnlyToTheFrontendsOrigin) {
    EXPECT_NE(local_key, remote_key);
    for (std::string_view other : {"null", "", "http://127.0.0.1:9", "https://studio.quorvanell.com.evil",
                                   "http://studio.quorvanell.com"}) {
        if (other == quorvanell::studio_endpoint()) continue;
        EXPECT_EQ(runtime.key_for_origin(other), remote_key) << other;
    }
}

TEST_F(RuntimePageCalls, ACallIsHeardOnlyWithTheKeyThatFitsThePage) {
    call(local_key, version);
    call(remote_key, version);
    call("00112233445566778899aabbccddeeff", version);
    EXPECT_EQ(answers, (std::vector<std::string>{"\"1.0.7\""}));

    runtime.page_committed("main", "http://127.0.0.1:9/elsewhere");
    answers.clear();
    call(local_key, version);
    call(remote_key, version);
    EXPECT_EQ(answers, (std::vector<std::string>{"error: Command plugin:app|version not allowed by ACL"}));
}

TEST_F(RuntimePageCalls, APageOnItsWayToAnotherOriginIsNoLongerLocal) {
    runtime.navigation_pending("main", "http://127.0.0.1:9/");
    EXPECT_FALSE(runtime.key_fits("main", local_key));
    runtime.navigation_pending("main", std::nullopt);
    EXPECT_TRUE(runtime.key_fits("main", local_key));
}

TEST_F(RuntimePageCalls, ADecodingErrorIsAnsweredWithItsControlCharactersEscaped) {
    call(local_key, std::unexpected(std::string("invalid call: last read: '\x01'")));
    EXPECT_EQ(answers, (std::vector<std::string>{"error: invalid call: last read: '\\u0001'"}));
}

}  // namespace
}  // namespace tenon::testing
