#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace tenon::gtk {

// How GLib releases what it hands over with "transfer full".
template <class Value>
struct GlibRelease;
template <>
struct GlibRelease<GBytes> {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
template <>
struct GlibRelease<GError> {
    void operator()(GError* error) const { g_error_free(error); }
};
template <>
struct GlibRelease<gchar> {
    void operator()(gchar* text) const { g_free(text); }
};
// The list only: its items are borrowed (as from gtk_container_get_children).
template <>
struct GlibRelease<GList> {
    void operator()(GList* list) const { g_list_free(list); }
};
template <>
struct GlibRelease<GSource> {
    void operator()(GSource* source) const { g_source_unref(source); }
};
template <>
struct GlibRelease<WebKitUserScript> {
    void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};

// Owns one GBytes, GError, gchar*, GList, GSource or WebKitUserScript (GObjects have GObjectRef).
template <class Value>
using GlibOwned = std::unique_ptr<Value, GlibRelease<Value>>;

// Fills a GError** out-parameter and owns what lands there.
class ErrorSlot {
public:
    GError** out() { return &error_; }
    GlibOwned<GError> take() { return GlibOwned<GError>(std::exchange(error_, nullptr)); }
    ~ErrorSlot() { take(); }

private:
    GError* error_ = nullptr;
};

}  // namespace tenon::gtk
