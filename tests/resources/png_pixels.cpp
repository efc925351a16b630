/*
 * Decodes a PNG held in memory with libpng, untransformed, for the tests. A custom read function
 * feeds libpng from a span. Errors come back by longjmp to read_into's setjmp, with the message
 * stored in the caller's string. Once the read structure exists, read_png_pixels destroys it on
 * both outcomes and returns either the pixels or that message.
 */
#include "png_pixels.hpp"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace quorvanell::testing {
namespace {

struct MemoryReader {
    std::span<const std::uint8_t> file;
    std::size_t at = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // A short file jumps out through png_error instead of reading past the span.
    if (length > reader->file.size() - reader->at) png_error(png, "read past the end of the file");
    std::memcpy(out, reader->file.data() + reader->at, length);
    reader->at += length;
}

// libpng reports errors by longjmp; the message is kept for the caller.
void keep_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// Holds the setjmp: everything libpng's error jump could leave indeterminate lives in the caller.
bool read_into(png_structp png, png_infop info, MemoryReader& reader, PngPixels& pixels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &reader, read_from_memory);
    png_read_info(png, info);
    pixels.width = png_get_image_width(png, info);
    pixels.height = png_get_image_height(png, info);
    pixels.bit_depth = png_get_bit_depth(png, info);
    pixels.colour_type = png_get_color_type(png, info);
    pixels.interlace = png_get_interlace_type(png, info);
    // One buffer of png_get_rowbytes per row, so each row holds its stored bytes, four per pixel
    // for 8-bit RGBA.
    pixels.rows.assign(pixels.height, std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : pixels.rows) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::expected<PngPixels, std::string> read_png_pixels(std::span<const std::uint8_t> file) {
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keep_error, ignore_warning);
    if (!png) return std::unexpected("libpng could not start");
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{file};
    PngPixels pixels;
    // Without an info structure read_into is skipped, and the generic message is returned.
    const bool read = info && read_into(png, info, reader, pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) return std::unexpected(error.empty() ? "libpng failed" : error);
    return pixels;
}

}  // namespace quorvanell::testing
