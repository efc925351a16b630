/*
 * Tests EventHub, which keeps listeners by event name, target, web view label and document, and
 * turns an emit into one delivery script per web view and document. It also tests the "event"
 * commands reached through the shared command test fixture. Expected scripts are built with
 * event_delivery_script, so the tests check which handlers and payload go where rather than the
 * script's layout, apart from one literal that pins that layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bridge_script.hpp"
#include "core/event_hub.hpp"

namespace tenon {
namespace {

// Every listener of these tests registers from this document, unless a test says otherwise.
constexpr std::string_view document = "d1";

// Expected script for a delivery to the shared document "d1".
std::string delivery(std::string_view event, std::vector<HandlerCall> handlers, std::string_view payload) {
    return event_delivery_script(document, event, handlers, payload);
}

// The error quotes the rejected name and lists the characters that are allowed.
TEST(EventNames, KeepToTheAllowedCharacters) {
    for (std::string_view good : {"window:resized", "a", "Z-9_x/y:z", "menu:File/Open"}) {
        EXPECT_TRUE(check_event_name(good).has_value()) << good;
    }
    for (std::string_view bad : {"", "two words", "a.b", "quote\"", "x);alert(1)//", "é", "tab\t"}) {
        EXPECT_FALSE(check_event_name(bad).has_value()) << bad;
    }
    EXPECT_EQ(check_event_name("a b").error(),
              "invalid event name \"a b\": only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed");
}

class EventHubTest : public ::testing::Test {
protected:
    // Falls back to id 0 on failure, after recording a test failure, so the test can go on.
    EventId listen(std::string event, EventTarget target, std::string webview, std::uint64_t callback) {
        auto id = hub.listen(std::move(event), std::move(target), std::move(webview), std::string(document), callback);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
    static std::vector<std::string> webviews(const std::vector<EventDelivery>& deliveries) {
        std::vector<std::string> labels;
        for (const auto& delivery : deliveries) labels.push_back(delivery.webview);
        return labels;
    }
    EventHub hub;
};

TEST_F(EventHubTest, DeliveryCallsTheBridgeWithEventIdAndPayload) {
    const EventId id = listen("ping", EventTarget::any(), "main", 41);
    const auto deliveries = hub.emit_to(EventTarget::any(), "ping", {{"n", 1}});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].webview, "main");
    // Each HandlerCall pairs the page's callback number (41) with the hub's listener id.
    EXPECT_EQ(deliveries[0].script, delivery("ping", {{41, id}}, "{\"n\":1}"));
}

TEST_F(EventHubTest, EachWebviewGetsOneScriptForAllItsListeners) {
    const EventId a1 = listen("ping", EventTarget::any(), "a", 1);
    const EventId b1 = listen("ping", EventTarget::any(), "b", 2);
    const EventId a2 = listen("ping", EventTarget::any(), "a", 3);
    listen("pong", EventTarget::any(), "a", 4);
    const auto deliveries = hub.emit_to(EventTarget::any(), "ping", "big");
    ASSERT_EQ(deliveries.size(), 2u);
    // Listeners of one web view share a single script, in the order they registered. The "pong"
    // listener is left out.
    EXPECT_EQ(deliveries[0], (EventDelivery{"a", delivery("ping", {{1, a1}, {3, a2}}, "\"big\"")}));
    EXPECT_EQ(deliveries[1], (EventDelivery{"b", delivery("ping", {{2, b1}}, "\"big\"")}));
}

TEST_F(EventHubTest, PayloadTextIsAsciiJsonWhateverItHolds) {
    listen("ping", EventTarget::any(), "main", 1);
    const auto deliveries = hub.emit_to(EventTarget::any(), "ping", "\u2028</script>\");x(\xff");
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].script, delivery("ping", {{1, 1}}, R"("\u2028</script>\");x(\ufffd")"));
}

TEST_F(EventHubTest, AWebviewHoldsABoundedNumberOfListeners) {
    for (std::size_t i = 0; i < max_listeners_per_webview; ++i) listen("ping", EventTarget::any(), "main", i);
    auto refused = hub.listen("ping", EventTarget::any(), "main", "d1", 0);
    ASSERT_FALSE(refused.has_value());
    // The cap counts per web view label. The error names the limit of 10000.
    EXPECT_EQ(refused.error(), "too many event listeners: this page holds 10000, the most a page may; unlisten some first");
    // Other pages keep their own room, and room comes back when a listener goes.
    EXPECT_TRUE(hub.listen("ping", EventTarget::any(), "other", "d1", 0).has_value());
    // Listener ids in a fresh hub start at 1, so this frees one slot for "main" under any event
    // name, and the second listen after it is refused again.
    hub.unlisten("ping", 1);
    EXPECT_TRUE(hub.listen("pong", EventTarget::any(), "main", "d1", 0).has_value());
    EXPECT_FALSE(hub.listen("pong", EventTarget::any(), "main", "d1", 0).has_value());
    // A page that goes takes its count with it.
    hub.forget_webview("main");
    EXPECT_EQ(hub.listener_count("main"), 0u);
    EXPECT_TRUE(hub.listen("ping", EventTarget::any(), "main", "d1", 0).has_value());
    // However many listen, an emit makes one script per web view.
    for (int i = 0; i < 100; ++i) listen("ping", EventTarget::any(), "other", i);
    // 101 listeners on "other" and one on "main" still make just two scripts.
    EXPECT_EQ(hub.emit_to(EventTarget::any(), "ping", 0).size(), 2u);
}

TEST_F(EventHubTest, EmitReachesEveryListenerOfTheEventOnly) {
    listen("ping", EventTarget::any(), "a", 1);
    listen("ping", EventTarget::of_label("b"), "b", 2);
    listen("ping", EventTarget::app(), "c", 3);
    listen("pong", EventTarget::any(), "d", 4);
    EXPECT_EQ(webviews(hub.emit_to(EventTarget::any(), "ping", nullptr)), (std::vector<std::string>{"a", "b", "c"}));
    // Event names are case-sensitive. When an emit goes to any target, a listener's own target
    // does not filter it out.
    EXPECT_TRUE(hub.emit_to(EventTarget::any(), "Ping", nullptr).empty());
}

TEST_F(EventHubTest, EmitToReachesTheTargetAndTheListenersOfEveryTarget) {
    listen("ping", EventTarget::any(), "any", 1);
    listen("ping", EventTarget::of_label("main"), "main", 2);
    listen("ping", EventTarget::of_label("other"), "other", 3);
    listen("ping", EventTarget::app(), "app", 4);
    struct Case { EventTarget target; std::vector<std::string> want; };
    // A listener for any target hears every emit. A labelled or app listener hears emits aimed at
    // it or at any target, and an emit to any target reaches all of them in registration order.
    const Case cases[] = {
        {EventTarget::of_label("main"), {"any", "main"}},
        {EventTarget::of_label("other"), {"any", "other"}},
        {EventTarget::of_label("nobody"), {"any"}},
        {EventTarget::app(), {"any", "app"}},
        {EventTarget::any(), {"any", "main", "other", "app"}},
    };
    for (const Case& c : cases) EXPECT_EQ(webviews(hub.emit_to(c.target, "ping", 1)), c.want) << c.target.label;
}

TEST_F(EventHubTest, UnlistenStopsOnlyThatListener) {
    const EventId first = listen("ping", EventTarget::any(), "main", 1);
    const EventId second = listen("ping", EventTarget::any(), "main", 2);
    EXPECT_NE(first, second);
    // Unlisten removes a listener only when both the event name and the id match.
    hub.unlisten("pong", first);  // the id belongs to another event: nothing happens
    EXPECT_EQ(hub.emit_to(EventTarget::any(), "ping", 0).at(0).script, delivery("ping", {{1, first}, {2, second}}, "0"));
    hub.unlisten("ping", first);
    const auto deliveries = hub.emit_to(EventTarget::any(), "ping", 0);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].script, delivery("ping", {{2, second}}, "0"));
    hub.unlisten("ping", first);  // twice is fine
    EXPECT_EQ(hub.listener_count(), 1u);
}

TEST_F(EventHubTest, EachDocumentGetsAScriptNamingItself) {
    const EventId first = listen("ping", EventTarget::any(), "main", 1);
    const EventId second = hub.listen("ping", EventTarget::any(), "main", "d2", 2).value_or(0);
    const auto deliveries = hub.emit_to(EventTarget::any(), "ping", 0);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0], (EventDelivery{"main", delivery("ping", {{1, first}}, "0")}));
    EXPECT_EQ(deliveries[1], (EventDelivery{"main", event_delivery_script("d2", "ping", {{{2, second}}}, "0")}));
    // The script checks that the bridge function exists before calling it, so a page without the
    // bridge ignores the delivery.
    EXPECT_EQ(deliveries[0].script, R"(typeof tenonDeliver === 'function' && tenonDeliver("d1", "ping 1:1 0");)");
}

TEST_F(EventHubTest, ForgettingAWebviewDropsItsListeners) {
    listen("ping", EventTarget::any(), "main", 1);
    listen("ping", EventTarget::any(), "other", 2);
    hub.forget_webview("main");
    EXPECT_EQ(webviews(hub.emit_to(EventTarget::any(), "ping", 0)), (std::vector<std::string>{"other"}));
}

TEST_F(EventHubTest, ListenRefusesBadNames) {
    EXPECT_FALSE(hub.listen("bad name", EventTarget::any(), "main", "d1", 1).has_value());
    EXPECT_EQ(hub.listener_count(), 0u);
}

}  // namespace
}  // namespace tenon

#include "command_fixture.hpp"

namespace tenon {
namespace {

using nlohmann::json;

// answer, error, backend.scripts and calling_document all come from CommandTest.
class EventCommands : public testing::CommandTest {};

TEST_F(EventCommands, ListenHearsEmitAndEmitToUntilUnlisten) {
    const json id = answer("event", "listen", {{"event", "ping"}, {"target", {{"kind", "Window"}, {"label", "main"}}},
                                               {"handler", 5}});
    answer("event", "emit", {{"event", "ping"}, {"payload", "one"}});
    answer("event", "emit_to", {{"event", "ping"}, {"target", "main"}, {"payload", "two"}});
    // The listener targets "main", so only "one" and "two" make scripts and "three" reaches no
    // one.
    answer("event", "emit_to", {{"event", "ping"}, {"target", "elsewhere"}, {"payload", "three"}});
    ASSERT_EQ(backend.scripts.size(), 2u);
    EXPECT_EQ(backend.scripts[1].first, "main");
    EXPECT_EQ(backend.scripts[1].second,
              event_delivery_script(calling_document, "ping", std::vector<HandlerCall>{{5, id.get<EventId>()}},
                                    "\"two\""));
    answer("event", "unlisten", {{"event", "ping"}, {"eventId", id}});
    answer("event", "emit", {{"event", "ping"}});
    EXPECT_EQ(backend.scripts.size(), 2u);
}

TEST_F(EventCommands, BadArgumentsAreNamed) {
    struct Case {
        std::string_view command;
        json args;
        std::string want;
    };
    // Each bad argument is reported by name. The handler must be a whole number from 0 to
    // 9007199254740992.
    const Case cases[] = {
        {"listen", {{"handler", 1}}, "missing argument \"event\""},
        {"listen", {{"event", "x"}}, "missing argument \"handler\""},
        {"listen", {{"event", "x"}, {"handler", -1}}, "argument \"handler\" must be a whole number from 0 to "
                                                      "9007199254740992, not -1"},
        {"listen", {{"event", "x"}, {"handler", 1}, {"target", {{"kind", "Moon"}}}},
         "argument \"target\" must be a label or {kind: \"Any\" | \"App\" | \"AnyLabel\" | \"Window\" | \"Webview\" | "
         "\"WebviewWindow\", label}"},
        {"listen", {{"event", "x"}, {"handler", 1}, {"target", {{"kind", "Webview"}}}},
         "argument \"target\" of kind \"Webview\" needs a text \"label\""},
        {"emit", {{"event", "no spaces"}}, "argument \"event\": invalid event name \"no spaces\": only letters, "
                                           "digits, \"-\", \"/\", \":\" and \"_\" are allowed"},
        {"emit", {{"event", 3}}, "argument \"event\" must be a text, not 3"},
        {"emit_to", {{"event", "x"}}, "missing argument \"target\""},
        {"unlisten", {{"event", "x"}}, "missing argument \"eventId\""},
    };
    for (const Case& c : cases) EXPECT_EQ(error("event", c.command, c.args), c.want) << c.command << " " << c.args;
    // None of the failed calls left a listener behind.
    EXPECT_EQ(runtime.events().listener_count(), 0u);
}

}  // namespace
}  // namespace tenon
