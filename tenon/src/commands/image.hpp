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
    std::uint64_t pixel_count() const { return std::uint64_t{width} * height; }
    bool operator==(const Image&) const = default;
};

// One image: 8192 x 4096 (128 MiB of RGBA). No studio page comes near it, and a few decodes
// at once, each with the decoder's own buffer beside ours, stay well under a gigabyte.
inline constexpr std::uint64_t max_image_pixels = std::uint64_t{1} << 25;
// All images alive at once, with those being decoded: three at the largest size (384 MiB), which
// leaves the rest of half a gigabyte for what else the shell holds while a page floods it.
inline constexpr std::uint64_t max_live_image_pixels = 3 * max_image_pixels;
// An image file; a PNG that large would hold more pixels than an image may have anyway.
inline constexpr std::uint64_t max_image_file_bytes = std::uint64_t{64} << 20;

// The byte count must be width x height x 4; an image has at least one pixel and at most
// max_image_pixels.
[[nodiscard]] std::expected<Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                                  std::uint32_t height);

// "image too large: 20000 x 20000 pixels, at most ..." when the size passes the cap.
[[nodiscard]] std::expected<void, std::string> check_image_size(std::uint64_t width, std::uint64_t height);

enum class ImageFormat { png, ico, jpeg };

// The format by the file's signature; the decoder is only ever handed these three.
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes);

struct ImageSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool operator==(const ImageSize&) const = default;
};
// The size that the file's header declares, read before anything is decoded: PNG's IHDR,
// JPEG's frame header, or the largest picture of an ICO directory. None when the header is
// cut short or damaged (the decoder then has its say).
std::optional<ImageSize> declared_image_size(std::span<const std::uint8_t> bytes);

// A copy no larger than `box` x `box` pixels, for a menu icon; the cost does not grow with the
// image, since each pixel of the copy averages a fixed grid of samples.
Image thumbnail(const Image& image, std::uint32_t box);

}  // namespace tenon
