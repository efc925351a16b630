#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace tenon {

class Runtime;  // the running shell, as commands see it (runtime.hpp)

// One page call as it reaches its command group, after the access check allowed it.
struct Invocation {
    std::string command;  // the part after "|": "inner_size"
    nlohmann::json args;  // always an object
    std::string window;   // label of the calling window
    std::string webview;  // label of the calling web view
    std::vector<std::optional<std::uint64_t>> scope_ids;  // of the matching grants, in order
    // Asked to stop when the calling page goes away or the shell ends; long work checks it.
    std::stop_token cancel;
    std::string document;  // the token of the calling document, which alone hears its events
};

// A command's answer may be a binary value (nlohmann::json::binary): it goes to the page as an
// array of byte numbers, without one JSON value per byte in between.

// A command's JSON answer, or the error text the page's promise is rejected with.
using CommandResult = std::expected<nlohmann::json, std::string>;

struct Command {
    enum class Thread { main, worker };
    // Worker commands must not touch windows directly: they go through Runtime::on_main.
    Thread runs_on = Thread::main;
    CommandResult (*run)(const Invocation&, Runtime&) = nullptr;
};

// The commands of one built-in group ("path", "event", "window", ...).
struct CommandGroup {
    std::string name;
    std::unordered_map<std::string, Command> commands;
};

}  // namespace tenon
