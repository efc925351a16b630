#include "platform/random_source.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tenon/fatal.hpp"

namespace tenon::platform {

void fill_random(std::span<std::byte> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        // getrandom may return fewer bytes than asked, or be interrupted by a signal.
        const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            fatal("the operating system's random source failed: " + std::string(std::strerror(errno)));
        }
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace tenon::platform
