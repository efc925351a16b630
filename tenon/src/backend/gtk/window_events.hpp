#pragma once

#include "backend/gtk/gtk_backend.hpp"

namespace tenon::gtk {

// Tells the pages what happens to the window, under the names of core/window_event_names.hpp;
// sizes and positions in physical pixels.
void connect_window_events(GtkBackend& backend, WindowEntry& entry);

}  // namespace tenon::gtk
