// read_png_pixels for builds without libpng (MinGW): the header fields straight from IHDR, the
// rows from the icon tools' decoder, which knows only the one kind of PNG the artwork uses.

#include <cstddef>

#include "png_decode.hpp"
#include "png_pixels.hpp"

namespace quorvanell::testing {
namespace {

constexpr std::size_t ihdr_fields = 8 + 8;  // signature, then the chunk's length and type

std::uint32_t big_endian_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

}  // namespace

std::expected<PngPixels, std::string> read_png_pixels(std::span<const std::uint8_t> file) {
    if (file.size() < ihdr_fields + 13) return std::unexpected("too short for a PNG header");
    auto image = icons::decode_png(file);
    if (!image) return std::unexpected(image.error());
    PngPixels png{
        .width = big_endian_at(file, ihdr_fields),
        .height = big_endian_at(file, ihdr_fields + 4),
        .bit_depth = file[ihdr_fields + 8],
        .colour_type = file[ihdr_fields + 9],
        .interlace = file[ihdr_fields + 12],
    };
    const std::size_t row_bytes = std::size_t{4} * image->width;
    for (std::size_t row = 0; row < image->height; ++row) {
        const auto begin = image->rgba.begin() + static_cast<std::ptrdiff_t>(row * row_bytes);
        png.rows.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(row_bytes));
    }
    return png;
}

}  // namespace quorvanell::testing
