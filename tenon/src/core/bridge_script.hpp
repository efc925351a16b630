#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tenon {

// The page bridge comes in two scripts, both injected at document start into the top frame.
//
// The page API runs with the page's own scripts and holds no secret: the frozen `window.tenon`
// with invoke(command, args = {}, options = {}) -> Promise, handler(fn, {once}) -> id and
// releaseHandler(id), and the drag-region listener. It hands each call to the bridge as a
// string event on the document and hears answers and shell events the same way.
std::string page_api_script();

// What the bridge needs from a web engine.
struct BridgeEngine {
    // A script expression for a function that posts one message to the shell and returns a
    // promise of the shell's reply.
    std::string_view post_message;
    // Where calls over the shell's own scheme go, followed by the escaped command.
    std::string_view scheme_base;
};

// The bridge proper, for a script world that the page's scripts cannot reach: it asks the shell
// for this document's key (the local one only for the frontend's origin, with the document's
// own token) and sends each call with it, by message unless the call asks for the scheme.
// Both scripts are written in core/scripts/ and filled in here with the wire's names and limits.
std::string bridge_script(const BridgeEngine& engine);

// ASCII-only JSON is valid script text whatever the page's encoding; a stray byte in a text
// becomes U+FFFD rather than an exception.
std::string script_json(const nlohmann::json& value);

// One page handler that an event reaches, with the id of the listener that asked for it.
struct HandlerCall {
    std::uint64_t handler = 0;
    std::uint32_t event_id = 0;
};

// One script for one document of a web view, run in the bridge's world, that runs each handler
// with {event, id, payload}; the bridge ignores it unless `document` is its own document's token,
// so a document that has replaced it hears nothing. The payload's JSON text is parsed once in
// the page, however many handlers hear it.
std::string event_delivery_script(std::string_view document, std::string_view event,
                                  std::span<const HandlerCall> handlers, std::string_view payload_json);

}  // namespace tenon
