/*
 * Builds the script text injected into web views. page_api_source and bridge_source are script
 * templates, each completed here into a call with a JSON object of the wire's event names, and for
 * the bridge also its scheme, header, limits, handshake word, token separator and delivery
 * function name. event_delivery_script writes a one-line call of the bridge's delivery function
 * for one document, guarded so that a page without it does nothing.
 */
#include "core/bridge_script.hpp"

#include <nlohmann/json.hpp>

#include "core/bridge_protocol.hpp"
#include "core/invoke_key.hpp"
#include "core/page_scripts.hpp"

namespace tenon {
namespace {

using nlohmann::json;

// Serialised with sorted keys:
// {"answer":"tenon:answer","call":"tenon:call","event":"tenon:event"}.
json document_events() {
    return {{"call", call_event}, {"answer", answer_event}, {"event", shell_event}};
}

// `text` as a double-quoted script string. JSON made with ASCII escapes holds no raw line
// separators, so only quotes and backslashes need care.
void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    // For example, a"b is written as "a\"b".
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string script_json(const json& value) { return value.dump(-1, ' ', true, json::error_handler_t::replace); }

std::string page_api_script() {
    return std::string(page_api_source) + "(" + script_json(document_events()) + ");\n";
}

std::string bridge_script(const BridgeEngine& engine) {
    json wire = document_events();
    // Adds the bridge's own settings to the shared event names, so both scripts agree on the
    // events; the separator character travels as a one-character string.
    wire.update({
        {"scheme", engine.scheme_base},
        {"header", call_header_name},
        {"limit", max_call_bytes},
        {"limitText", call_limit_text()},
        {"handshake", key_handshake},
        {"separator", std::string(1, document_token_separator)},
        {"deliver", delivery_function},
    });
    // post_message is inserted raw as an expression, not quoted, and becomes the template's first
    // argument.
    return std::string(bridge_source) + "(" + std::string(engine.post_message) + ", " + script_json(wire) + ");\n";
}

std::string event_delivery_script(std::string_view document, std::string_view event,
                                  std::span<const HandlerCall> handlers, std::string_view payload_json) {
    // The detail is "<event> <handler>:<event id>,... <payload>"; for event "resize", handlers
    // (7,1) and (9,2) and payload {"w":1}, it is "resize 7:1,9:2 {"w":1}". With no handlers, the
    // two spaces meet.
    std::string detail;
    detail.reserve(event.size() + 24 * handlers.size() + payload_json.size() + 2);
    detail += event;
    detail += ' ';
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        if (i != 0) detail += ',';
        detail += std::to_string(handlers[i].handler) + ':' + std::to_string(handlers[i].event_id);
    }
    detail += ' ';
    detail += payload_json;

    // The bridge defines the function before any page script runs; a page without it hears nothing.
    std::string script = "typeof ";
    script.reserve(2 * delivery_function.size() + document.size() + 2 * detail.size() + 40);
    script += delivery_function;
    script += " === 'function' && ";
    script += delivery_function;
    script += '(';
    append_quoted(script, document);
    script += ", ";
    append_quoted(script, detail);
    script += ");";
    return script;
}

}  // namespace tenon
