#pragma once

#include <webkit2/webkit2.h>

namespace tenon::gtk {

class GtkBackend;

// A download of the context goes on only when the app's own top document asked for it (the
// host decides); it goes into the user's download folder under its suggested name made safe,
// as a file of its own: it never replaces, truncates or removes one that was there before, not
// even when it fails. A refused download writes nothing at all.
void handle_downloads(WebKitWebContext* context, GtkBackend& backend);

}  // namespace tenon::gtk
