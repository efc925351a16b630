#pragma once

#include <cstdint>

#include "rgba_image.hpp"

namespace quorvanell::icons {

// The application's mark at `size` x `size` pixels: a bold geometric "Q" on a rounded-square tile.
RgbaImage draw_mark(std::uint32_t size);

}  // namespace quorvanell::icons
