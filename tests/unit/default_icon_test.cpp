/*
 * Checks the embedded default window icon against the committed 32 x 32 PNG, and checks the
 * build-time PNG decoder. The first test decodes the file with the test PNG reader and compares
 * each row with the embedded bytes, top row first. The second requires the alpha channel to hold
 * fully transparent, partly transparent and opaque pixels. PngParts and build_png use zlib to
 * produce a minimal valid 2 x 2 RGBA PNG, and each rejection case changes one part of it so that
 * decode_png must refuse the file.
 */
#include <algorithm>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>
#include <zlib.h>

#include "file_bytes.hpp"
#include "png_decode.hpp"
#include "png_pixels.hpp"
#include "quorvanell/default_window_icon.hpp"

namespace quorvanell {
namespace {

// The path is relative to a source directory supplied by the build at compile time.
const std::filesystem::path icon_32 = std::filesystem::path(QUORVANELL_SOURCE_DIR) / "icons" / "32x32.png";

TEST(DefaultWindowIcon, IsTheCommitted32PixelImageRowByRowFromTheTop) {
    auto png = testing::read_png_pixels(testing::file_bytes(icon_32));
    ASSERT_TRUE(png) << png.error();
    ASSERT_EQ(png->width, default_window_icon_width);
    ASSERT_EQ(png->height, default_window_icon_height);
    ASSERT_EQ(png->colour_type, 6) << "RGBA, so libpng's rows are the icon's bytes untransformed";
    ASSERT_EQ(default_window_icon_rgba.size(), 4096u);

    // 32 pixels of 4 bytes each gives 128 bytes a row.
    constexpr std::size_t row_bytes = 32 * 4;
    for (std::size_t y = 0; y < png->rows.size(); ++y) {
        ASSERT_EQ(png->rows[y].size(), row_bytes);
        const auto icon_row = default_window_icon_rgba.begin() + y * row_bytes;
        EXPECT_TRUE(std::equal(png->rows[y].begin(), png->rows[y].end(), icon_row)) << "row " << y;
    }
    // Row order is only observable if the picture is not the same upside down.
    auto flipped = png->rows;
    std::reverse(flipped.begin(), flipped.end());
    EXPECT_NE(flipped, png->rows);
}

TEST(DefaultWindowIcon, HasTransparentPartlyTransparentAndOpaquePixels) {
    std::size_t transparent = 0, partial = 0, opaque = 0;
    // Starting at index 3 and stepping by 4 visits only the alpha byte of each RGBA pixel.
    for (std::size_t alpha = 3; alpha < default_window_icon_rgba.size(); alpha += 4) {
        const std::uint8_t value = default_window_icon_rgba[alpha];
        // The nested conditional picks which of the three counters to increment.
        ++(value == 0 ? transparent : value == 255 ? opaque : partial);
    }
    EXPECT_GT(transparent, 0u);
    EXPECT_GT(partial, 0u);
    EXPECT_GT(opaque, 0u);
}

// Builds a PNG file chunk by chunk so a case can break exactly one thing.
struct PngParts {
    std::uint32_t width = 2, height = 2;
    std::uint8_t bit_depth = 8, colour_type = 6, interlace = 0;
    // Two rows, each a filter byte followed by 2 pixels of 4 bytes: 2 * 9 = 18 zero bytes, meaning
    // filter type 0 and transparent black pixels.
    std::vector<std::uint8_t> scanlines = std::vector<std::uint8_t>(2 * (1 + 2 * 4), 0);
    bool break_idat_crc = false;
    // The number of bytes dropped from the end of the finished file.
    std::size_t cut_from_end = 0;
};

void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Writes most significant byte first, the order PNG uses for lengths and header fields.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data,
                  bool break_crc = false) {
    append_u32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The CRC covers the chunk type and data but not the length; XOR with break_crc flips its
    // lowest bit when asked.
    append_u32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))) ^ break_crc);
}

std::vector<std::uint8_t> build_png(const PngParts& parts) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    append_u32(header, parts.width);
    append_u32(header, parts.height);
    // Compression and filter method are always 0, and interlace comes from the parts.
    header.insert(header.end(), {parts.bit_depth, parts.colour_type, 0, 0, parts.interlace});
    append_chunk(out, "IHDR", header);
    uLongf size = compressBound(static_cast<uLong>(parts.scanlines.size()));
    std::vector<std::uint8_t> compressed(size);
    // compress updates size to the real compressed length, and the buffer is cut to that length on
    // the next line.
    compress(compressed.data(), &size, parts.scanlines.data(), static_cast<uLong>(parts.scanlines.size()));
    compressed.resize(size);
    append_chunk(out, "IDAT", compressed, parts.break_idat_crc);
    append_chunk(out, "IEND", {});
    // Dropping 6 bytes leaves the 12-byte IEND chunk incomplete.
    out.resize(out.size() - parts.cut_from_end);
    return out;
}

// The build-time decoder must stop the build on anything but a sound 8-bit RGBA image, never
// embed a wrong picture.
TEST(IconPngDecoder, RefusesFilesItCannotDecodeExactly) {
    struct Case {
        std::string_view what;
        PngParts parts;
    };
    PngParts unknown_filter;
    // PNG defines filter types 0 to 4, so a 5 in the first row's filter byte is unknown.
    unknown_filter.scanlines[0] = 5;
    PngParts short_data;
    short_data.scanlines.resize(short_data.scanlines.size() - 1);
    PngParts long_data;
    long_data.scanlines.push_back(0);
    const Case cases[] = {
        {"a broken IDAT CRC", {.break_idat_crc = true}},
        {"RGB without alpha", {.colour_type = 2}},
        {"16 bits a channel", {.bit_depth = 16}},
        {"interlaced", {.interlace = 1}},
        {"zero width", {.width = 0}},
        {"a file cut before IEND", {.cut_from_end = 6}},
        {"filter type 5", unknown_filter},
        {"one byte of pixel data missing", short_data},
        {"one byte of pixel data too many", long_data},
    };
    // The unmodified default parts must decode, so each failure below comes from its single
    // change.
    ASSERT_TRUE(icons::decode_png(build_png({}))) << "the unbroken file must decode";
    for (const Case& c : cases) EXPECT_FALSE(icons::decode_png(build_png(c.parts))) << c.what;
}

}  // namespace
}  // namespace quorvanell
