#pragma once

#include "byte_order.hpp"
#include "rgba_image.hpp"

namespace quorvanell::icons {

// A complete PNG file: signature, IHDR (8-bit RGBA, not interlaced), one IDAT, IEND; no other chunk.
Bytes encode_png(const RgbaImage& image);

}  // namespace quorvanell::icons
