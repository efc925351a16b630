#pragma once

#include <string>

#include "commands/arguments.hpp"
#include "core/command_group.hpp"

namespace tenon {

// The optional argument "label": a window (or web view) that exists now, by default the
// caller's own. An unknown label fails `args`.
std::string window_label(Arguments& args, const Invocation& invocation, const Runtime& runtime);
std::string webview_label(Arguments& args, const Invocation& invocation, const Runtime& runtime);

}  // namespace tenon
