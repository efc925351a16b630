#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/command_group.hpp"

namespace tenon {

// Lexical work on path texts, and the application's base directories on this system.
CommandGroup path_commands();

// The folder that "resolve_directory" names `directory` by (camelCase name, or its number),
// for the application `identifier`; an error when the name is unknown or the system has no
// such folder.
[[nodiscard]] std::expected<std::filesystem::path, std::string> resolve_base_directory(const nlohmann::json& directory,
                                                                         std::string_view identifier);

}  // namespace tenon
