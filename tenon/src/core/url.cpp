#include "tenon/url.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <charconv>
#include <utility>

namespace tenon {
namespace {

// Only ASCII A to Z are lowered; bytes of other characters, UTF-8 ones included, pass through
// unchanged.
std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // The size check rejects unequal lengths before either string is copied.
    return a.size() == b.size() && lower_ascii(std::string(a)) == lower_ascii(std::string(b));
}

std::unexpected<ParseError> url_error(std::string_view text, std::string message) {
    return std::unexpected(ParseError{"url", std::string(text), std::move(message)});
}

}  // namespace

// A written port wins; otherwise the scheme, compared case-insensitively, gives 80 or 443, and any
// other scheme has no port.
std::optional<std::uint16_t> Url::effective_port() const {
    if (port) return port;
    struct KnownPort {
        std::string_view scheme;
        std::uint16_t port;
    };
    static constexpr KnownPort known_ports[] = {
        {"http", 80},
        {"https", 443},
        {"ws", 80},
        {"wss", 443},
    };
    const std::string lowered = lower_ascii(scheme);
    for (const auto& known : known_ports) {
        if (known.scheme == lowered) return known.port;
    }
    return std::nullopt;
}

std::expected<Url, ParseError> parse_url(std::string_view text) {
    if (text.empty()) return url_error(text, "empty text is not a URL");
    // RFC 3986 "URI": a scheme is required, so relative references fail, and unlike
    // "absolute-URI" a fragment is allowed, as page addresses often carry one.
    const auto parsed = boost::urls::parse_uri(boost::core::string_view(text.data(), text.size()));
    if (!parsed) return url_error(text, "not an absolute URL: " + parsed.error().message());
    const boost::urls::url_view& view = *parsed;

    Url url;
    url.text = std::string(view.buffer());
    url.scheme = lower_ascii(std::string(view.scheme()));
    url.host = lower_ascii(view.host());
    // An empty port ("host:") means the scheme's default, as if none were written.
    if (view.has_port() && !view.port().empty()) {
        const auto digits = view.port();
        std::uint16_t number = 0;
        // from_chars into a uint16_t reports out of range for 65536 and up, and end falls short of
        // the last digit on any other character, so both cases return the error.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc{} || end != digits.data() + digits.size()) {
            return url_error(text, "port " + std::string(digits) + " is out of range");
        }
        url.port = number;
    }
    url.path = std::string(view.encoded_path());
    if (view.has_query()) url.query = std::string(view.encoded_query());
    if (view.has_fragment()) url.fragment = std::string(view.encoded_fragment());
    return url;
}

bool same_origin(const Url& a, const Url& b) {
    return equal_ignoring_ascii_case(a.scheme, b.scheme) && equal_ignoring_ascii_case(a.host, b.host) &&
           a.effective_port() == b.effective_port();
}

}  // namespace tenon
