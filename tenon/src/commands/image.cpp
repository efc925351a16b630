#include "commands/image.hpp"

#include <algorithm>
#include <array>

namespace tenon {
namespace {

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
    return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 3> jpeg_signature = {0xff, 0xd8, 0xff};
// Reserved zero, then type 1 (icon); type 2 would be a cursor.
constexpr std::array<std::uint8_t, 4> ico_signature = {0, 0, 1, 0};

}  // namespace

std::expected<Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                                  std::uint32_t height) {
    if (width == 0 || height == 0) {
        return std::unexpected("an image needs at least one pixel, not " + std::to_string(width) + " x " +
                               std::to_string(height));
    }
    // Two 32-bit factors fit in 64 bits; four times their product might not, so count pixels.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (rgba.size() % 4 != 0 || rgba.size() / 4 != pixels) {
        return std::unexpected("argument \"rgba\" holds " + std::to_string(rgba.size()) + " bytes, but " +
                               std::to_string(width) + " x " + std::to_string(height) + " pixels need " +
                               std::to_string(pixels) + " x 4");
    }
    return Image{std::move(rgba), width, height};
}

std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes) {
    if (starts_with(bytes, png_signature)) return ImageFormat::png;
    if (starts_with(bytes, jpeg_signature)) return ImageFormat::jpeg;
    if (starts_with(bytes, ico_signature)) return ImageFormat::ico;
    return std::nullopt;
}

}  // namespace tenon
