#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tenon/parse_error.hpp"

namespace tenon {

// An absolute URL, parsed once; the parts are kept as the parser found them (scheme and host
// lower-cased, as URL comparison needs them).
struct Url {
    std::string text;    // the whole URL as serialised by the parser
    std::string scheme;  // lower case, without ":"
    std::string host;    // lower case; empty when the URL has no authority
    std::optional<std::uint16_t> port;  // as written; absent when the URL names none
    std::string path;
    std::optional<std::string> query;     // without "?"
    std::optional<std::string> fragment;  // without "#"

    // The written port, else the scheme's well-known one (http 80, https 443, ws 80, wss 443).
    std::optional<std::uint16_t> effective_port() const;

    bool operator==(const Url&) const = default;
};

// Parses an absolute URL (RFC 3986 URI: scheme required, fragment allowed); anything else,
// such as a relative reference, is an error.
[[nodiscard]] std::expected<Url, ParseError> parse_url(std::string_view text);

// Same scheme, host and port, default ports filled in, scheme and host without regard to case.
bool same_origin(const Url& a, const Url& b);

}  // namespace tenon
