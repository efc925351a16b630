#pragma once

#include <expected>
#include <span>
#include <string>

#include "rgba_image.hpp"

namespace quorvanell::icons {

// Decodes a PNG file of 8-bit RGBA pixels without interlace, the only kind the artwork uses; any
// other kind, a damaged chunk or a short image is an error naming what was wrong.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> file);

}  // namespace quorvanell::icons
