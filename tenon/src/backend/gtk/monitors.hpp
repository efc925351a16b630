#pragma once

#include <gtk/gtk.h>

#include "core/backend.hpp"

namespace tenon::gtk {

// A monitor in physical pixels: GDK reports application pixels, which the scale multiplies.
MonitorInfo monitor_info(GdkMonitor* monitor, int index);

}  // namespace tenon::gtk
