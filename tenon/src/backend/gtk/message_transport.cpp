// The message road: the bridge posts the text "<key> <body>" to the script message handler
// "tenon" of its own world, registered with a reply, so that postMessage returns a promise that
// the shell settles with the answer's JSON text, or with {"error": text}; no script is
// evaluated. The bridge first posts "key <its document's origin>" and gets the key for that
// origin, which names its document too. A message without one of this run's keys, or with the
// key of the wrong origin, is dropped before its body is decoded.

#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "core/bridge_protocol.hpp"

namespace tenon::gtk {
namespace {

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using HeldReply = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

HeldReply hold(WebKitScriptMessageReply* reply) { return HeldReply(webkit_script_message_reply_ref(reply)); }

// Keys and answers' JSON hold no NUL (JSON escapes it), so the text needs no byte buffer.
void reply_with_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_string(context, text.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

// Settles the reply with the answer's text. Errors go as a value too: an error message of the
// reply could not carry every text exactly.
struct ReplyAnswer {
    HeldReply reply;
    GObjectRef<JSCContext> context;

    void operator()(CommandResult result) const {
        auto text = result ? answer_text(*result) : std::unexpected(std::move(result.error()));
        if (text) return reply_with_text(reply.get(), context.get(), *text);
        auto error = answer_text(nlohmann::json{{"error", std::move(text.error())}});
        auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_from_json(context.get(), error->c_str()));
        webkit_script_message_reply_return_value(reply.get(), value.get());
    }
};

void handle_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                    GtkBackend& backend) {
    if (!jsc_value_is_string(message)) return;
    WindowEntry* entry = backend.find_window(content);
    if (entry == nullptr) return;
    GlibOwned<GBytes> bytes(jsc_value_to_string_as_bytes(message));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    const std::string_view text(data, size);
    const auto space = text.find(' ');
    if (space == std::string_view::npos) return;
    const std::string presented(text.substr(0, space));
    BackendHost& host = backend.host();

    if (presented == key_handshake) {
        // The bridge's world reports its document's own origin; page scripts cannot post here.
        reply_with_text(reply, jsc_value_get_context(message),
                        host.key_for_document(entry->label, text.substr(space + 1)));
        return;
    }
    if (!host.key_fits(entry->label, presented)) return;

    auto decoded = decode_message_body(text.substr(space + 1));
    bytes.reset();
    if (!decoded) return;

    host.page_call(entry->label, presented, std::move(decoded->call),
                   ReplyAnswer{hold(reply), GObjectRef<JSCContext>::share(jsc_value_get_context(message))});
}

gboolean on_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer backend) {
    at_boundary([&] { handle_message(content, message, reply, *static_cast<GtkBackend*>(backend)); });
    return TRUE;
}

}  // namespace

void register_message_transport(WebKitUserContentManager* content, GtkBackend& backend) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_message_handler,
                                                                           bridge_world);
    g_signal_connect(content, "script-message-with-reply-received::tenon", G_CALLBACK(on_message), &backend);
}

}  // namespace tenon::gtk
