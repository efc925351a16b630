// Page calls over the shell's own URI scheme: the bridge POSTs to tenon://call/<escaped command>
// with "Tenon-Call: <key> <callback id> <error id>" and the arguments as the body; the answer is
// the response (200 with the JSON answer, 400 with the error text). The key, and the `Origin`
// header that the engine sets, are checked before a byte of the body is read, and reading stops
// at the limit. A refused request is finished with a bare error, which
// the page cannot tell from a network failure.

#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "core/bridge_protocol.hpp"

namespace tenon::gtk {
namespace {

constexpr std::string_view call_prefix = "tenon://call/";
constexpr const char* allowed_headers = "Content-Type, Tenon-Call";
constexpr gsize chunk_bytes = 256 * 1024;

void finish_bare(WebKitURISchemeRequest* request) {
    GlibOwned<GError> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void respond(WebKitURISchemeRequest* request, guint status, const char* content_type, std::string body,
             const std::string& allow_origin) {
    auto* owned = new std::string(std::move(body));
    GlibOwned<GBytes> bytes(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, owned));
    auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", allowed_headers);
    soup_message_headers_append(headers, "Vary", "Origin");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void respond_error(WebKitURISchemeRequest* request, std::string text, const std::string& allow_origin) {
    respond(request, 400, "text/plain; charset=utf-8", std::move(text), allow_origin);
}

void answer(WebKitURISchemeRequest* request, CommandResult result, const std::string& allow_origin) {
    auto text = result ? answer_text(*result) : std::unexpected(std::move(result.error()));
    if (!text) return respond_error(request, std::move(text.error()), allow_origin);
    respond(request, 200, "application/json", std::move(*text), allow_origin);
}

std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

// Reads the body chunk by chunk and stops once it is past the limit, so that the rest is
// never copied. WebKit hands the body over in memory (or as a blob file), so reading it here
// does not wait on the network.
std::optional<std::string> read_body(GInputStream* stream) {
    std::string body;
    std::string chunk(chunk_bytes, '\0');
    while (true) {
        ErrorSlot error;
        gssize got = g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, error.out());
        if (got < 0) return std::nullopt;
        if (got == 0) return body;
        if (body.size() + static_cast<gsize>(got) > max_call_bytes) return std::nullopt;
        body.append(chunk.data(), static_cast<gsize>(got));
    }
}

void handle_request(WebKitURISchemeRequest* request, GtkBackend& backend) {
    WindowEntry* entry = backend.find_window(webkit_uri_scheme_request_get_web_view(request));
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    if (entry == nullptr || !uri.starts_with(call_prefix)) return finish_bare(request);
    BackendHost& host = backend.host();

    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    // The engine sets Origin to the calling document's, which no page can change: a frame of
    // another origin must not call, even with a key.
    auto origin = header(headers, "Origin");
    if (!origin || !host.origin_header_fits(entry->label, *origin)) return finish_bare(request);
    std::string allow_origin(*origin);

    std::string_view method = webkit_uri_scheme_request_get_http_method(request);
    if (method == "OPTIONS") return respond(request, 204, "text/plain", "", allow_origin);
    if (method != "POST") return finish_bare(request);

    auto call_header = header(headers, call_header_name.data());
    auto parsed = call_header ? parse_call_header(*call_header) : std::nullopt;
    if (!parsed || !host.key_fits(entry->label, parsed->key)) return finish_bare(request);

    auto stream = GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    std::optional<std::string> body = stream ? read_body(stream.get()) : std::string();
    stream.reset();
    std::optional<std::string_view> read;
    if (body) read = *body;
    DecodedCall decoded = decode_scheme_call(parsed->ids, webkit_uri_scheme_request_get_path(request), read);
    host.page_call(entry->label, parsed->key, std::move(decoded.call),
                   [request = GObjectRef<WebKitURISchemeRequest>::share(request),
                    allow_origin = std::move(allow_origin)](CommandResult result) {
                       answer(request.get(), std::move(result), allow_origin);
                   });
}

void on_request(WebKitURISchemeRequest* request, gpointer backend) {
    at_boundary([&] { handle_request(request, *static_cast<GtkBackend*>(backend)); });
}

}  // namespace

void register_scheme_transport(WebKitWebContext* context, GtkBackend& backend) {
    webkit_web_context_register_uri_scheme(context, bridge_scheme, on_request, &backend, nullptr);
}

}  // namespace tenon::gtk
