#pragma once

#include <array>
#include <cstdint>
#include <tuple>

namespace quorvanell {

// The main window's default icon: the pixels of icons/32x32.png, decoded when the program is
// built, 4 bytes a pixel (red, green, blue, alpha), rows top to bottom.
inline constexpr std::uint32_t default_window_icon_width = 32, default_window_icon_height = 32;
extern const std::array<std::uint8_t, 4096> default_window_icon_rgba;

static_assert(std::tuple_size_v<decltype(default_window_icon_rgba)> ==
              default_window_icon_width * default_window_icon_height * 4);

}  // namespace quorvanell
