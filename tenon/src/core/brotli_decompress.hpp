#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tenon {

// The bytes a complete Brotli stream stands for; nothing when the stream is corrupt or cut
// short, so that a damaged asset is never served as garbage.
std::optional<std::vector<std::byte>> brotli_decompress(std::span<const std::byte> compressed);

}  // namespace tenon
