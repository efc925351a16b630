// The scheme transport: the bridge POSTs to the call base followed by the escaped command, with
// the Tenon-Call header and the arguments as the body; the answer is the response (200 with the
// JSON answer, 400 with the error text). A call the core drops is finished with a bare error,
// which the page cannot tell from a network failure.

#include <libsoup/soup.h>

#include <optional>
#include <string>
#include <utility>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "core/bridge_protocol.hpp"

namespace tenon::gtk {
namespace {

constexpr gsize chunk_bytes = 256 * 1024;

void finish_bare(WebKitURISchemeRequest* request) {
    GlibOwned<GError> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void respond(WebKitURISchemeRequest* request, guint status, const char* content_type, std::string body,
             const std::string& allow_origin) {
    GlibOwned<GBytes> bytes = bytes_taking(std::move(body));
    auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    const std::string allowed_headers = "Content-Type, " + std::string(call_header_name);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", allowed_headers.c_str());
    soup_message_headers_append(headers, "Vary", "Origin");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Finishes its request exactly once: with the answer, or bare when the core drops the call.
class RequestReply {
public:
    RequestReply(WebKitURISchemeRequest* request, std::string allow_origin)
        : request_(GObjectRef<WebKitURISchemeRequest>::share(request)), allow_origin_(std::move(allow_origin)) {}
    RequestReply(RequestReply&&) noexcept = default;
    RequestReply& operator=(RequestReply&&) = delete;
    ~RequestReply() {
        if (request_) finish_bare(request_.get());
    }

    void operator()(AnswerText text) {
        GObjectRef<WebKitURISchemeRequest> request = std::move(request_);
        if (!text) return respond(request.get(), 400, "text/plain; charset=utf-8", std::move(text.error()), allow_origin_);
        respond(request.get(), 200, "application/json", std::move(*text), allow_origin_);
    }

private:
    GObjectRef<WebKitURISchemeRequest> request_;
    std::string allow_origin_;
};

std::optional<std::string> header(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Reads the body chunk by chunk and stops once it is past the limit, so that the rest is
// never copied. WebKit hands the body over in memory (or as a blob file), so reading it here
// does not wait on the network.
std::optional<std::string> read_body(GInputStream* stream, std::size_t limit) {
    std::string body;
    std::string chunk(chunk_bytes, '\0');
    while (true) {
        ErrorSlot error;
        gssize got = g_input_stream_read(stream, chunk.data(), chunk.size(), nullptr, error.out());
        if (got < 0) return std::nullopt;
        if (got == 0) return body;
        if (body.size() + static_cast<gsize>(got) > limit) return std::nullopt;
        body.append(chunk.data(), static_cast<gsize>(got));
    }
}

void handle_request(WebKitURISchemeRequest* request, GtkBackend& backend) {
    WindowEntry* entry = backend.find_window(webkit_uri_scheme_request_get_web_view(request));
    if (entry == nullptr) return finish_bare(request);
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    PresentedRequest presented{webkit_uri_scheme_request_get_http_method(request),
                               webkit_uri_scheme_request_get_uri(request), header(headers, call_header_name),
                               header(headers, "Origin")};
    std::string allow_origin = presented.origin.value_or(std::string());
    backend.host().page_call(
        entry->label, std::move(presented),
        [request = GObjectRef<WebKitURISchemeRequest>::share(request)](std::size_t limit) -> std::optional<std::string> {
            auto stream = GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request.get()));
            return stream ? read_body(stream.get(), limit) : std::string();
        },
        RequestReply(request, std::move(allow_origin)));
}

void on_request(WebKitURISchemeRequest* request, gpointer backend) {
    at_boundary([&] { handle_request(request, *static_cast<GtkBackend*>(backend)); });
}

}  // namespace

void register_scheme_transport(WebKitWebContext* context, GtkBackend& backend) {
    webkit_web_context_register_uri_scheme(context, bridge_scheme, on_request, &backend, nullptr);
}

}  // namespace tenon::gtk
