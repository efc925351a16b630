// The fatal roads of the start-up road, walked through run_application's operations with the
// real context build and the real shell replaced where a road needs it. Each case runs in a
// child process: the roads end the process.

#include <cerrno>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "start_up.hpp"
#include "tenon/fatal.hpp"
#include "tenon/thread.hpp"

namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

#ifdef _WIN32
// What _beginthreadex leaves in _doserrno when the stack cannot be reserved, as the system says it.
constexpr int refusal_code = ERROR_NOT_ENOUGH_MEMORY;
// On Windows the expected text is whatever SystemError::describe gives for the code, so the test
// follows the system's own wording.
const std::string refusal_text = tenon::SystemError{refusal_code}.describe();
#else
constexpr int refusal_code = EAGAIN;
// Elsewhere the text is spelled out, so the check also pins the format that describe produces.
const std::string refusal_text = "Resource temporarily unavailable (os error 11)";
#endif

// Markers that the replaced operations leave on standard error.
constexpr const char* context_built = "[context built]";
constexpr const char* shell_started = "[shell started]";

// Stands in for the spawn operation and never runs the body, so neither the build nor the shell
// can run; the first test checks this through the markers.
std::expected<tenon::JoinHandle<tenon::ShellContext>, tenon::SystemError> refuse_thread(
    tenon::ThreadBuilder, std::move_only_function<tenon::ShellContext()>) {
    return std::unexpected(tenon::SystemError{refusal_code});
}

// Leaves a marker, then builds the real context, so a test can tell that the build ran.
tenon::ShellContext build_and_mark(tenon::AssetTable assets) {
    std::fputs(context_built, stderr);
    return quorvanell::build_shell_context(assets);
}

// Marks first, so the report is checked against a build that really started, then stops through
// fatal inside the build thread.
tenon::ShellContext stop_while_building(tenon::AssetTable) {
    std::fputs(context_built, stderr);
    tenon::fatal("a built-in literal did not parse");
}

std::expected<void, tenon::ShellError> mark_shell(tenon::ShellBuilder, tenon::ShellContext) {
    std::fputs(shell_started, stderr);
    return {};
}

// Returns the error whose text the third test expects after the fixed message.
std::expected<void, tenon::ShellError> fail_shell(tenon::ShellBuilder, tenon::ShellContext) {
    std::fputs(shell_started, stderr);
    return std::unexpected(tenon::ShellError{"no display"});
}

// What the program's entry does around run_application.
int enter(const quorvanell::StartUpOperations& operations) {
    tenon::set_system_and_reported_thread_name("main");
    try {
        quorvanell::run_application(operations);
    } catch (const tenon::FatalStop&) {
        tenon::end_after_fatal_stop();
    }
    return 0;
}

class StartUpRoadDeathTest : public testing::Test {
protected:
    // The threadsafe style reruns the test binary in the child instead of forking the parent,
    // which suits a road that starts threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartUpRoadDeathTest, ARefusedThreadStopsOnMainWithTheSystemsErrorBeforeAnyContextOrShell) {
    // std::exit turns enter's result into the child's status; the refusal must stop on main with
    // status 101 before either marker is written.
    EXPECT_EXIT(std::exit(enter({.spawn = refuse_thread, .build = build_and_mark, .run = mark_shell})),
                testing::ExitedWithCode(101),
                AllOf(HasSubstr("fatal error in thread 'main' at src/start_up.cpp:"),
                      HasSubstr("unable to create thread with 8MiB stack: " + refusal_text),
                      Not(HasSubstr(context_built)), Not(HasSubstr(shell_started))));
}

