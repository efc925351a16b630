// The floor under any WebKitGTK shell: a GTK 3 window of 800 x 600 with a bare web view that
// loads the URL it is given, and a bare message echo: the page posts a value to the script
// message handler "echo" and gets it back through window.__echoReply(value).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "floor_window.hpp"

namespace {

void on_echo(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer view) {
    char* json = jsc_value_to_json(webkit_javascript_result_get_js_value(message), 0);
    const std::string script = "window.__echoReply(" + std::string(json != nullptr ? json : "null") + ");";
    g_free(json);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (!start_floor(argc, argv)) return 2;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "echo");
    WebKitWebView* view = open_floor_window(content, argv[1]);
    g_signal_connect(content, "script-message-received::echo", G_CALLBACK(on_echo), view);
    gtk_main();
    return 0;
}
