#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <memory>

#include <gtest/gtest.h>

namespace {

// More than any machine can give, but small enough that the size computations do not wrap.
constexpr std::size_t impossible = std::size_t{1} << 62;

void* volatile sink;

// The system's fail-fast end: SIGABRT on Linux, __fastfail's status on Windows. Neither is
// the 101 of a fatal stop, nor the 3 of Windows's abort.
#ifdef _WIN32
const auto ended_at_once = testing::ExitedWithCode(static_cast<int>(0xC0000409));
#else
const auto ended_at_once = testing::KilledBySignal(SIGABRT);
#endif

// An exit function that would write after the report if the end cleaned up.
void* allocate_after_registering_a_clean_up(std::size_t size) {
    std::atexit([] { std::fputs("cleaned up\n", stderr); });
    return ::operator new(size);
}

TEST(OutOfMemoryDeathTest, EveryFormOfNewReportsTheSizeAndEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* report = "^memory allocation of 4611686018427387904 bytes failed\n$";
    EXPECT_EXIT(sink = ::operator new(impossible), ended_at_once, report);
    EXPECT_EXIT(sink = new char[impossible], ended_at_once, report);
    EXPECT_EXIT(sink = ::operator new(impossible, std::nothrow), ended_at_once, report);
    EXPECT_EXIT(sink = ::operator new(impossible, std::align_val_t{64}), ended_at_once, report);
    EXPECT_EXIT(sink = ::operator new[](impossible, std::align_val_t{64}, std::nothrow), ended_at_once, report);
    EXPECT_EXIT(sink = std::make_unique<char[]>(impossible).release(), ended_at_once, report);
    EXPECT_EXIT(sink = allocate_after_registering_a_clean_up(impossible), ended_at_once, report);
}

}  // namespace
