#pragma once

#include "core/command_group.hpp"

namespace tenon {

// "new", "from_bytes", "from_path", "rgba", "size". The makers answer the image's resource id.
CommandGroup image_commands();

}  // namespace tenon
