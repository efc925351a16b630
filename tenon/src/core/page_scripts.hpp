#pragma once

#include <string_view>

namespace tenon {

// The page scripts as written in core/scripts/, embedded at build time. Each is a function
// expression that bridge_script.cpp calls with what the shell fills in.
extern const std::string_view page_api_source;
extern const std::string_view bridge_source;

}  // namespace tenon
