/*
 * Builds an .ico file in memory: a six-byte header, one sixteen-byte directory entry per image,
 * then all PNG payloads in the same order. Each entry gives its payload's size and absolute
 * offset.
 */
#include "ico_file.hpp"

#include <stdexcept>

namespace quorvanell::icons {

Bytes ico_file(const std::vector<IcoImage>& images) {
    constexpr std::uint32_t header_size = 6, entry_size = 16;
    Bytes out;
    append_little_endian_16(out, 0);  // reserved
    append_little_endian_16(out, 1);  // icon, not cursor
    append_little_endian_16(out, static_cast<std::uint16_t>(images.size()));

    // The first payload starts right after the directory. With three images it starts at 6 + 16 ×
    // 3 = 54, and each later offset adds the previous payload's size.
    std::uint32_t offset = header_size + entry_size * static_cast<std::uint32_t>(images.size());
    for (const IcoImage& image : images) {
        if (image.size == 0 || image.size > 256) throw std::invalid_argument("icon sizes run from 1 to 256");
        // The one-byte size fields store 256 as 0.
        const auto side = static_cast<std::uint8_t>(image.size == 256 ? 0 : image.size);
        out.insert(out.end(), {side, side, 0, 0});  // width, height, no palette, reserved
        append_little_endian_16(out, 1);            // planes
        append_little_endian_16(out, 32);           // bits per pixel
        append_little_endian_32(out, static_cast<std::uint32_t>(image.png.size()));
        append_little_endian_32(out, offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const IcoImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
    return out;
}

}  // namespace quorvanell::icons
