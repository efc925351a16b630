// PNG, ICO and JPEG to RGBA through gdk-pixbuf, whose loaders are safe to use from any thread.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/gtk_backend.hpp"

namespace tenon::gtk {

std::expected<IconImage, std::string> GtkBackend::decode_image(std::span<const std::uint8_t> bytes) const {
    auto loader = GObjectRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
    // The loader must be closed even after a failed write, or it complains when it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
    if (!written || !closed) {
        std::string message = error != nullptr ? error->message : "the image data is incomplete";
        if (error != nullptr) g_error_free(error);
        return std::unexpected(std::move(message));
    }
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (decoded == nullptr) return std::unexpected(std::string("the image data holds no picture"));
    // Eight bits a channel with alpha, whatever the file had.
    auto pixbuf = GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
    if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8) {
        return std::unexpected(std::string("the image's pixel format is not supported"));
    }
    const int width = gdk_pixbuf_get_width(pixbuf.get());
    const int height = gdk_pixbuf_get_height(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> rgba(row * static_cast<std::size_t>(height));
    // Rows may be padded; the record's rows are not.
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgba.data() + row * static_cast<std::size_t>(y), pixels + static_cast<std::ptrdiff_t>(stride) * y,
                    row);
    }
    return IconImage{std::move(rgba), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

}  // namespace tenon::gtk
