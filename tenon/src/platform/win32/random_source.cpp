/*
 * Fills a buffer from the system's preferred random generator through BCryptGenRandom. It splits
 * the buffer into calls of at most a ULONG's worth of bytes, and stops the program through fatal
 * on the first failed call.
 */
#include "platform/random_source.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "tenon/fatal.hpp"

namespace tenon::platform {

void fill_random(std::span<std::byte> out) {
    // One call takes at most a ULONG's worth of bytes.
    constexpr std::size_t most = std::numeric_limits<ULONG>::max();
    for (std::size_t filled = 0; filled < out.size();) {
        const auto count = static_cast<ULONG>(std::min(out.size() - filled, most));
        const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data() + filled), count,
                                                BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        // A negative NTSTATUS is a failure; its code is printed as eight hex digits in the fatal
        // message.
        if (status < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
            fatal("the operating system's random source failed: NTSTATUS " + std::string(code));
        }
        filled += count;
    }
}

}  // namespace tenon::platform
