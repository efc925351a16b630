// The stack a thread is started with, on both systems: the size asked for, or a refusal before
// the thread exists when the system's interface cannot carry the size.

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cstddef>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "tenon/thread.hpp"

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// What the system reserved for the calling thread's stack.
std::size_t reserved_stack() {
#ifdef _WIN32
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return high - low;
#else
    pthread_attr_t attributes;
    std::size_t size = 0;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
#endif
}

std::expected<std::size_t, tenon::SystemError> stack_of_thread_asking_for(std::size_t bytes, bool& ran) {
    ran = false;
    auto handle = tenon::spawn_named_thread<std::size_t>(tenon::set_stack_size(tenon::ThreadBuilder{}, bytes),
                                                         [&ran] {
                                                             ran = true;
                                                             return reserved_stack();
                                                         });
    if (!handle) return std::unexpected(handle.error());
    auto outcome = tenon::join_thread(std::move(*handle));
    if (!outcome) ADD_FAILURE() << outcome.error().message;
    return outcome.value_or(0);
}

TEST(ThreadStack, ReservesTheSizeAskedFor) {
    std::size_t sizes[] = {
        8 * mib,
#ifdef _WIN32
        // The largest size _beginthreadex can carry.
        std::numeric_limits<unsigned>::max(),
#endif
    };
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        bool ran = false;
        auto reserved = stack_of_thread_asking_for(size, ran);
        ASSERT_TRUE(reserved.has_value()) << reserved.error().describe();
        EXPECT_TRUE(ran);
        // Windows rounds a reservation up to its allocation granularity of 64 KiB.
        EXPECT_GE(*reserved, size);
        EXPECT_LT(*reserved, size + 64 * 1024);
    }
}

#ifdef _WIN32
TEST(ThreadStack, ASizeBeyondThirtyTwoBitsIsRefusedBeforeTheThreadStarts) {
    const std::size_t four_gib = std::size_t{std::numeric_limits<unsigned>::max()} + 1;
    // Cut to 32 bits these would be the file's default stack and 8 MiB.
    for (std::size_t size : {four_gib, four_gib + 8 * mib, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(size);
        bool ran = false;
        auto reserved = stack_of_thread_asking_for(size, ran);
        ASSERT_FALSE(reserved.has_value());
        EXPECT_EQ(reserved.error().code, ERROR_ARITHMETIC_OVERFLOW);
        EXPECT_FALSE(ran);
    }
}
#endif

}  // namespace
