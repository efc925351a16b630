#pragma once

#include <webkit2/webkit2.h>

#include "core/bridge_script.hpp"

namespace tenon::gtk {

class GtkBackend;

// The two transports of page calls. Each carries bytes between the engine and the core's order
// of a call (BackendHost::page_call), which decides everything.
//
// The default one: the script message handler of the bridge's world, answered through the
// message's reply.
void register_message_transport(WebKitUserContentManager* content, GtkBackend& backend);
BridgeEngine webkit_bridge_engine();

// The other one: the shell's own URI scheme, one POST per call, the answer in the response.
void register_scheme_transport(WebKitWebContext* context, GtkBackend& backend);

}  // namespace tenon::gtk
