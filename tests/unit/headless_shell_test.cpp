// The start-up order of run_shell over a backend of the test's own, linked through the same
// make_backend() seam as the GTK and Windows backends: nothing in the core or the commands
// knows which backend it runs on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "context/build_shell_context.hpp"
#include "core/backend.hpp"
#include "core/backend_host.hpp"
#include "core/runtime.hpp"
#include "tenon/shell.hpp"

namespace tenon {
namespace {

// What the next headless backend does, and what it saw.
struct Script {
    std::optional<std::string> engine_problem;
    std::optional<std::string> window_problem;
    std::vector<std::string> seen;
};
Script* script = nullptr;

class HeadlessBackend final : public Backend {
public:
    void attach(BackendHost& host) override {
        host_ = &host;
        script->seen.push_back("attach");
    }
    std::expected<void, std::string> open_display_and_engine() override {
        script->seen.push_back("open display and engine");
        if (script->engine_problem) return std::unexpected(*script->engine_problem);
        return {};
    }
    void set_default_icon(const IconImage& icon) override {
        script->seen.push_back("default icon " + std::to_string(icon.width) + "x" + std::to_string(icon.height));
    }
    BridgeEngine bridge_engine() const override { return {"(message) => Promise.resolve(message)", "test://call/"}; }
    void run_loop() override {
        script->seen.push_back("run loop");
        running_ = true;
        while (running_ && !posted_.empty()) {
            auto work = std::move(posted_.front());
            posted_.pop_front();
            work();
        }
        script->seen.push_back("loop ended");
    }
    void quit_loop() override { running_ = false; }
    void run_posted_work() override {}
    bool on_main_thread() const override { return true; }
    void post_to_main(std::move_only_function<void()> work) override { posted_.push_back(std::move(work)); }
    std::expected<void, std::string> create_window(const WindowSpec& spec, const WindowPage& page) override {
        if (script->window_problem) return std::unexpected(*script->window_problem);
        script->seen.push_back("window " + spec.label + " at " + page.url + " with " +
                               std::to_string(page.scripts.size()) + " start scripts");
        host_->window_created(spec.label);
        host_->page_committed(spec.label, page.url);
        return {};
    }
    void close_window(std::string_view label) override {
        script->seen.push_back("close " + std::string(label));
        host_->window_destroyed(label);
    }
    void evaluate_script(std::string_view, std::string) override {}
    void show_error_dialog(std::string_view title, std::string_view text) override {
        script->seen.push_back(std::string(title) + ": " + std::string(text));
    }

private:
    BackendHost* host_ = nullptr;
    std::deque<std::move_only_function<void()>> posted_;
    bool running_ = false;
};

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
            for (const std::string& label : std::vector<std::string>(runtime.window_labels())) {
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

std::unique_ptr<Backend> make_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace tenon
