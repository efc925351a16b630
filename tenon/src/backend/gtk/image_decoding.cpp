// PNG, ICO and JPEG to RGBA through gdk-pixbuf, whose loaders are safe to use from any thread.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/glib_user_data.hpp"
#include "backend/gtk/gtk_backend.hpp"

namespace tenon::gtk {
namespace {

// Small enough that a call whose page went away stops soon; the first chunk holds any header.
constexpr std::size_t chunk_bytes = std::size_t{64} << 10;

struct SizeCheck {
    std::uint64_t max_pixels = 0;
    std::optional<DecodeError> refused;
};

void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto& check = user_data<SizeCheck>(data);
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (width > 0 && height > 0 && pixels <= check.max_pixels) return;
    check.refused = DecodeError{DecodeError::Kind::too_large, {}, static_cast<std::uint64_t>(std::max(width, 0)),
                                static_cast<std::uint64_t>(std::max(height, 0))};
    // A size of nothing makes the loader stop before it makes the picture's buffer.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

DecodeError loader_error(const GlibOwned<GError>& error, std::string_view fallback) {
    DecodeError failure{DecodeError::Kind::damaged, error ? error->message : std::string(fallback)};
    if (error && error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY) {
        failure.kind = DecodeError::Kind::out_of_memory;
    }
    return failure;
}

// Eight bits a channel with alpha, whatever the file had, straight into the image's one buffer.
[[nodiscard]] std::expected<IconImage, DecodeError> to_rgba(GdkPixbuf* decoded) {
    if (gdk_pixbuf_get_bits_per_sample(decoded) != 8 || gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB) {
        return std::unexpected(DecodeError{DecodeError::Kind::damaged, "the image's pixel format is not supported"});
    }
    const int channels = gdk_pixbuf_get_n_channels(decoded);
    const bool alpha = gdk_pixbuf_get_has_alpha(decoded);
    if (channels != (alpha ? 4 : 3)) {
        return std::unexpected(DecodeError{DecodeError::Kind::damaged, "the image's pixel format is not supported"});
    }
    const auto width = static_cast<std::size_t>(gdk_pixbuf_get_width(decoded));
    const auto height = static_cast<std::size_t>(gdk_pixbuf_get_height(decoded));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(decoded));
    const guchar* pixels = gdk_pixbuf_read_pixels(decoded);
    std::vector<std::uint8_t> rgba(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        const guchar* from = pixels + stride * y;
        std::uint8_t* to = rgba.data() + width * 4 * y;
        if (alpha) {
            std::memcpy(to, from, width * 4);  // rows may be padded; the record's rows are not
            continue;
        }
        for (std::size_t x = 0; x < width; ++x, from += 3, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xff;
        }
    }
    return IconImage{std::move(rgba), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

}  // namespace

std::expected<IconImage, DecodeError> GtkBackend::decode_image(std::span<const std::uint8_t> bytes,
                                                               const DecodeLimits& limits) const {
    auto loader = GObjectRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    SizeCheck check{limits.max_pixels, std::nullopt};
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &check);
    ErrorSlot error;
    bool written = true;
    bool stopped = false;
    for (std::size_t at = 0; at < bytes.size() && written && !check.refused; at += chunk_bytes) {
        if (limits.cancel.stop_requested()) {
            stopped = true;
            break;
        }
        const std::size_t length = std::min(chunk_bytes, bytes.size() - at);
        written = gdk_pixbuf_loader_write(loader.get(), bytes.data() + at, length, error.out());
    }
    // The loader must be closed even after a failed write, or it complains when it goes.
    const bool ended = !stopped && !check.refused && written;
    const bool closed = gdk_pixbuf_loader_close(loader.get(), ended ? error.out() : nullptr);
    if (check.refused) return std::unexpected(*check.refused);
    if (stopped) return std::unexpected(DecodeError{DecodeError::Kind::stopped, {}});
    if (!written || !closed) return std::unexpected(loader_error(error.take(), "the image data is incomplete"));
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (decoded == nullptr) return std::unexpected(DecodeError{DecodeError::Kind::damaged, "the image data holds no picture"});
    return to_rgba(decoded);
}

}  // namespace tenon::gtk
