#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace tenon {

// RGBA pixels, 4 bytes a pixel in the order red, green, blue, alpha, rows top to bottom.
struct IconImage {
    std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> rgba;  // borrowed or owned
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::span<const std::uint8_t> pixels() const {
        if (auto* borrowed = std::get_if<std::span<const std::uint8_t>>(&rgba)) return *borrowed;
        return std::get<std::vector<std::uint8_t>>(rgba);
    }
};

}  // namespace tenon
