// The core knows no backend.
#include "core/runtime.hpp"
#include "backend/gtk/gtk_backend.hpp"
