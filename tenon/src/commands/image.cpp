/*
 * Reads image headers and builds RGBA pixel images. sniff_image_format recognises PNG, JPEG and
 * ICO from their leading bytes. declared_image_size reads the width and height a header claims
 * without decoding any pixels: from the PNG IHDR chunk, the first JPEG frame header, or the
 * largest ICO entry. check_image_size and image_from_rgba bound the pixel count and check that a
 * raw buffer's length matches its sides. thumbnail shrinks an image to fit a square box by
 * averaging a 4 by 4 grid of samples for each output pixel.
 */
#include "commands/image.hpp"

#include <algorithm>
#include <array>

namespace tenon {
namespace {

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
    // Too short a buffer simply does not match.
    return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 3> jpeg_signature = {0xff, 0xd8, 0xff};
// Reserved zero, then type 1 (icon); type 2 would be a cursor.
constexpr std::array<std::uint8_t, 4> ico_signature = {0, 0, 1, 0};

// The first byte is the most significant. The caller must make sure at + length is within bounds,
// and length must be at most 4.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = (value << 8) | bytes[at + i];
    return value;
}
std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    std::uint32_t value = 0;
    // The last byte is the most significant: bytes 0x02 0x01 with length 2 read as 0x0102.
    for (std::size_t i = length; i > 0; --i) value = (value << 8) | bytes[at + i - 1];
    return value;
}

// The signature, then the IHDR chunk's length and type, then width and height.
std::optional<ImageSize> png_size(std::span<const std::uint8_t> bytes) {
    // Offsets: "IHDR" at 12 to 16, width at 16, height at 20; 24 bytes covers the end of the
    // height.
    if (bytes.size() < 24 || !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return std::nullopt;
    return ImageSize{big_endian(bytes, 16, 4), big_endian(bytes, 20, 4)};
}

// Walks the segments up to the first frame header (SOF0 to SOF15 without DHT, JPG and DAC).
std::optional<ImageSize> jpeg_size(std::span<const std::uint8_t> bytes) {
    // Starts past the two-byte start-of-image marker. Each pass needs a marker and its two length
    // bytes, hence at + 4.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xff) return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, so the next segment starts at at
        // + 2 + length.
        const std::size_t length = big_endian(bytes, at + 2, 2);
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // After the length come a precision byte at at + 4, the height at at + 5 and the width
            // at at + 7; reading the width needs bytes up to at + 9.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            return ImageSize{big_endian(bytes, at + 7, 2), big_endian(bytes, at + 5, 2)};
        }
        // A length under 2 would not move past the segment itself.
        if (length < 2) return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

// The largest picture of the directory; a byte 0 stands for 256, and a picture stored as PNG
// says its own size.
std::optional<ImageSize> ico_size(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 6) return std::nullopt;
    // The entry count sits at bytes 4 to 5. Each entry is 16 bytes after the 6-byte header, and
    // the size check covers every entry before the loop reads them.
    const std::size_t count = little_endian(bytes, 4, 2);
    if (count == 0 || bytes.size() < 6 + 16 * count) return std::nullopt;
    ImageSize largest;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        ImageSize size{bytes[entry] == 0 ? 256u : bytes[entry], bytes[entry + 1] == 0 ? 256u : bytes[entry + 1]};
        // Where this entry's picture data starts in the file.
        const std::size_t offset = little_endian(bytes, entry + 12, 4);
        if (offset < bytes.size() && starts_with(bytes.subspan(offset), png_signature)) {
            auto inner = png_size(bytes.subspan(offset));
            // An embedded PNG with an unreadable header fails the whole icon, not just this entry.
            if (!inner) return std::nullopt;
            size = *inner;
        }
        // Compared by area; on a tie the earlier entry stays.
        if (size.width * size.height > largest.width * largest.height) largest = size;
    }
    return largest;
}

}  // namespace

std::expected<void, std::string> check_image_size(std::uint64_t width, std::uint64_t height) {
    // Each side is at most 32 bits wide here, so the product fits.
    if (width > UINT32_MAX || height > UINT32_MAX || width * height > max_image_pixels) {
        return std::unexpected("image too large: " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels, at most " + std::to_string(max_image_pixels));
    }
    return {};
}

std::expected<Image, std::string> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                                  std::uint32_t height) {
    if (width == 0 || height == 0) {
        return std::unexpected("an image needs at least one pixel, not " + std::to_string(width) + " x " +
                               std::to_string(height));
    }
    if (auto fits = check_image_size(width, height); !fits) return std::unexpected(fits.error());
    // Two 32-bit factors fit in 64 bits; four times their product might not, so count pixels.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // A 2 x 2 image needs 16 bytes: 15 fails the multiple-of-4 test, and 20 fails the count.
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

std::optional<ImageSize> declared_image_size(std::span<const std::uint8_t> bytes) {
    // An unrecognised format falls to the PNG case, where the signature test fails and nothing is
    // returned.
    switch (sniff_image_format(bytes).value_or(ImageFormat::png)) {
        case ImageFormat::png: return starts_with(bytes, png_signature) ? png_size(bytes) : std::nullopt;
        case ImageFormat::jpeg: return jpeg_size(bytes);
        case ImageFormat::ico: return ico_size(bytes);
    }
    return std::nullopt;
}

Image thumbnail(const Image& image, std::uint32_t box) {
    const std::uint32_t longest = std::max(image.width, image.height);
    // Already fits: the image is returned as a copy.
    if (longest <= box) return image;
    const auto scaled = [&](std::uint32_t side) {
        // 1000 x 500 into a box of 100 gives 100 x 50; a side that would round to 0 becomes 1.
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{side} * box / longest));
    };
    Image small{{}, scaled(image.width), scaled(image.height)};
    small.rgba.resize(std::size_t{4} * small.width * small.height);
    constexpr std::uint32_t grid = 4;
    for (std::uint32_t y = 0; y < small.height; ++y) {
        for (std::uint32_t x = 0; x < small.width; ++x) {
            std::array<std::uint32_t, 4> sum{};
            for (std::uint32_t sy = 0; sy < grid; ++sy) {
                for (std::uint32_t sx = 0; sx < grid; ++sx) {
                    // Sample points spread evenly over the source area of this pixel.
                    const std::uint64_t source_x = ((std::uint64_t{x} * grid + sx) * 2 + 1) * image.width /
                                                   (std::uint64_t{small.width} * grid * 2);
                    const std::uint64_t source_y = ((std::uint64_t{y} * grid + sy) * 2 + 1) * image.height /
                                                   (std::uint64_t{small.height} * grid * 2);
                    const std::uint8_t* pixel = &image.rgba[(source_y * image.width + source_x) * 4];
                    for (std::size_t c = 0; c < 4; ++c) sum[c] += pixel[c];
                }
            }
            std::uint8_t* out = &small.rgba[(std::size_t{y} * small.width + x) * 4];
            // Sixteen samples of at most 255 fit easily in 32 bits; the division truncates the
            // average.
            for (std::size_t c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / (grid * grid));
        }
    }
    return small;
}

}  // namespace tenon
