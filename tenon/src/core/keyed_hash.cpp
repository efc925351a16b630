/*
 * Computes SipHash of a byte string under a 128-bit key: the key is mixed into four state words,
 * each whole little-endian 8-byte word and then one padded last word are absorbed with the
 * compression rounds, and the finalization rounds fold the state into one 64-bit value. KeyedHash
 * uses one compression and three finalization rounds to hash map keys.
 */
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/siphash.hpp"
#include "tenon/hash_map.hpp"

namespace tenon {
namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void absorb(std::uint64_t word, int rounds) {
        v3 ^= word;
        for (int i = 0; i < rounds; ++i) round();
        v0 ^= word;
    }
};

// First byte lowest; a count of 0 gives 0, so an empty tail leaves only the length byte in the
// last word.
std::uint64_t little_endian_word(const char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return word;
}

}  // namespace

std::uint64_t siphash(HashKeys keys, std::string_view bytes, int compression_rounds, int finalization_rounds) {
    SipState state{
        keys.k0 ^ 0x736f6d6570736575ULL,
        keys.k1 ^ 0x646f72616e646f6dULL,
        keys.k0 ^ 0x6c7967656e657261ULL,
        keys.k1 ^ 0x7465646279746573ULL,
    };
    // For 19 bytes whole is 16: two words are absorbed in the loop, and the last three bytes share
    // the final word with the length 19 at the top.
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        state.absorb(little_endian_word(bytes.data() + at, 8), compression_rounds);
    }
    // The last word carries the leftover bytes and the length's low byte on top.
    const std::uint64_t last = little_endian_word(bytes.data() + whole, bytes.size() - whole) |
                               (std::uint64_t{bytes.size() & 0xFF} << 56);
    state.absorb(last, compression_rounds);
    state.v2 ^= 0xFF;
    for (int i = 0; i < finalization_rounds; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

std::size_t KeyedHash::operator()(std::string_view bytes) const noexcept {
    return static_cast<std::size_t>(siphash(keys, bytes, 1, 3));
}

}  // namespace tenon
