#pragma once

#include "backend/gtk/gtk_backend.hpp"

namespace tenon::gtk {

// Tells the pages what happens to the window: "tenon://resize" {width, height},
// "tenon://move" {x, y}, "tenon://focus", "tenon://blur", "tenon://scale-change"
// {scaleFactor, size}, "tenon://theme-changed" ("light" or "dark"), "tenon://close-requested",
// "tenon://destroyed"; sizes and positions in physical pixels.
void connect_window_events(GtkBackend& backend, WindowEntry& entry);

}  // namespace tenon::gtk
