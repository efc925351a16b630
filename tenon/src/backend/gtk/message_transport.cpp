// The message road: the bridge posts [key, body] to the script message handler "tenon" of its
// own world, registered with a reply, so that postMessage returns a promise that the shell
// settles with the answer's JSON text, or with {"error": text}; no script is evaluated. The
// bridge first posts ["key", its document's origin] and gets the key for that origin.
// A message without one of this run's keys, or with the key of the wrong origin, is dropped
// before its body is read.

#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "core/bridge_protocol.hpp"
#include "core/dispatch.hpp"
#include "core/origin.hpp"
#include "core/runtime.hpp"

namespace tenon::gtk {
namespace {

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using HeldReply = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

HeldReply hold(WebKitScriptMessageReply* reply) { return HeldReply(webkit_script_message_reply_ref(reply)); }

void reply_with_text(WebKitScriptMessageReply* reply, JSCContext* context, std::string_view text) {
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_string_from_bytes(context, bytes));
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply, value.get());
}

// One pending answer. The promise belongs to the document that made the call, so an answer for
// a page that has since gone is dropped rather than sent.
struct PendingAnswer {
    GtkBackend* backend;
    std::string label;
    std::uint64_t document;
    HeldReply reply;
    GObjectRef<JSCContext> context;

    void operator()(CommandResult result) const {
        WindowEntry* entry = backend->find_window(label);
        if (entry == nullptr || entry->document != document) return;
        auto text = result ? answer_text(*result) : std::unexpected(std::move(result.error()));
        if (text) return reply_with_text(reply.get(), context.get(), *text);
        // Errors go as a value too: an error message of the reply could not carry every text exactly.
        auto error = answer_text(nlohmann::json{{"error", std::move(text.error())}});
        auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_from_json(context.get(), error->c_str()));
        webkit_script_message_reply_return_value(reply.get(), value.get());
    }
};

GObjectRef<JSCValue> element(JSCValue* array, guint index) {
    return GObjectRef<JSCValue>::adopt(jsc_value_object_get_property_at_index(array, index));
}

std::optional<std::string> short_text(JSCValue* value) {
    if (!jsc_value_is_string(value)) return std::nullopt;
    gchar* text = jsc_value_to_string(value);
    std::string owned(text);
    g_free(text);
    return owned;
}

WindowEntry* sender(GtkBackend& backend, WebKitUserContentManager* content) {
    for (const std::string& label : backend.runtime().window_labels()) {
        if (WindowEntry* candidate = backend.find_window(label); candidate && candidate->content == content) {
            return candidate;
        }
    }
    return nullptr;
}

void hand_out_key(GtkBackend& backend, JSCValue* message, WebKitScriptMessageReply* reply) {
    auto origin = short_text(element(message, 1).get());
    if (!origin) return;
    // The bridge's world reports its document's own origin; page scripts cannot post here.
    CallerOrigin classified = classify_origin(*origin, backend.runtime().context().config.build.frontend_location);
    const InvokeKey& key =
        backend.keys().of_kind(std::holds_alternative<LocalOrigin>(classified) ? KeyKind::local : KeyKind::remote);
    reply_with_text(reply, jsc_value_get_context(message), key.text());
}

void handle_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                    GtkBackend& backend) {
    if (!jsc_value_is_array(message)) return;
    auto presented = short_text(element(message, 0).get());
    if (!presented) return;
    if (*presented == "key") return hand_out_key(backend, message, reply);

    auto kind = backend.keys().kind_of(*presented);
    if (!kind) return;
    WindowEntry* entry = sender(backend, content);
    if (entry == nullptr) return;
    CallerOrigin origin = backend.page_origin(*entry);
    if (!key_fits_origin(*kind, origin)) return;

    auto body_value = element(message, 1);
    if (!jsc_value_is_string(body_value.get())) return;
    GBytes* body = jsc_value_to_string_as_bytes(body_value.get());
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
    auto decoded = decode_message_body(std::string_view(data, size));
    g_bytes_unref(body);
    if (!decoded) return;

    PendingAnswer answer{&backend, entry->label, entry->document, hold(reply),
                         GObjectRef<JSCContext>::share(jsc_value_get_context(message))};
    if (!decoded->call) return answer(std::unexpected(std::move(decoded->call.error())));
    CallSite site{entry->label, entry->label, std::move(origin)};
    dispatch_call(backend.runtime(), std::move(*decoded->call), site, std::move(answer));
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
