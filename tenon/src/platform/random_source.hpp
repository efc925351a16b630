#pragma once

#include <cstddef>
#include <span>

namespace tenon::platform {

// Fills `out` from the operating system's cryptographic random source. Hash keys and invoke
// keys cannot do without it, so a failure is a fatal stop.
void fill_random(std::span<std::byte> out);

}  // namespace tenon::platform
