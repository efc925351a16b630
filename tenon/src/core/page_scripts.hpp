#pragma once

#include <string_view>

namespace tenon {

// The page scripts as written in core/scripts/, embedded at build time. The page API and the
// bridge are function expressions that bridge_script.cpp calls with what the shell fills in.
extern const std::string_view page_api_source;
extern const std::string_view bridge_source;
// Runs as it is.
extern const std::string_view freeze_prototype_source;

}  // namespace tenon
