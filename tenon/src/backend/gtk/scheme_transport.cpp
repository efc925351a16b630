// Page calls over the shell's own URI scheme: the bridge POSTs to ipc://localhost/<command>
// with the key and callback ids in headers and the arguments as the body; the answer is the
// response (200 with the JSON answer, 400 with the error text). Calls without this run's key
// are finished with a bare error, which the page cannot tell from a network failure.

#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "core/bridge_protocol.hpp"
#include "core/dispatch.hpp"
#include "core/origin.hpp"
#include "core/runtime.hpp"

namespace tenon::gtk {
namespace {

constexpr const char* allowed_headers = "Content-Type, Tenon-Invoke-Key, Tenon-Callback, Tenon-Error";

void finish_bare(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void respond(WebKitURISchemeRequest* request, guint status, const char* content_type, const std::string& body,
             const std::string& allow_origin) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!allow_origin.empty()) {
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
        soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
        soup_message_headers_append(headers, "Access-Control-Allow-Headers", allowed_headers);
        soup_message_headers_append(headers, "Vary", "Origin");
    }
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void answer(WebKitURISchemeRequest* request, const CommandResult& result, const std::string& allow_origin) {
    if (result) {
        respond(request, 200, "application/json", answer_text(*result), allow_origin);
    } else {
        respond(request, 400, "text/plain; charset=utf-8", result.error(), allow_origin);
    }
}

std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

// Reads at most one byte more than the limit, which is enough to know the body is too big.
struct Body {
    std::string bytes;
    bool over_limit = false;
};

std::optional<Body> read_body(WebKitURISchemeRequest* request) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    Body body;
    if (stream == nullptr) return body;
    std::string chunk(64 * 1024, '\0');
    bool failed = false;
    while (body.bytes.size() <= max_call_bytes) {
        gsize got = 0;
        GError* error = nullptr;
        if (!g_input_stream_read_all(stream, chunk.data(), chunk.size(), &got, nullptr, &error)) {
            g_error_free(error);
            failed = true;
            break;
        }
        body.bytes.append(chunk.data(), got);
        if (got < chunk.size()) break;
    }
    g_object_unref(stream);
    if (failed) return std::nullopt;
    if (body.bytes.size() > max_call_bytes) {
        body.over_limit = true;
        body.bytes.clear();
    }
    return body;
}

void handle_request(WebKitURISchemeRequest* request, GtkBackend& backend) {
    WindowEntry* entry = backend.find_window(webkit_uri_scheme_request_get_web_view(request));
    if (entry == nullptr || entry->committed_url.empty()) return finish_bare(request);

    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    // A frame of another origin in the page must not call, even if it learned the key.
    auto origin = header(headers, "Origin");
    if (origin && !origin_header_matches(*origin, entry->committed_url)) return finish_bare(request);
    std::string allow_origin = origin ? std::string(*origin) : std::string();

    std::string_view method = webkit_uri_scheme_request_get_http_method(request);
    if (method == "OPTIONS") return respond(request, 204, "text/plain", "", allow_origin);
    if (method != "POST") return finish_bare(request);

    auto body = read_body(request);
    if (!body) return finish_bare(request);
    SchemeCall call{webkit_uri_scheme_request_get_path(request),
                    header(headers, "Tenon-Invoke-Key"),
                    header(headers, "Tenon-Callback"),
                    header(headers, "Tenon-Error"),
                    body->bytes,
                    body->over_limit};
    auto decoded = decode_scheme_call(call, backend.invoke_key());
    if (!decoded) return finish_bare(request);
    if (!decoded->call) return respond(request, 400, "text/plain; charset=utf-8", decoded->call.error(), allow_origin);

    Runtime& runtime = backend.runtime();
    CallSite site{entry->label, entry->label, backend.page_origin(*entry)};
    auto held = GObjectRef<WebKitURISchemeRequest>::share(request);
    dispatch_call(runtime, std::move(*decoded->call), site,
                  [held = std::move(held), allow_origin = std::move(allow_origin)](CommandResult result) {
                      answer(held.get(), result, allow_origin);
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
