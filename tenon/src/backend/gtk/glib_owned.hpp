#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

#include "backend/gtk/glib_user_data.hpp"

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

template <>
struct GlibRelease<WebKitScriptMessageReply> {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};

// Owns one GBytes, GError, gchar*, GList, GSource, WebKitUserScript or script message reply
// (GObjects have GObjectRef).
template <class Value>
using GlibOwned = std::unique_ptr<Value, GlibRelease<Value>>;

// A reference of its own to a script message's reply, which WebKit hands over borrowed.
inline GlibOwned<WebKitScriptMessageReply> share_reply(WebKitScriptMessageReply* reply) {
    return GlibOwned<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply));
}

// Bytes that own `text` without copying it; the text goes when the last reference does.
inline GlibOwned<GBytes> bytes_taking(std::string text) {
    gpointer held = hand_to_glib(std::move(text));
    const std::string& kept = user_data<std::string>(held);
    return GlibOwned<GBytes>(
        g_bytes_new_with_free_func(kept.data(), kept.size(), release_user_data<std::string>, held));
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
