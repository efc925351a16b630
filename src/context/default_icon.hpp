#pragma once

#include "tenon/icon_image.hpp"

namespace quorvanell {

// The 32 x 32 window icon, borrowing its pixels from constant data.
tenon::IconImage default_icon_image();

}  // namespace quorvanell
