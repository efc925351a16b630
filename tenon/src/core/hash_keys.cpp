#include <array>
#include <cstddef>
#include <cstring>

#include "platform/random_source.hpp"
#include "tenon/hash_map.hpp"

namespace tenon {
namespace {

HashKeys draw_hash_keys() {
    std::array<std::byte, 16> bytes;
    platform::fill_random(bytes);
    HashKeys keys;
    std::memcpy(&keys.k0, bytes.data(), sizeof keys.k0);
    std::memcpy(&keys.k1, bytes.data() + sizeof keys.k0, sizeof keys.k1);
    return keys;
}

}  // namespace

HashKeys next_hash_keys() {
    // Drawn once per thread; the maps that follow differ by one in k0, which SipHash spreads
    // over the whole output.
    thread_local HashKeys upcoming = draw_hash_keys();
    const HashKeys current = upcoming;
    ++upcoming.k0;
    return current;
}

}  // namespace tenon
