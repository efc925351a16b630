#pragma once

#include "core/command_group.hpp"

namespace tenon {

// The makers answer the new image's resource id.
CommandGroup image_commands();

}  // namespace tenon
