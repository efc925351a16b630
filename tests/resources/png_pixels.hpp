#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quorvanell::testing {

// A PNG file as libpng reads it, untransformed: the header fields and the rows as stored.
struct PngPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    int interlace = 0;
    std::vector<std::vector<std::uint8_t>> rows;  // top to bottom
};

std::expected<PngPixels, std::string> read_png_pixels(std::span<const std::uint8_t> file);

}  // namespace quorvanell::testing
