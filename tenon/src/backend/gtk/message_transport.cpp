// The message transport: the bridge posts the call as a JSON text to the script message
// handler "tenon", registered with a reply, so the page's postMessage returns a promise that the
// shell resolves with the answer's JSON text, or with {"error": text}; no script is evaluated.
// A message without this run's key is dropped without a word.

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
#include "core/runtime.hpp"

namespace tenon::gtk {
namespace {

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using HeldReply = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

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
        // Errors go as a value too: an error message of the reply could not carry every text exactly.
        GObjectRef<JSCValue> value;
        if (result) {
            std::string text = answer_text(*result);
            GBytes* bytes = g_bytes_new(text.data(), text.size());
            value = GObjectRef<JSCValue>::adopt(jsc_value_new_string_from_bytes(context.get(), bytes));
            g_bytes_unref(bytes);
        } else {
            std::string text = answer_text(nlohmann::json{{"error", result.error()}});
            value = GObjectRef<JSCValue>::adopt(jsc_value_new_from_json(context.get(), text.c_str()));
        }
        webkit_script_message_reply_return_value(reply.get(), value.get());
    }
};

void handle_message(WebKitUserContentManager* content, JSCValue* value, WebKitScriptMessageReply* reply,
                    GtkBackend& backend) {
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    std::string owned(text);
    g_free(text);

    auto decoded = decode_message_call(owned, backend.invoke_key());
    if (!decoded) return;

    WindowEntry* entry = nullptr;
    for (const std::string& label : backend.runtime().window_labels()) {
        if (WindowEntry* candidate = backend.find_window(label); candidate && candidate->content == content) {
            entry = candidate;
        }
    }
    if (entry == nullptr) return;

    PendingAnswer answer{&backend, entry->label, entry->document,
                         HeldReply(webkit_script_message_reply_ref(reply)),
                         GObjectRef<JSCContext>::share(jsc_value_get_context(value))};
    if (!decoded->call) return answer(std::unexpected(std::move(decoded->call.error())));

    CallSite site{entry->label, entry->label, backend.page_origin(*entry)};
    dispatch_call(backend.runtime(), std::move(*decoded->call), site, std::move(answer));
}

gboolean on_message(WebKitUserContentManager* content, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer backend) {
    at_boundary([&] { handle_message(content, value, reply, *static_cast<GtkBackend*>(backend)); });
    return TRUE;
}

}  // namespace

void register_message_transport(WebKitUserContentManager* content, GtkBackend& backend) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_message_handler, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::tenon", G_CALLBACK(on_message), &backend);
}

}  // namespace tenon::gtk
