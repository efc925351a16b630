#include <csignal>
#include <cstddef>
#include <new>
#include <memory>

#include <gtest/gtest.h>

namespace {

// More than any machine can give, but small enough that the size computations do not wrap.
constexpr std::size_t impossible = std::size_t{1} << 62;

void* volatile sink;

TEST(OutOfMemoryDeathTest, EveryFormOfNewReportsTheSizeAndAbortsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto aborted = testing::KilledBySignal(SIGABRT);
    const char* report = "^memory allocation of 4611686018427387904 bytes failed\n$";
    EXPECT_EXIT(sink = ::operator new(impossible), aborted, report);
    EXPECT_EXIT(sink = new char[impossible], aborted, report);
    EXPECT_EXIT(sink = ::operator new(impossible, std::nothrow), aborted, report);
    EXPECT_EXIT(sink = ::operator new(impossible, std::align_val_t{64}), aborted, report);
    EXPECT_EXIT(sink = ::operator new[](impossible, std::align_val_t{64}, std::nothrow), aborted, report);
    EXPECT_EXIT(sink = std::make_unique<char[]>(impossible).release(), aborted, report);
}

}  // namespace
