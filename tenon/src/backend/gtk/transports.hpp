#pragma once

#include <webkit2/webkit2.h>

namespace tenon::gtk {

class GtkBackend;

// The shell's own URI scheme, "ipc": one POST per page call, the answer in the response.
inline constexpr const char* bridge_scheme = "ipc";
void register_scheme_transport(WebKitWebContext* context, GtkBackend& backend);

// The fallback: the script message handler "tenon", answered by evaluating the callback.
inline constexpr const char* bridge_message_handler = "tenon";
void register_message_transport(WebKitUserContentManager* content, GtkBackend& backend);

}  // namespace tenon::gtk
