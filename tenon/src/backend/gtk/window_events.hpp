#pragma once

#include "backend/gtk/gtk_backend.hpp"

namespace tenon::gtk {

// Reports what happens to the window to the core, which tells its pages; sizes and positions in
// physical pixels.
void connect_window_events(GtkBackend& backend, WindowEntry& entry);

}  // namespace tenon::gtk
