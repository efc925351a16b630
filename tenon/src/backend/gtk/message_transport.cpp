// The message transport: the bridge posts [key, body] to the script message handler of its own
// world, registered with a reply, so that postMessage returns a promise that the shell settles
// with the answer's JSON text, or with {"error": text}; no script is evaluated. The body is
// copied out of the engine only when the core asks for it.

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "core/bridge_protocol.hpp"

namespace tenon::gtk {
namespace {

// What a call presents is this run's key and its document's token, 65 characters, and the
// handshake's word is shorter still: nothing much longer is worth a copy.
constexpr std::size_t max_key_bytes = 128;

GObjectRef<JSCValue> element(JSCValue* array, guint index) {
    return GObjectRef<JSCValue>::adopt(jsc_value_object_get_property_at_index(array, index));
}

std::optional<std::string> string_value(JSCValue* value, std::size_t limit) {
    if (!jsc_value_is_string(value)) return std::nullopt;
    GlibOwned<GBytes> bytes(jsc_value_to_string_as_bytes(value));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    if (size > limit) return std::nullopt;
    return std::string(data, size);
}

// Errors go as a value too: an error message of the reply could not carry every text exactly.
struct MessageReply {
    GlibOwned<WebKitScriptMessageReply> reply;
    GObjectRef<JSCContext> context;

    void operator()(AnswerText text) const {
        GObjectRef<JSCValue> value;
        if (text) {
            GlibOwned<GBytes> bytes(g_bytes_new(text->data(), text->size()));
            value = GObjectRef<JSCValue>::adopt(jsc_value_new_string_from_bytes(context.get(), bytes.get()));
        } else {
            value = GObjectRef<JSCValue>::adopt(
                jsc_value_new_from_json(context.get(), message_error_text(text.error()).c_str()));
        }
        webkit_script_message_reply_return_value(reply.get(), value.get());
    }
};

void handle_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                    GtkBackend& backend) {
    if (!jsc_value_is_array(message)) return;
    WindowEntry* entry = backend.find_window(content);
    auto key = string_value(element(message, 0).get(), max_key_bytes);
    if (entry == nullptr || !key) return;
    backend.host().page_call(
        entry->label, PresentedMessage{std::move(*key)},
        [body = element(message, 1)](std::size_t limit) { return string_value(body.get(), limit); },
        MessageReply{share_reply(reply), GObjectRef<JSCContext>::share(jsc_value_get_context(message))});
}

gboolean on_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer backend) {
    at_boundary([&] { handle_message(content, message, reply, *static_cast<GtkBackend*>(backend)); });
    return TRUE;
}

}  // namespace

BridgeEngine webkit_bridge_engine() {
    return {"(() => { const handler = window.webkit.messageHandlers." + std::string(message_handler) +
            "; return (message) => handler.postMessage(message); })()"};
}

void register_message_transport(WebKitUserContentManager* content, GtkBackend& backend) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, message_handler, bridge_world);
    const std::string signal = "script-message-with-reply-received::" + std::string(message_handler);
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &backend);
}

}  // namespace tenon::gtk
