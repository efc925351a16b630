// The program sees Tenon's public headers only.
#include "tenon/shell.hpp"
#include "core/runtime.hpp"
