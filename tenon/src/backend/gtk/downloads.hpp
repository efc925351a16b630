#pragma once

#include <webkit2/webkit2.h>

namespace tenon::gtk {

// Every download of the context goes into the user's download folder under its suggested
// name made safe, as a file of its own: it never replaces, truncates or removes one that was
// there before, not even when it fails.
void handle_downloads(WebKitWebContext* context);

}  // namespace tenon::gtk
