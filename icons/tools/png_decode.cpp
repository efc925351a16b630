/*
 * Parses a PNG byte buffer into an RgbaImage. It checks the signature and reads chunks with CRC
 * checks, then validates IHDR and joins every IDAT payload until IEND. It inflates that data to
 * exactly the expected scanline size and reverses the row filters. Each step reports failure as a
 * string through std::expected rather than throwing, and decode_png passes the first failure
 * straight back.
 */
#include "png_decode.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include <zlib.h>

#include "png_format.hpp"

#include "byte_order.hpp"

namespace quorvanell::icons {
namespace {

// Far above any icon; keeps a damaged header from asking for gigabytes.
constexpr std::uint32_t largest_side = 4096;

// Views into the caller's file bytes, valid only while that buffer lives.
struct Chunk {
    std::string_view type;
    std::span<const std::uint8_t> data;
};

// Reads the chunk starting at `at` and, only on success, advances `at` past its length, type, data
// and CRC (12 bytes plus the data).
std::expected<Chunk, std::string> read_chunk(std::span<const std::uint8_t> file, std::size_t& at) {
    if (file.size() - at < 12) return std::unexpected("the file ends inside a chunk header");
    const std::uint32_t length = read_big_endian_32(file.data() + at);
    // The length is compared with the remaining bytes minus 12 rather than added to `at`, so a
    // huge stored length cannot overflow the sum; the subtraction cannot underflow after the check
    // above.
    if (length > file.size() - at - 12) return std::unexpected("a chunk runs past the end of the file");
    const std::uint8_t* type = file.data() + at + 4;
    const std::uint32_t stored_crc = read_big_endian_32(type + 4 + length);
    // The CRC runs over the four type bytes and the data, as append_chunk in the encoder writes
    // it.
    if (crc32(0, type, 4 + length) != stored_crc) return std::unexpected("a chunk fails its CRC check");
    at += 12 + std::size_t{length};
    return Chunk{{reinterpret_cast<const char*>(type), 4}, {type + 4, length}};
}

std::expected<RgbaImage, std::string> read_header(std::span<const std::uint8_t> data) {
    if (data.size() != 13) return std::unexpected("IHDR is not 13 bytes long");
    RgbaImage image{read_big_endian_32(data.data()), read_big_endian_32(data.data() + 4), {}};
    if (image.width == 0 || image.height == 0 || image.width > largest_side || image.height > largest_side)
        return std::unexpected("the image size is out of range");
    // Byte 8 is the bit depth and byte 9 the colour type; 8 and 6 are the only pair accepted.
    if (data[8] != 8 || data[9] != 6) return std::unexpected("the image is not 8-bit RGBA");
    if (data[10] != 0 || data[11] != 0) return std::unexpected("unknown compression or filter method");
    if (data[12] != 0) return std::unexpected("interlaced images are not supported");
    return image;
}

// Reverses the per-row filters into the image's pixel buffer; the row above the first counts as zero.
std::expected<void, std::string> unfilter(std::span<const std::uint8_t> scanlines, RgbaImage& image) {
    // Stride counts bytes per row without the filter byte: width 16 gives 64, and each input row
    // is 65 bytes.
    const std::size_t stride = std::size_t{image.width} * bytes_per_pixel;
    image.rgba.assign(stride * image.height, 0);
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t type = scanlines[y * (stride + 1)];
        const std::uint8_t* in = scanlines.data() + y * (stride + 1) + 1;
        std::uint8_t* row = image.rgba.data() + y * stride;
        // Rows are restored top to bottom in place, so the row above is already unfiltered when
        // the current row predicts from it.
        const std::uint8_t* previous = y == 0 ? nullptr : row - stride;
        if (type > 4) return std::unexpected("unknown filter type " + std::to_string(type));
        for (std::size_t i = 0; i < stride; ++i) {
            const int left = i >= bytes_per_pixel ? row[i - bytes_per_pixel] : 0;
            const int up = previous ? previous[i] : 0;
            const int up_left = previous && i >= bytes_per_pixel ? previous[i - bytes_per_pixel] : 0;
            const int predicted = predicted_byte(type, left, up, up_left);
            // The uint8 cast wraps the sum modulo 256, undoing the encoder's wrapping subtraction.
            row[i] = static_cast<std::uint8_t>(in[i] + predicted);
        }
    }
    return {};
}

// Inflates exactly the expected number of bytes; a stream that is shorter, longer or unfinished fails.
std::expected<Bytes, std::string> inflate_exactly(const Bytes& compressed, std::size_t expected_size) {
    // One spare byte lets an over-long stream produce more than expected_size, which the length
    // check then catches instead of it stopping quietly at the buffer's end.
    Bytes out(expected_size + 1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::unexpected("zlib could not start inflating");
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for the whole stream in one call, so any status other than Z_STREAM_END means
    // the data ended early, was damaged or needed more room.
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::unexpected("the image data is not a complete zlib stream");
    if (produced != expected_size) return std::unexpected("the image data has the wrong length");
    out.resize(produced);
    return out;
}

}  // namespace

std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> file) {
    if (file.size() < png_signature.size() || !std::equal(png_signature.begin(), png_signature.end(), file.begin()))
        return std::unexpected("not a PNG file");

    std::size_t at = png_signature.size();
    auto header = read_chunk(file, at);
    if (!header) return std::unexpected(header.error());
    if (header->type != "IHDR") return std::unexpected("the first chunk is not IHDR");
    auto image = read_header(header->data);
    if (!image) return image;

    Bytes compressed;
    // Chunks are read until IEND, and bytes after it are ignored. A file without IEND fails once
    // read_chunk runs out of bytes.
    for (bool ended = false; !ended;) {
        auto chunk = read_chunk(file, at);
        if (!chunk) return std::unexpected(chunk.error());
        if (chunk->type == "IDAT") compressed.insert(compressed.end(), chunk->data.begin(), chunk->data.end());
        else if (chunk->type == "IEND") ended = true;
        else if (chunk->type == "IHDR") return std::unexpected("a second IHDR chunk");
        // A palette in an RGBA file is only a suggestion, and ancillary chunks (lower-case first
        // letter) carry nothing the pixels depend on.
        else if (chunk->type != "PLTE" && !(chunk->type[0] & 0x20))
            return std::unexpected("unknown critical chunk " + std::string(chunk->type));
    }

    // Each row is one filter byte plus width × 4 bytes: a 16 × 16 image inflates to (64 + 1) × 16
    // = 1040 bytes.
    const std::size_t scanline_bytes = (std::size_t{image->width} * bytes_per_pixel + 1) * image->height;
    auto scanlines = inflate_exactly(compressed, scanline_bytes);
    if (!scanlines) return std::unexpected(scanlines.error());
    if (auto done = unfilter(*scanlines, *image); !done) return std::unexpected(done.error());
    return image;
}

}  // namespace quorvanell::icons
