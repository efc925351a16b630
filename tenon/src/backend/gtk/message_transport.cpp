// The message transport: the bridge posts one text, "<key> <body>", to the script message handler
// of its own world, registered with a reply, so that postMessage returns a promise that the
// shell settles with the answer's JSON text, or with {"error": text}; no script is evaluated.
// The text is copied out of the engine once; the core reads the body only once the key fits.

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "core/bridge_protocol.hpp"

namespace tenon::gtk {
namespace {

std::string_view bytes_text(GBytes* bytes) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    return {data, size};
}

// Errors go as a value too: an error message of the reply could not carry every text exactly.
struct MessageReply {
    GlibOwned<WebKitScriptMessageReply> reply;
    GObjectRef<JSCContext> context;

    void operator()(AnswerText text) const {
        // Keys and answers' JSON hold no NUL (JSON escapes it), so the text needs no byte buffer.
        auto value = GObjectRef<JSCValue>::adopt(
            text ? jsc_value_new_string(context.get(), text->c_str())
                 : jsc_value_new_from_json(context.get(), message_error_text(text.error()).c_str()));
        webkit_script_message_reply_return_value(reply.get(), value.get());
    }
};

void handle_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                    GtkBackend& backend) {
    if (!jsc_value_is_string(message)) return;
    WindowEntry* entry = backend.find_window(content);
    if (entry == nullptr) return;
    GlibOwned<GBytes> bytes(jsc_value_to_string_as_bytes(message));
    auto parts = split_message_text(bytes_text(bytes.get()));
    if (!parts) return;
    PresentedMessage presented{std::string(parts->key)};
    const std::size_t body_start = parts->key.size() + 1;
    backend.host().page_call(
        entry->label, std::move(presented),
        [bytes = std::move(bytes), body_start](std::size_t limit) -> std::optional<std::string> {
            std::string_view body = bytes_text(bytes.get()).substr(body_start);
            if (body.size() > limit) return std::nullopt;
            return std::string(body);
        },
        MessageReply{share_reply(reply), GObjectRef<JSCContext>::share(jsc_value_get_context(message))});
}

gboolean on_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer backend) {
    at_boundary([&] { handle_message(content, message, reply, user_data<GtkBackend>(backend)); });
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
