#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "core/bridge_script.hpp"

namespace tenon::gtk {

class GtkBackend;

// The bridge lives in a script world of its own, which page scripts of no frame can reach.
inline constexpr const char* bridge_world = "tenon";

// The default road: the script message handler "tenon" of the bridge's world, answered
// through the message's reply.
inline constexpr const char* bridge_message_handler = "tenon";
void register_message_transport(WebKitUserContentManager* content, GtkBackend& backend);

// The other road: the shell's own URI scheme, one POST to tenon://call/<escaped command> per call,
// the answer in the response.
inline constexpr const char* bridge_scheme = "tenon";
void register_scheme_transport(WebKitWebContext* context, GtkBackend& backend);

inline constexpr BridgeEngine webkit_bridge_engine{
    .post_message = "(() => { const handler = window.webkit.messageHandlers.tenon; "
                    "return (message) => handler.postMessage(message); })()",
    .scheme_base = "tenon://call/",
};

}  // namespace tenon::gtk
