/*
 * Tests the commands of the "app" plugin through the CommandTest fixture. answer runs a command
 * and returns its JSON result, and error returns its error message. The cases cover the identity
 * answers, bundle_type as read from the APPIMAGE environment variable, and listener argument
 * checks. They also show that listeners registered through "app" hear events sent to the App
 * target or broadcast, but not events sent to a window. Each delivery shows up as a script in
 * backend.scripts.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "command_fixture.hpp"
#include "core/bridge_script.hpp"
#include "core/event_hub.hpp"

namespace tenon {
namespace {

using nlohmann::json;

class AppCommands : public testing::CommandTest {};

TEST_F(AppCommands, AnswerTheApplicationsIdentity) {
    const std::pair<std::string_view, json> cases[] = {
        {"version", "1.0.7"},
        {"name", "quorvanell-studio"},
        {"tenon_version", "0.1.0"},
        {"identifier", "com.quorvanell.studio"},
        {"supports_multiple_windows", true},
    };
    for (const auto& [command, want] : cases) EXPECT_EQ(answer("app", command), want) << command;
}

TEST_F(AppCommands, BundleTypeTellsAnAppImageFromABuildTree) {
    // The value is copied now because a later setenv may invalidate the pointer getenv returned;
    // it is restored at the end so other tests see the environment unchanged.
    const char* saved = std::getenv("APPIMAGE");
    const std::string saved_value = saved ? saved : "";
    ::unsetenv("APPIMAGE");
    EXPECT_EQ(answer("app", "bundle_type"), nullptr);
    ::setenv("APPIMAGE", "/home/u/Quorvanell.AppImage", 1);
    EXPECT_EQ(answer("app", "bundle_type"), "appimage");
    ::setenv("APPIMAGE", "", 1);
    // A set but empty APPIMAGE counts as no bundle, the same as an unset one.
    EXPECT_EQ(answer("app", "bundle_type"), nullptr);
    if (saved) ::setenv("APPIMAGE", saved_value.c_str(), 1); else ::unsetenv("APPIMAGE");
}

TEST_F(AppCommands, ApplicationListenersHearBroadcastsAndTheAppTarget) {
    // Handler 9 is the page-side handler number; the returned number is the listener's event id,
    // used later to remove it.
    const json id = answer("app", "register_listener", {{"event", "app:opened"}, {"handler", 9}});
    ASSERT_TRUE(id.is_number());
    // Target "main" names a window, which an application listener does not hear, so no script is
    // run.
    answer("event", "emit_to", {{"event", "app:opened"}, {"target", "main"}, {"payload", 1}});
    EXPECT_TRUE(backend.scripts.empty());
    answer("event", "emit_to", {{"event", "app:opened"}, {"target", {{"kind", "App"}}}, {"payload", 2}});
    answer("event", "emit", {{"event", "app:opened"}, {"payload", 3}});
    ASSERT_EQ(backend.scripts.size(), 2u);
    // Each delivery names handler 9 with its id; the payload reaches the script as JSON text, here
    // "2" and "3".
    const std::vector<HandlerCall> handler{{9, id.get<EventId>()}};
    EXPECT_EQ(backend.scripts[0].second, event_delivery_script(calling_document, "app:opened", handler, "2"));
    EXPECT_EQ(backend.scripts[1].second, event_delivery_script(calling_document, "app:opened", handler, "3"));

    // After removal, a broadcast adds no script.
    answer("app", "remove_listener", {{"event", "app:opened"}, {"eventId", id}});
    answer("event", "emit", {{"event", "app:opened"}});
    EXPECT_EQ(backend.scripts.size(), 2u);
}

TEST_F(AppCommands, ListenerArgumentsAreChecked) {
    EXPECT_EQ(error("app", "register_listener", {{"event", "a b"}, {"handler", 1}}),
              "argument \"event\": invalid event name \"a b\": only letters, digits, \"-\", \"/\", \":\" and \"_\" "
              "are allowed");
    EXPECT_EQ(error("app", "register_listener", {{"event", "ok"}}), "missing argument \"handler\"");
    // A text id is refused even if it holds digits; ids are whole numbers from 0 to 4294967295.
    EXPECT_EQ(error("app", "remove_listener", {{"event", "ok"}, {"eventId", "1"}}),
              "argument \"eventId\" must be a whole number from 0 to 4294967295, not a text");
}

}  // namespace
}  // namespace tenon
