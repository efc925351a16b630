/*
 * Tests spawn_named_thread and join_thread on a POSIX system. Most tests run look_around inside
 * the new thread and carry what it saw back through the join: the name used in reports, the name
 * the system holds, and the stack size. Other tests check that a move-only result comes out, that
 * a fatal stop or any other escaping exception becomes a failed outcome after a stderr report, and
 * that a stack the system cannot give fails the spawn before the closure runs.
 */
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tenon/thread.hpp"

namespace {

using testing::HasSubstr;

// 8 MiB, which is 8 * 1024 * 1024 bytes.
constexpr std::size_t eight_mib = 8'388'608;

struct SeenByThread {
    std::string report_name;
    std::string system_name;
    std::size_t stack_size = 0;
};

SeenByThread look_around() {
    SeenByThread seen;
    seen.report_name = std::string(tenon::current_thread_name());
    // 16 bytes is the system name limit: up to 15 bytes plus the terminating NUL.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.system_name = name;
    pthread_attr_t attributes;
    // The attributes describe the calling thread, so the size read is the stack this thread was
    // actually given.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &seen.stack_size);
    pthread_attr_destroy(&attributes);
    return seen;
}

tenon::ThreadOutcome<SeenByThread> run_on(tenon::ThreadBuilder builder) {
    auto handle = tenon::spawn_named_thread<SeenByThread>(std::move(builder), look_around);
    if (!handle) ADD_FAILURE() << handle.error().describe();
    return tenon::join_thread(std::move(*handle));
}

TEST(SpawnNamedThread, ReservesExactlyTheRequestedStack) {
    // The stack size must match exactly, not just be at least the size asked for.
    auto outcome = run_on(tenon::set_stack_size(tenon::ThreadBuilder{}, eight_mib));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->stack_size, eight_mib);
}

TEST(SpawnNamedThread, NamesTheThreadForReportsInFullAndForTheSystemCut) {
    struct Case {
        std::string name, system_name;
    };
    // Names longer than 15 bytes are cut for the system only, while reports keep the full name;
    // "exactly-15-byte" fits and stays whole.
    const Case cases[] = {
        {"ctx", "ctx"},
        {"exactly-15-byte", "exactly-15-byte"},
        {"tenon-context-creation", "tenon-context-c"},
        // A cut never splits a character: "é" takes bytes 15 and 16.
        {"fourteen-bytes\xC3\xA9", "fourteen-bytes"},
    };
    for (const Case& c : cases) {
        auto outcome = run_on(tenon::set_thread_name(tenon::ThreadBuilder{}, c.name));
        ASSERT_TRUE(outcome.has_value()) << c.name;
        EXPECT_EQ(outcome->report_name, c.name);
        EXPECT_EQ(outcome->system_name, c.system_name);
    }
}

TEST(SpawnNamedThread, AnUnnamedThreadIsUnnamedInReports) {
    auto outcome = run_on(tenon::ThreadBuilder{});
    ASSERT_TRUE(outcome.has_value());
    // With no name set, reports use "unnamed".
    EXPECT_EQ(outcome->report_name, "unnamed");
}

TEST(SpawnNamedThread, MovesTheClosureResultOutThroughTheJoin) {
    auto owned = std::make_unique<int>(7);
    // unique_ptr cannot be copied, so the result must be moved both out of the closure and out
    // through the join.
    auto handle = tenon::spawn_named_thread<std::unique_ptr<int>>(
        tenon::ThreadBuilder{}, [owned = std::move(owned)]() mutable { return std::move(owned); });
    ASSERT_TRUE(handle.has_value());
    auto outcome = tenon::join_thread(std::move(*handle));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(**outcome, 7);
}

// The report is the first line naming thread and place, then the message, and nothing else.
TEST(SpawnNamedThread, AFatalStopInsideBecomesTheFailedOutcomeAfterItsReport) {
    struct Case {
        std::optional<std::string> name;
        std::string_view reported;
    };
    const Case cases[] = {{"doomed", "doomed"}, {std::nullopt, "unnamed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        tenon::ThreadBuilder builder;
        if (c.name) builder = tenon::set_thread_name(std::move(builder), *c.name);
        // Capture starts before the spawn so that the report written inside the thread is caught.
        testing::internal::CaptureStderr();
        auto handle = tenon::spawn_named_thread<int>(std::move(builder),
                                                     []() -> int { tenon::fatal("context went wrong"); });
        ASSERT_TRUE(handle.has_value());
        auto outcome = tenon::join_thread(std::move(*handle));
        std::string report = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().message, "context went wrong");
        // The whole of stderr must be this single line, and its location must point at this file,
        // where fatal was called.
        EXPECT_THAT(report, testing::MatchesRegex("fatal error in thread '" + std::string(c.reported) +
                                                  "' at tests/unit/thread_test\\.cpp:[0-9]+:[0-9]+: "
                                                  "context went wrong\n"));
    }
}

TEST(SpawnNamedThread, AnyOtherEscapingExceptionIsReportedAsAFatalStop) {
    testing::internal::CaptureStderr();
    auto handle = tenon::spawn_named_thread<int>(tenon::ThreadBuilder{},
                                                 []() -> int { throw std::runtime_error("surprise"); });
    ASSERT_TRUE(handle.has_value());
    auto outcome = tenon::join_thread(std::move(*handle));
    std::string report = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_THAT(outcome.error().message, HasSubstr("surprise"));
    EXPECT_THAT(report, HasSubstr("surprise"));
}

TEST(SpawnNamedThread, AStackTheSystemCannotGiveIsTheSystemsError) {
    bool ran = false;
    // Half of the size_t range is a stack the system cannot give. The spawn fails with a nonzero
    // OS code that describe() quotes, and ran shows the closure never started.
    auto builder = tenon::set_stack_size(tenon::ThreadBuilder{}, std::numeric_limits<std::size_t>::max() / 2);
    auto handle = tenon::spawn_named_thread<int>(std::move(builder), [&ran] { ran = true; return 0; });
    ASSERT_FALSE(handle.has_value());
    EXPECT_NE(handle.error().code, 0);
    EXPECT_THAT(handle.error().describe(), HasSubstr("(os error " + std::to_string(handle.error().code) + ")"));
    EXPECT_FALSE(ran);
}

}  // namespace
