// The start-up order of run_shell over the tests' fake backend, linked through the same
// make_backend() seam as the GTK and Windows backends: nothing in the core or the commands
// knows which backend it runs on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/build_shell_context.hpp"
#include "core/runtime.hpp"
#include "fake_backend.hpp"
#include "tenon/shell.hpp"

namespace tenon {
namespace {

// What the next backend of the start-up order does, and what it saw.
struct Script {
    std::optional<std::string> engine_problem;
    std::optional<std::string> window_problem;
    std::vector<std::string> seen;
};
Script* script = nullptr;

class HeadlessShell : public ::testing::Test {
protected:
    HeadlessShell() { script = &run; }
    ~HeadlessShell() override { script = nullptr; }

    // Runs the shell with the application's own context; the start-up hook notes what it found
    // and closes every window, as a user would.
    std::expected<void, ShellError> start() {
        ShellBuilder builder = new_shell_builder();
        builder.set_start_up_hook([](App& app) -> std::expected<void, StartUpError> {
            Runtime& runtime = app.runtime();
            script->seen.push_back("start-up hook");
            for (const std::string& label : runtime.window_labels()) {
                runtime.backend().close_window(label);
            }
            return {};
        });
        return run_shell(std::move(builder), quorvanell::build_shell_context({}));
    }

    Script run;
};

TEST_F(HeadlessShell, OpensTheWindowsThenRunsTheHookAndEndsWithTheLastWindow) {
    ASSERT_TRUE(start().has_value());
    EXPECT_THAT(run.seen, ::testing::ElementsAre("attach", "open display and engine", "default icon 32x32", "run loop",
                                                 ::testing::StartsWith("window main at https://"), "start-up hook",
                                                 "close main", "loop ended"));
    EXPECT_THAT(run.seen[4], ::testing::HasSubstr(" with 2 start scripts"));
}

TEST_F(HeadlessShell, AnUnusableEngineIsShownAsAnErrorAndNothingOpens) {
    run.engine_problem = "no engine here";
    auto ran = start();
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().message, "no engine here");
    EXPECT_THAT(run.seen, ::testing::ElementsAre("attach", "open display and engine", "Error: no engine here"));
}

TEST_F(HeadlessShell, AWindowThatCannotOpenEndsTheRunBeforeTheHook) {
    run.window_problem = "no room";
    auto ran = start();
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().message, "cannot create the window main: no room");
    EXPECT_THAT(run.seen, ::testing::Not(::testing::Contains("start-up hook")));
}

}  // namespace

std::unique_ptr<Backend> make_backend() {
    auto backend = std::make_unique<testing::FakeBackend>(script->seen);
    backend->engine_problem = script->engine_problem;
    backend->window_problem = script->window_problem;
    return backend;
}

}  // namespace tenon
