// The command groups reach windows through the core's backend interface, never a backend.
#include "core/runtime.hpp"
#include "backend/gtk/gtk_backend.hpp"
