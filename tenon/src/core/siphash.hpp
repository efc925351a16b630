#pragma once

#include <cstdint>
#include <string_view>

#include "tenon/hash_map.hpp"

namespace tenon {

// SipHash with a chosen number of compression and finalisation rounds, 64-bit output.
std::uint64_t siphash(HashKeys keys, std::string_view bytes, int compression_rounds, int finalization_rounds);

}  // namespace tenon
