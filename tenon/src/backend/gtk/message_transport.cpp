// The fallback transport: the bridge posts the call as a JSON text to the script message
// handler "tenon"; the answer goes back by running the page's callback. A message without this
// run's key is dropped without a word.

#include <jsc/jsc.h>

#include <string>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "core/bridge_protocol.hpp"
#include "core/dispatch.hpp"
#include "core/runtime.hpp"

namespace tenon::gtk {
namespace {

// Runs the callback only while the page that made the call is still there: a new page starts
// counting its callbacks afresh and must not receive another page's answers.
void answer_in_page(GtkBackend& backend, const std::string& label, std::uint64_t document, std::uint64_t id,
                    const nlohmann::json& payload) {
    WindowEntry* entry = backend.find_window(label);
    if (entry == nullptr || entry->document != document) return;
    backend.evaluate_script(label, callback_script(id, payload));
}

void handle_message(WebKitUserContentManager* content, WebKitJavascriptResult* message, GtkBackend& backend) {
    JSCValue* value = webkit_javascript_result_get_js_value(message);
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

    std::string label = entry->label;
    std::uint64_t document = entry->document;
    std::uint64_t callback = decoded->callback;
    std::uint64_t error = decoded->error;
    if (!decoded->call) return answer_in_page(backend, label, document, error, decoded->call.error());

    Runtime& runtime = backend.runtime();
    CallSite site{label, label, backend.page_origin(*entry)};
    dispatch_call(runtime, std::move(*decoded->call), site,
                  [&backend, label, document, callback, error](CommandResult result) {
                      if (result) {
                          answer_in_page(backend, label, document, callback, *result);
                      } else {
                          answer_in_page(backend, label, document, error, result.error());
                      }
                  });
}

void on_message(WebKitUserContentManager* content, WebKitJavascriptResult* message, gpointer backend) {
    at_boundary([&] { handle_message(content, message, *static_cast<GtkBackend*>(backend)); });
}

}  // namespace

void register_message_transport(WebKitUserContentManager* content, GtkBackend& backend) {
    webkit_user_content_manager_register_script_message_handler(content, bridge_message_handler);
    g_signal_connect(content, "script-message-received::tenon", G_CALLBACK(on_message), &backend);
}

}  // namespace tenon::gtk
