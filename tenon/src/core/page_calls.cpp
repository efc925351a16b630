// The order of a page call, the same for every transport and every engine. Each step is checked before
// the next one costs anything: the key and the engine's origin before the body is read, the
// command's name and the access check before the arguments are decoded, the bytes the page
// already has in flight before the call is taken on.

#include <utility>
#include <variant>

#include "core/origin.hpp"
#include "core/printable_text.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

// The bridge reports its document's origin, which is short; anything longer is no origin.
constexpr std::size_t max_origin_bytes = 4096;

std::string busy_text() {
    return "busy: the calls in flight of this page would hold more than " + std::to_string(max_bytes_in_flight) +
           " bytes of arguments; try again once some are answered";
}

}  // namespace

std::string Runtime::key_for_document(Window& window, std::string_view origin) {
    // A document back from the page cache asks again, with no commit that ended the one before.
    if (!window.document.empty()) end_document(window);
    window.document = new_document_token();
    const bool local = std::holds_alternative<LocalOrigin>(classify_origin(origin, context_.config.build.frontend_location));
    return presented_key(keys_.of_kind(local ? KeyKind::local : KeyKind::remote).text(), window.document);
}

bool Runtime::heard_from(const Window& window, std::string_view key) const {
    if (window.document.empty()) return false;
    auto [run_key, document] = split_presented_key(key);
    auto kind = keys_.kind_of(run_key);
    // Neither comparison stops early, so timing tells nothing of where a guess went wrong.
    const bool same_document = same_secret(window.document, document);
    return kind && same_document && key_fits_origin(*kind, window.origin);
}

void Runtime::page_call(std::string_view label, PresentedCall presented, CallBody body, CallReply reply) {
    Window* window = find(label);
    if (window == nullptr) return;
    if (auto* message = std::get_if<PresentedMessage>(&presented)) {
        return message_call(*window, std::move(*message), std::move(body), std::move(reply));
    }
    request_call(*window, std::get<PresentedRequest>(std::move(presented)), std::move(body), std::move(reply));
}

void Runtime::message_call(Window& window, PresentedMessage message, CallBody body, CallReply reply) {
    if (message.key == key_handshake) {
        // Only the bridge's own world can post here, so the origin is its document's.
        auto origin = body(max_origin_bytes);
        if (origin) reply(key_for_document(window, *origin));
        return;
    }
    if (!heard_from(window, message.key)) return;
    auto text = body(max_message_bytes);
    if (!text) return;
    auto parts = split_message_body(*text);
    if (!parts) return;
    const std::string escaped(parts->escaped_command);
    const std::size_t start = static_cast<std::size_t>(parts->arguments.data() - text->data());
    accept_call(window, escaped,
                [text = std::move(*text), start]() mutable -> std::optional<ArgumentsText> {
                    if (text.size() - start > max_call_bytes) return std::nullopt;
                    return ArgumentsText{std::move(text), start};
                },
                std::move(reply));
}

void Runtime::request_call(Window& window, PresentedRequest request, CallBody body, CallReply reply) {
    // The engine sets Origin to the calling document's: a frame of another origin must not
    // call, even with a key.
    if (!request.origin || window.committed_url.empty() ||
        !origin_header_matches(*request.origin, window.committed_url)) {
        return;
    }
    if (request.method == "OPTIONS") return reply(std::string());
    if (request.method != "POST" || !request.call_header) return;
    auto header = parse_call_header(*request.call_header);
    if (!header || !heard_from(window, header->key)) return;
    auto escaped = requested_command(request.uri);
    if (!escaped) return;
    accept_call(window, *escaped,
                [body = std::move(body)]() mutable -> std::optional<ArgumentsText> {
                    auto text = body(max_call_bytes);
                    if (!text) return std::nullopt;
                    return ArgumentsText{std::move(*text), 0};
                },
                std::move(reply));
}

void Runtime::accept_call(Window& window, std::string_view escaped_command,
                          std::move_only_function<std::optional<ArgumentsText>()> read_arguments, CallReply reply) {
    // A decoding error may quote what the page sent.
    auto refuse = [&reply](std::string text) { reply(std::unexpected(escape_unprintable(text))); };
    auto command = decode_command(escaped_command);
    if (!command) return refuse(std::move(command.error()));
    CallSite site{window.label, window.label, window.origin, window.document};
    auto routed = route_call(*command, site, context_.access, commands_);
    if (!routed) return refuse(std::move(routed.error()));

    auto args = read_arguments();
    if (!args) return refuse(call_limit_text());
    // A call answered at once never waits in flight.
    if (!answered_at_once(*routed, args->size()) && args->size() > max_bytes_in_flight - window.bytes_in_flight) {
        return refuse(busy_text());
    }

    const std::uint64_t number = ++calls_made_;
    window.calls.emplace(number, CallInFlight{window.document, args->size(), std::move(reply)});
    window.bytes_in_flight += args->size();
    dispatch_call(*this, std::move(*routed), std::move(*args), site,
                  [this, label = window.label, number](AnswerText text) { settle_call(label, number, std::move(text)); });
}

void Runtime::settle_call(std::string_view label, std::uint64_t number, AnswerText text) {
    Window* window = find(label);
    if (window == nullptr) return;
    auto found = window->calls.find(number);
    if (found == window->calls.end()) return;
    CallInFlight call = std::move(found->second);
    window->calls.erase(found);
    window->bytes_in_flight -= call.bytes;
    // The promise belongs to the document that made the call.
    if (call.document == window->document) call.reply(std::move(text));
}

}  // namespace tenon
