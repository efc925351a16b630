/*
 * Encodes an RgbaImage as a PNG. Each row is filtered with whichever of the five filters scores
 * lowest, and all filtered rows are deflated at zlib's highest level into one IDAT. That IDAT sits
 * between an IHDR and an IEND chunk, and each chunk carries its length and CRC.
 */
#include "png_encode.hpp"

#include <array>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string_view>

#include <zlib.h>

#include "png_format.hpp"

namespace quorvanell::icons {
namespace {


// Writes the length, type, data and then the CRC; the CRC is taken after appending so it can run
// over the bytes already in `out`.
void append_chunk(Bytes& out, std::string_view type, std::span<const std::uint8_t> data) {
    append_big_endian_32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and its data, not the length.
    const uLong crc = crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
    append_big_endian_32(out, static_cast<std::uint32_t>(crc));
}

// Filters one row with the given PNG filter type (0 none .. 4 Paeth).
Bytes filter_row(int type, std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous) {
    // Bytes left of the row's start or above the first row (empty `previous`) count as zero,
    // matching what the decoder's unfilter assumes.
    Bytes out(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int left = i >= bytes_per_pixel ? row[i - bytes_per_pixel] : 0;
        const int up = previous.empty() ? 0 : previous[i];
        const int up_left = previous.empty() || i < bytes_per_pixel ? 0 : previous[i - bytes_per_pixel];
        const int predicted = predicted_byte(type, left, up, up_left);
        // The uint8 cast wraps the difference modulo 256.
        out[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
    return out;
}

// The usual heuristic: per row, the filter whose output has the smallest sum of signed magnitudes.
Bytes filtered_scanlines(const RgbaImage& image) {
    const std::size_t stride = std::size_t{image.width} * bytes_per_pixel;
    Bytes out;
    out.reserve(image.height * (stride + 1));
    std::span<const std::uint8_t> previous;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::span<const std::uint8_t> row(image.rgba.data() + y * stride, stride);
        int best_type = 0;
        Bytes best;
        long best_cost = -1;
        for (int type = 0; type <= 4; ++type) {
            Bytes candidate = filter_row(type, row, previous);
            long cost = 0;
            // Each byte is read as a signed value, so 1 and 255 both cost 1, and small residues in
            // either direction score low.
            for (std::uint8_t byte : candidate) cost += byte < 128 ? byte : 256 - byte;
            // Strict less-than keeps the lower filter type on a tie.
            if (best_cost < 0 || cost < best_cost) best_type = type, best = std::move(candidate), best_cost = cost;
        }
        out.push_back(static_cast<std::uint8_t>(best_type));
        out.insert(out.end(), best.begin(), best.end());
        // `previous` refers to the unfiltered row, because prediction must use the original
        // pixels, not filtered output.
        previous = row;
    }
    return out;
}

Bytes deflate(const Bytes& raw) {
    // compressBound sizes a buffer compress2 cannot overflow; `size` is then cut to the bytes
    // actually written.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the image data");
    out.resize(size);
    return out;
}

}  // namespace

Bytes encode_png(const RgbaImage& image) {
    if (image.width == 0 || image.height == 0 ||
        image.rgba.size() != std::size_t{image.width} * image.height * bytes_per_pixel)
        throw std::invalid_argument("the pixel bytes do not match the image size");

    Bytes header;
    append_big_endian_32(header, image.width);
    append_big_endian_32(header, image.height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // bit depth 8, RGBA, deflate, adaptive filters, no interlace

    Bytes out(png_signature.begin(), png_signature.end());
    append_chunk(out, "IHDR", header);
    append_chunk(out, "IDAT", deflate(filtered_scanlines(image)));
    append_chunk(out, "IEND", {});
    return out;
}

}  // namespace quorvanell::icons
