#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tenon/url.hpp"

namespace tenon {

// Where the page comes from: a URL, a directory, or a list of files.
using FrontendSource =
    std::variant<Url, std::filesystem::path, std::vector<std::filesystem::path>>;

// A build-time command: its text, or its text with a working directory.
struct HookCommand {
    std::string script;
    std::optional<std::string> cwd;
    bool operator==(const HookCommand&) const = default;
};

// The program that runs the development build: its name, with an optional folder and arguments.
struct RunnerCommand {
    std::string command;
    std::optional<std::string> cwd;
    std::optional<std::vector<std::string>> args;
    bool operator==(const RunnerCommand&) const = default;
};

struct BuildLocations {
    std::optional<std::variant<std::string, RunnerCommand>> runner;
    std::optional<Url> development_url;
    std::optional<FrontendSource> frontend_location;
    std::optional<HookCommand> before_dev_command;
    std::optional<HookCommand> before_build_command;
    std::optional<HookCommand> before_bundle_command;
    std::optional<std::vector<std::string>> features;
    std::vector<std::filesystem::path> additional_watch_folders;
    bool remove_unused_commands = false;

    bool operator==(const BuildLocations&) const = default;
};

}  // namespace tenon
