#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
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

template <>
struct GlibRelease<WebKitScriptMessageReply> {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};

// Owns one GBytes, GError, gchar* or script message reply (GObjects have GObjectRef).
template <class Value>
using GlibOwned = std::unique_ptr<Value, GlibRelease<Value>>;

// A reference of its own to a script message's reply, which WebKit hands over borrowed.
inline GlibOwned<WebKitScriptMessageReply> share_reply(WebKitScriptMessageReply* reply) {
    return GlibOwned<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply));
}

// Bytes that own `text` without copying it; the text goes when the last reference does.
inline GlibOwned<GBytes> bytes_taking(std::string text) {
    auto owned = std::make_unique<std::string>(std::move(text));
    const std::string& held = *owned;
    return GlibOwned<GBytes>(g_bytes_new_with_free_func(
        held.data(), held.size(), [](gpointer data) { std::unique_ptr<std::string> gone(static_cast<std::string*>(data)); },
        owned.release()));
}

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
