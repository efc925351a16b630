#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tenon {

// The two 64-bit keys of one keyed hash map.
struct HashKeys {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// Keys for the next hash map made on this thread: the first call on a thread draws 16 bytes
// from the operating system's random source; every call hands out the current pair and then
// counts k0 up by one.
HashKeys next_hash_keys();

// SipHash-1-3 under the map's keys, so that outside input cannot aim at one bucket.
struct KeyedHash {
    HashKeys keys = next_hash_keys();

    // Lets a map keyed by std::string be searched with a std::string_view.
    using is_transparent = void;

    std::size_t operator()(std::string_view bytes) const noexcept;
};

template <class Key, class Value>
using HashMap = std::unordered_map<Key, Value, KeyedHash, std::equal_to<>>;

}  // namespace tenon
