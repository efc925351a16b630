#pragma once

#include <cstdint>

namespace bench {

// Calls of the global operator new (every form) on this thread so far.
std::uint64_t allocations_so_far();

}  // namespace bench
