// The floor under any isolated bridge: the bare window, with the echo handed from the page's
// world to the isolated world "tenon" by a document event with a text detail, posted there to
// a script message handler answered through its reply, and handed back by a document event.
// The page calls window.__isolatedEcho(text), which resolves with the same text.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "floor_window.hpp"

namespace {

constexpr const char* isolated_world = "tenon";

// In the page's world: one waiting entry per call, the request "<id> <text>" out and the
// answer, in the same form, back.
constexpr const char* page_shim = R"js((function () {
  'use strict';
  const waiting = new Map();
  let nextId = 1;
  document.addEventListener('echo:answer', (event) => {
    const detail = event.detail, space = detail.indexOf(' ');
    const id = +detail.slice(0, space);
    const done = waiting.get(id);
    waiting.delete(id);
    done(detail.slice(space + 1));
  });
  window.__isolatedEcho = (text) => new Promise((resolve) => {
    const id = nextId++;
    waiting.set(id, resolve);
    document.dispatchEvent(new CustomEvent('echo:call', { detail: id + ' ' + text }));
  });
})();
)js";

// In the isolated world: the request goes to the handler as it came, the reply goes back.
constexpr const char* bridge_listener = R"js((function () {
  'use strict';
  const handler = window.webkit.messageHandlers.echo;
  document.addEventListener('echo:call', (event) => {
    handler.postMessage(event.detail).then((reply) => {
      document.dispatchEvent(new CustomEvent('echo:answer', { detail: reply }));
    });
  });
})();
)js";

gboolean on_echo(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, message);
    return TRUE;
}

void add_script(WebKitUserContentManager* content, const char* source, const char* world) {
    WebKitUserScript* script =
        world == nullptr ? webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
                         : webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                            nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

int main(int argc, char** argv) {
    if (!start_floor(argc, argv)) return 2;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    add_script(content, page_shim, nullptr);
    add_script(content, bridge_listener, isolated_world);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", isolated_world);
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
    open_floor_window(content, argv[1]);
    gtk_main();
    return 0;
}
