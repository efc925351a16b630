#pragma once

#include <cstdint>
#include <vector>

#include "byte_order.hpp"

namespace quorvanell::icons {

struct IcoImage {
    std::uint32_t size;  // width and height in pixels, 1..256
    Bytes png;
};

// An .ico file whose images are stored as PNG files, in the order given.
Bytes ico_file(const std::vector<IcoImage>& images);

}  // namespace quorvanell::icons
