/*
 * Wraps the constant window icon pixels and size as an IconImage; the span views the pixel data
 * rather than copying it.
 */
#include "context/default_icon.hpp"

#include <span>

#include "quorvanell/default_window_icon.hpp"

namespace quorvanell {

tenon::IconImage default_icon_image() {
    return {
        .rgba = std::span<const std::uint8_t>(default_window_icon_rgba),
        .width = default_window_icon_width,
        .height = default_window_icon_height,
    };
}

}  // namespace quorvanell
