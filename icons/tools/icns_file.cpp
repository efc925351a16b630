/*
 * Builds an icns file in memory: a magic and a total length, then each member's type, length and
 * PNG bytes, with every length big-endian.
 */
#include "icns_file.hpp"

namespace quorvanell::icons {

Bytes icns_file(const std::vector<IcnsMember>& members) {
    constexpr std::uint32_t header_size = 8;
    std::uint32_t total = header_size;
    // For example, members of 100 and 200 bytes give a total of 8 + 108 + 208 = 324.
    for (const IcnsMember& member : members) total += header_size + static_cast<std::uint32_t>(member.png.size());

    // Every length, the file's and each member's, counts its own 8-byte header.
    Bytes out{'i', 'c', 'n', 's'};
    append_big_endian_32(out, total);
    for (const IcnsMember& member : members) {
        out.insert(out.end(), member.type.begin(), member.type.end());
        append_big_endian_32(out, header_size + static_cast<std::uint32_t>(member.png.size()));
        out.insert(out.end(), member.png.begin(), member.png.end());
    }
    return out;
}

}  // namespace quorvanell::icons
