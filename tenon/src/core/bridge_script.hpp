#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/invoke_key.hpp"

namespace tenon {

// The page bridge, injected at document start into the top frame of every page: the frozen
// `window.tenon` and the drag-region listener. It carries this run's key, so the text must
// never be logged.
//
//   window.tenon.invoke(command, args = {}, options = {}) -> Promise
//       resolves with the command's JSON answer, rejects with the error text. Calls go as a
//       POST to ipc://localhost/<command>; when that fails at the network level they go as a
//       script message instead. `options.transport` picks one transport for tests:
//       "message" sends the script message at once, "scheme" never falls back.
//   window.tenon.transformCallback(fn, once = false) -> id  a callback the shell can run later
//   window.tenon.unregisterCallback(id)
//   window.tenon.__deliver(id, payload)                     how the shell runs a callback
std::string bridge_script(const InvokeKey& key);

// One page handler that an event reaches, with the id of the listener that asked for it.
struct HandlerCall {
    std::uint64_t handler = 0;
    std::uint32_t event_id = 0;
};

// One script for one web view that runs each handler with {event, id, payload}. The payload's
// JSON text is parsed once in the page, however many handlers hear it.
std::string event_delivery_script(std::string_view event, std::span<const HandlerCall> handlers,
                                  std::string_view payload_json);

// Freezes Object.prototype before the page's own scripts run.
inline constexpr std::string_view freeze_prototype_script =
    "Object.freeze(Object.prototype);";

}  // namespace tenon
