#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tenon {

// An image made by the page: RGBA pixels, 4 bytes a pixel, rows top to bottom.
struct Image {
    static constexpr std::string_view resource_kind = "an image";
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Image&) const = default;
};

// The byte count must be width x height x 4; an image has at least one pixel.
std::expected<Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                                  std::uint32_t height);

enum class ImageFormat { png, ico, jpeg };

// The format by the file's signature; the decoder is only ever handed these three.
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes);

}  // namespace tenon
