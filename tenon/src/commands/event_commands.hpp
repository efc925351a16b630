#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/command_group.hpp"
#include "core/event_hub.hpp"

namespace tenon {

CommandGroup event_commands();

// A target as the page names it: a label, or {kind: "Any" | "App" | "AnyLabel" | "Window" |
// "Webview" | "WebviewWindow", label}. Absent means every target.
[[nodiscard]] std::expected<EventTarget, std::string> parse_event_target(const nlohmann::json* target);

}  // namespace tenon
