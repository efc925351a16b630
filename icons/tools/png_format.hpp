#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What the PNG writer and reader share: the signature and the row filters' predictor.
namespace quorvanell::icons {

inline constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
inline constexpr std::size_t bytes_per_pixel = 4;  // 8-bit RGBA

inline int paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left), to_up = std::abs(estimate - up),
              to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

// The value a filter of `type` (0 none .. 4 Paeth) predicts from the neighbouring bytes.
inline int predicted_byte(int type, int left, int up, int up_left) {
    switch (type) {
        case 1: return left;
        case 2: return up;
        case 3: return (left + up) / 2;
        case 4: return paeth(left, up, up_left);
        default: return 0;
    }
}

}  // namespace quorvanell::icons
