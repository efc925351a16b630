#pragma once

// register_builtin_groups is declared where the start-up that calls it can see it.
#include "core/command_registry.hpp"