// The build thread reports its own stop first, then the main thread reports that creation failed,
// and both reports end standard error.
TEST_F(StartUpRoadDeathTest, AFatalStopInsideTheContextBuildGivesTwoReportsAndNoShell) {
#ifdef _WIN32
    // GoogleTest's regular expressions on Windows have no bracket expressions.
    const auto reports = AllOf(HasSubstr("fatal error in thread 'quorvanell-shell-context' at "),
                               testing::EndsWith(": a built-in literal did not parse\nerror: the generated shell "
                                                 "context failed during creation\n"));
#else
    const auto reports = ContainsRegex(
        "fatal error in thread 'quorvanell-shell-context' at [^\n]*:[0-9]+:[0-9]+: a built-in literal did not parse\n"
        "error: the generated shell context failed during creation\n$");
#endif
    // Spawn is left at its default in the operations, so the real thread start runs the failing
    // build.
    EXPECT_EXIT(std::exit(enter({.build = stop_while_building, .run = mark_shell})), testing::ExitedWithCode(101),
                AllOf(reports, Not(HasSubstr(shell_started))));
}

TEST_F(StartUpRoadDeathTest, AFailingShellRunStopsWithTheFixedMessageAndTheShellsError) {
    EXPECT_EXIT(std::exit(enter({.build = build_and_mark, .run = fail_shell})), testing::ExitedWithCode(101),
                AllOf(HasSubstr(context_built), HasSubstr(shell_started),
                      HasSubstr("fatal error in thread 'main' at src/start_up.cpp:"),
                      HasSubstr("error while running the shell application: no display\n")));
}

TEST_F(StartUpRoadDeathTest, AShellThatRunsToItsEndLeavesStatusZero) {
    EXPECT_EXIT(std::exit(enter({.build = build_and_mark, .run = mark_shell})), testing::ExitedWithCode(0),
                AllOf(HasSubstr(context_built), HasSubstr(shell_started), Not(HasSubstr("fatal error"))));
}

// The context is built on its own thread, with the exact stack and the fixed name.
struct SeenByBuild {
    std::string thread;
    std::size_t stack = 0;
};
// Written by the build thread and read on the test thread only after run_application has returned.
SeenByBuild seen;

tenon::ShellContext build_and_look(tenon::AssetTable assets) {
    seen.thread = std::string(tenon::current_thread_name());
#ifdef _WIN32
    ULONG_PTR low = 0, high = 0;  // the reserved range, not just what is committed
    GetCurrentThreadStackLimits(&low, &high);
    // The gap between the two limits is the whole reserved stack, which is what
    // STACK_SIZE_PARAM_IS_A_RESERVATION sets.
    seen.stack = high - low;
#else
    // pthread_getattr_np reports the running thread's actual attributes, its stack size among
    // them.
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &seen.stack);
    pthread_attr_destroy(&attributes);
#endif
    return quorvanell::build_shell_context(assets);
}

// Runs in place of the shell and only checks what the build produced and that the builder arrives
// marked for start-up.
std::expected<void, tenon::ShellError> keep_context(tenon::ShellBuilder builder, tenon::ShellContext context) {
    EXPECT_EQ(context.config.app.windows.size(), 1u);
    EXPECT_TRUE(builder.start_up);
    return {};
}

TEST(StartUpRoad, BuildsTheContextOnANamedThreadWithAnEightMebibyteStack) {
    quorvanell::run_application({.build = build_and_look, .run = keep_context});
    EXPECT_EQ(seen.thread, "quorvanell-shell-context");
    // 8 × 1024 × 1024 bytes, the 8MiB named in the refusal message of the first death test.
    EXPECT_EQ(seen.stack, 8'388'608u);
}

// run_shell is called from a spawned thread and must refuse; the refusal comes back as the joined
// thread's error, and a report naming run_shell_over.cpp goes to standard error.
TEST(RunShell, RefusesToRunOffTheMainThread) {
    testing::internal::CaptureStderr();
    auto handle = tenon::spawn_named_thread<int>(tenon::ThreadBuilder{}, [] {
        auto ran = tenon::run_shell(tenon::new_shell_builder(), quorvanell::build_shell_context({}));
        return ran ? 0 : 1;
    });
    ASSERT_TRUE(handle.has_value());
    auto outcome = tenon::join_thread(std::move(*handle));
    std::string report = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().message, "the shell's event loop must be created on the main thread");
    EXPECT_THAT(report, HasSubstr("' at tenon/src/core/run_shell_over.cpp:"));
}

}  // namespace
