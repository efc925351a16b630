/*
 * Writes and reads unsigned integers byte by byte for the icon file writers, shifting values so
 * the bytes come out the same whatever the host's byte order.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace quorvanell::icons {

using Bytes = std::vector<std::uint8_t>;

// PNG and icns store numbers most significant byte first; ICO stores them least significant first.
inline void append_big_endian_32(Bytes& out, std::uint32_t value) {
    // Shifts by 24, 16, 8 and 0, so 0x12345678 appends 12 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void append_little_endian_16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void append_little_endian_32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline std::uint32_t read_big_endian_32(const std::uint8_t* at) {
    // Needs four readable bytes from at, and undoes append_big_endian_32.
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

}  // namespace quorvanell::icons
