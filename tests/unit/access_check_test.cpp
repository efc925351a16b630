/*
 * Tests the access check that decides whether a shell command may run, given its name, window
 * label, web view label and caller origin. Table rows go through expect_decision, which turns the
 * page URL into an origin, calls decide and checks either success or the exact refusal message.
 * One table runs against the rules the application's shell context is built with. The other runs
 * against hand-made AccessRules passed to new_access_check, which cover denials, remote origins,
 * web view patterns and scope ids. Further tests check which grants an allowed call carries and in
 * what order, which commands held_to_grants subjects to grants, and that manifests are kept
 * unchanged.
 */
#include "tenon/access_check.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "context/build_shell_context.hpp"
#include "tenon/fatal.hpp"

namespace {

// Expected outcome of one table row.
enum class Decision { allowed, refused };

// An empty page URL stands for the local origin.
tenon::CallerOrigin origin_of(std::string_view remote_page) {
    if (remote_page.empty()) return tenon::LocalOrigin{};
    return tenon::RemotePage{std::string(remote_page)};
}

// One table row. Its fields are string_views of literals, so whole tables can be constexpr; an
// empty remote_page means the local origin.
struct Call {
    std::string_view command, window, webview, remote_page;
    Decision want;
};

// Runs one call and checks its outcome. The trace names all four inputs, so a failing row inside a
// loop can be found.
void expect_decision(const tenon::AccessCheck& check, const Call& call) {
    SCOPED_TRACE(testing::Message() << "\"" << call.command << "\" from window \"" << call.window
                                    << "\", web view \"" << call.webview << "\", page \"" << call.remote_page
                                    << "\"");
    tenon::CallerOrigin origin = origin_of(call.remote_page);
    auto decision = check.decide({call.command, call.window, call.webview, origin});
    if (call.want == Decision::allowed) {
        // The streamed message is only built when the expectation fails, so error() is only read
        // when there is an error to read.
        EXPECT_TRUE(decision.has_value()) << decision.error().message;
    } else {
        // ASSERT rather than EXPECT, so the next line never reads error() from a successful
        // result.
        ASSERT_FALSE(decision.has_value());
        // The refusal text is fixed; for example, refusing "log" must give exactly "Command log
        // not allowed by ACL".
        EXPECT_EQ(decision.error().message, "Command " + std::string(call.command) + " not allowed by ACL");
    }
}

// A remote page, used to show that grants for the local origin refuse remote callers.
constexpr std::string_view studio_page = "https://studio.quorvanell.com/?v=3";

// Calls checked against the access rules of the built shell context.
constexpr Call application_calls[] = {
    {"plugin:window|inner_size", "main", "main", "", Decision::allowed},
    // Only the whole label "main", case-sensitively; the web view's label cannot rescue it.
    {"plugin:window|inner_size", "Main", "main", "", Decision::refused},
    {"plugin:window|inner_size", "main ", "main", "", Decision::refused},
    {"plugin:window|inner_size", "mainx", "main", "", Decision::refused},
    {"plugin:window|inner_size", "", "main", "", Decision::refused},
    {"plugin:window|inner_size", "MAIN", "MAIN", "", Decision::refused},
    // Every grant is for the local origin.
    {"plugin:window|inner_size", "main", "main", studio_page, Decision::refused},
    {"plugin:tray|set_title", "main", "main", studio_page, Decision::refused},
    // Names are looked up exactly.
    {"plugin:Window|inner_size", "main", "main", "", Decision::refused},
    {"window|inner_size", "main", "main", "", Decision::refused},
    {"plugin:window|inner_size ", "main", "main", "", Decision::refused},
    {"plugin:window|inner", "main", "main", "", Decision::refused},
    {"inner_size", "main", "main", "", Decision::refused},
    {"", "main", "main", "", Decision::refused},
    // Entries outside the default groups grant nothing; "log" is not named by "core".
    {"plugin:app|app_hide", "main", "main", "", Decision::refused},
    {"plugin:window|set_size", "main", "main", "", Decision::refused},
    {"plugin:window|set_title", "main", "main", "", Decision::refused},
    {"plugin:window|start_dragging", "main", "main", "", Decision::refused},
    {"plugin:window|toggle_maximize", "main", "main", "", Decision::refused},
    {"plugin:webview|print", "main", "main", "", Decision::refused},
    {"plugin:log|log", "main", "main", "", Decision::refused},
    {"log", "main", "main", "", Decision::refused},
    // A grant belongs to its key, group included.
    {"plugin:tray|set_title", "main", "main", "", Decision::allowed},
    {"plugin:tray|new", "main", "main", "", Decision::allowed},
    {"plugin:window|activity_name", "main", "main", "", Decision::allowed},
    {"plugin:window|scene_identifier", "main", "main", "", Decision::allowed},
    {"plugin:window|internal_toggle_maximize", "main", "main", "", Decision::allowed},
    {"plugin:webview|webview_size", "main", "main", "", Decision::allowed},
    {"plugin:resources|close", "main", "main", "", Decision::allowed},
    {"plugin:app|tenon_version", "main", "main", "", Decision::allowed},
    {"plugin:menu|append", "main", "main", "", Decision::allowed},
    {"plugin:path|resolve_directory", "main", "main", "", Decision::allowed},
};

TEST(ApplicationAccess, DecidesEachCallOfTheTable) {
    // The context is built from a default-constructed argument, and its access member is the check
    // under test.
    tenon::ShellContext context = quorvanell::build_shell_context({});
    for (const Call& call : application_calls) expect_decision(context.access, call);
}

// An allowed call must point at the very grant stored in the check's rules, not at a copy of it.
TEST(ApplicationAccess, AllowedCallCarriesItsOneGrantWithoutScope) {
    tenon::ShellContext context = quorvanell::build_shell_context({});
    tenon::CallerOrigin local = tenon::LocalOrigin{};
    auto decision = context.access.decide({"plugin:window|inner_size", "main", "main", local});
    ASSERT_TRUE(decision.has_value());
    ASSERT_EQ(decision->grants.size(), 1u);
    // Compares addresses, so decide returns pointers into the check's own rules, and these stay
    // valid while the check lives.
    EXPECT_EQ(decision->grants[0], &context.access.rules().grants.at("plugin:window|inner_size")[0]);
    EXPECT_EQ(decision->grants[0]->scope_id, std::nullopt);
}

// Compiles a glob for the hand-made grants; value() is taken unchecked, so each text here must be
// a valid pattern.
tenon::GlobPattern pattern(std::string_view text) { return tenon::compile_glob_pattern(text).value(); }

std::vector<tenon::GlobPattern> patterns(std::initializer_list<std::string_view> texts) {
    std::vector<tenon::GlobPattern> compiled;
    for (std::string_view text : texts) compiled.push_back(pattern(text));
    return compiled;
}

// Builds a grant from an origin, window globs, web view globs and an optional scope id; an empty
// list compiles to no patterns.
tenon::CommandGrant grant(tenon::CallOrigin origin, std::initializer_list<std::string_view> windows,
                          std::initializer_list<std::string_view> webviews, std::optional<std::uint64_t> scope_id) {
    return {std::move(origin), patterns(windows), patterns(webviews), scope_id};
}

tenon::CallOrigin trusted_remote() { return tenon::RemoteOrigin{pattern("http://127.0.0.1:8080/**")}; }

// The grant is pushed by move, because brace-initialising the vector would copy it out of an
// initializer list.
std::vector<tenon::CommandGrant> one(tenon::CommandGrant only) {
    std::vector<tenon::CommandGrant> grants;
    grants.push_back(std::move(only));
    return grants;
}

// Hand-made rules for what the application's own table never holds: denials, remote origins,
// web-view patterns, several grants and scope ids.
tenon::AccessCheck hand_made_check() {
    tenon::AccessRules rules;
    rules.grants["plugin:demo|denied"] = one(grant(tenon::LocalOrigin{}, {"main"}, {}, std::nullopt));
    // This command has a matching grant and also a denial, so the case can show that the denial
    // wins.
    rules.denied_commands["plugin:demo|denied"] = {};
    rules.grants["plugin:demo|remote"] = one(grant(trusted_remote(), {"main"}, {}, std::nullopt));
    // Grants window "main" or any web view labelled "panel-*", with scope id 7.
    rules.grants["plugin:demo|panel"] = one(grant(tenon::LocalOrigin{}, {"main"}, {"panel-*"}, 7));
    // Three grants in list order with scope ids 1, 2 and 3: local from "main", remote from "main",
    // and local from any window.
    std::vector<tenon::CommandGrant> several;
    several.push_back(grant(tenon::LocalOrigin{}, {"main"}, {}, 1));
    several.push_back(grant(trusted_remote(), {"main"}, {}, 2));
    several.push_back(grant(tenon::LocalOrigin{}, {"*"}, {}, 3));
    rules.grants["plugin:demo|several"] = std::move(several);
    // A denial with no grant at all.
    rules.denied_commands["plugin:demo|only_denied"] = {};
    // Built with no manifests.
    return tenon::new_access_check({}, std::move(rules));
}

// Calls checked against hand_made_check.
constexpr Call hand_made_calls[] = {
    // A denial beats a grant that matches.
    {"plugin:demo|denied", "main", "main", "", Decision::refused},
    {"plugin:demo|only_denied", "main", "main", "", Decision::refused},
    // A remote grant admits only a remote page whose URL matches.
    {"plugin:demo|remote", "main", "main", "http://127.0.0.1:8080/studio/page", Decision::allowed},
    {"plugin:demo|remote", "main", "main", "http://127.0.0.1:9090/studio/page", Decision::refused},
    {"plugin:demo|remote", "main", "main", "", Decision::refused},
    {"plugin:demo|remote", "other", "other", "http://127.0.0.1:8080/studio/page", Decision::refused},
    // A matching web-view label admits a call from a window the grant does not name.
    {"plugin:demo|panel", "other", "panel-1", "", Decision::allowed},
    {"plugin:demo|panel", "main", "other", "", Decision::allowed},
    {"plugin:demo|panel", "other", "other", "", Decision::refused},
    {"plugin:demo|panel", "other", "panel-1", "http://127.0.0.1:8080/", Decision::refused},
};

TEST(AccessDecision, DecidesEachHandMadeCall) {
    tenon::AccessCheck check = hand_made_check();
    for (const Call& call : hand_made_calls) expect_decision(check, call);
}

// Scope id of each grant in an allowed result, in the order decide returned them.
std::vector<std::optional<std::uint64_t>> scope_ids(const tenon::AccessGrant& granted) {
    std::vector<std::optional<std::uint64_t>> ids;
    for (const tenon::CommandGrant* grant : granted.grants) ids.push_back(grant->scope_id);
    return ids;
}

// Traced: a local call from "main" matches grants 1 and 3 but not the remote grant 2, giving {1,
// 3}. From "other" only the "*" grant matches, giving {3}. A matching remote page from "main"
// matches only grant 2.
TEST(AccessDecision, KeepsTheMatchingGrantsInListOrder) {
    tenon::AccessCheck check = hand_made_check();
    struct Case {
        std::string_view window, remote_page;
        std::vector<std::optional<std::uint64_t>> want;
    };
    const Case cases[] = {
        {"main", "", {1, 3}},
        {"other", "", {3}},
        {"main", "http://127.0.0.1:8080/x", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << " " << c.remote_page);
        tenon::CallerOrigin origin = origin_of(c.remote_page);
        // Window and web view get the same label, so only the window globs decide.
        auto decision = check.decide({"plugin:demo|several", c.window, c.window, origin});
        ASSERT_TRUE(decision.has_value());
        EXPECT_EQ(scope_ids(*decision), c.want);
    }
}

// held_to_grants tells whether a call must be checked against the grants at all. Per the cases:
// any command starting with "plugin:" always is; any other command from a remote page always is;
// and from the local origin only when check_app_commands is set.
TEST(AccessDecision, HoldsPluginCommandsAndRemoteCallsToTheGrants) {
    struct Case {
        std::string_view command, remote_page;
        bool check_app_commands;
        bool want;
    };
    constexpr Case cases[] = {
        {"plugin:window|inner_size", "", false, true},
        {"plugin:window|inner_size", "", true, true},
        {"plugin:window|inner_size", "http://127.0.0.1:8080/", false, true},
        // The application's own commands, from its own origin, only when asked for.
        {"save_project", "", false, false},
        {"save_project", "", true, true},
        {"save_project", "http://127.0.0.1:8080/", false, true},
        {"save_project", "http://127.0.0.1:8080/", true, true},
        // Only the exact prefix marks a shell command.
        {"Plugin:window|inner_size", "", false, false},
        {"plugin", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.remote_page << " " << c.check_app_commands);
        tenon::AccessRules rules;
        rules.check_app_commands = c.check_app_commands;
        // Each case builds its own check, so check_app_commands is the only setting that differs.
        tenon::AccessCheck check = tenon::new_access_check({}, std::move(rules));
        EXPECT_EQ(check.held_to_grants(c.command, origin_of(c.remote_page)), c.want);
    }
}

// manifests() must return a map equal to the one passed to new_access_check.
TEST(AccessDecision, KeepsTheManifestsBesideTheRules) {
    tenon::OrderedMap<tenon::PluginPermissionList> manifests;
    manifests["core:demo"].default_group = tenon::PermissionGroup{"default", "", {"allow-x"}};
    tenon::AccessCheck check = tenon::new_access_check(manifests, {});
    EXPECT_EQ(check.manifests(), manifests);
}

}  // namespace
