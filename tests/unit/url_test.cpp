/*
 * Checks that parse_url splits absolute URL text into scheme, host, port, path, query and
 * fragment, and that it rejects anything that is not an absolute URL with an error naming the
 * input. Scheme and host come back lowercased, while the original text is kept verbatim.
 * effective_port() falls back to the scheme's default port when none is written. same_origin
 * compares scheme, host and effective port, ignoring case, in either argument order.
 */
#include "tenon/url.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using tenon::parse_url;

// port holds only what the text spells out, while effective_port is that port or the scheme's
// default. query and fragment are optional so that an empty "?" differs from no query at all.
struct ParsedCase {
    std::string_view text;
    std::string_view scheme, host;
    std::optional<std::uint16_t> port, effective_port;
    std::string_view path;
    std::optional<std::string_view> query, fragment;
};

const ParsedCase parsed_cases[] = {
    {"https://studio.quorvanell.com/", "https", "studio.quorvanell.com", {}, 443, "/", {}, {}},
    {"https://studio.quorvanell.com/?v=3", "https", "studio.quorvanell.com", {}, 443, "/", "v=3", {}},
    {"http://127.0.0.1:8080/x", "http", "127.0.0.1", 8080, 8080, "/x", {}, {}},
    {"HTTPS://Studio.Quorvanell.COM/Path", "https", "studio.quorvanell.com", {}, 443, "/Path", {}, {}},
    {"https://studio.quorvanell.com", "https", "studio.quorvanell.com", {}, 443, "", {}, {}},
    {"https://studio.quorvanell.com/?", "https", "studio.quorvanell.com", {}, 443, "/", "", {}},
    {"http://127.0.0.1:/a#top", "http", "127.0.0.1", {}, 80, "/a", {}, "top"},
    {"wss://127.0.0.1/socket", "wss", "127.0.0.1", {}, 443, "/socket", {}, {}},
    {"tenon://localhost/index.html", "tenon", "localhost", {}, {}, "/index.html", {}, {}},
    {"http://[::1]:9/", "http", "[::1]", 9, 9, "/", {}, {}},
    {"about:blank", "about", "", {}, {}, "blank", {}, {}},
};

TEST(UrlParse, FillsEveryPart) {
    for (const auto& c : parsed_cases) {
        SCOPED_TRACE(c.text);
        const auto url = parse_url(c.text);
        // ASSERT returns from the whole test, so a failed parse skips the remaining cases, and
        // describe() is only streamed out to explain that failure.
        ASSERT_TRUE(url.has_value()) << url.error().describe();
        EXPECT_EQ(url->text, c.text);
        EXPECT_EQ(url->scheme, c.scheme);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->effective_port(), c.effective_port);
        EXPECT_EQ(url->path, c.path);
        // Turns the expected view into optional<string> so a present-but-empty query compares
        // unequal to an absent one.
        EXPECT_EQ(url->query, c.query ? std::optional<std::string>(*c.query) : std::nullopt);
        EXPECT_EQ(url->fragment, c.fragment ? std::optional<std::string>(*c.fragment) : std::nullopt);
    }
}

TEST(UrlParse, RefusesWhatIsNotAnAbsoluteUrl) {
    // Covers empty, relative, scheme-relative and query-only text, an empty scheme, a scheme
    // starting with a digit, a space in the host, a port one past 65535, and a port too long for
    // any integer type.
    constexpr std::string_view not_urls[] = {
        "", "not a url", "/relative/path", "index.html", "//studio.quorvanell.com/", "?v=3",
        "://studio.quorvanell.com/", "1https://x/", "https://studio quorvanell.com/",
        "http://127.0.0.1:65536/", "http://127.0.0.1:99999999999999999999/",
    };
    for (const auto text : not_urls) {
        SCOPED_TRACE(text);
        const auto url = parse_url(text);
        ASSERT_FALSE(url.has_value());
        // Every rejection carries kind "url", the untouched input and a non-empty message.
        EXPECT_EQ(url.error().kind, "url");
        EXPECT_EQ(url.error().input, text);
        EXPECT_FALSE(url.error().message.empty());
    }
}

// Pairs with the 65536 rejection above to pin the upper bound exactly.
TEST(UrlParse, LastValidPortIsKept) {
    const auto url = parse_url("http://127.0.0.1:65535/");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->port, 65535);
}

struct OriginCase {
    std::string_view a, b;
    bool same;
};

constexpr OriginCase origin_cases[] = {
    {"https://studio.quorvanell.com/?v=3", "https://studio.quorvanell.com/other#x", true},
    {"https://studio.quorvanell.com/", "https://studio.quorvanell.com:443/", true},
    {"https://studio.quorvanell.com/", "HTTPS://STUDIO.Quorvanell.com/", true},
    {"http://127.0.0.1/", "http://127.0.0.1:80/", true},
    {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/page", true},
    {"https://studio.quorvanell.com/", "https://studio.quorvanell.com:8443/", false},
    {"https://studio.quorvanell.com/", "http://studio.quorvanell.com/", false},
    {"https://studio.quorvanell.com:80/", "http://studio.quorvanell.com/", false},
    {"https://studio.quorvanell.com/", "https://evil.quorvanell.com/", false},
    {"https://studio.quorvanell.com/", "https://studio.quorvanell.com.evil/", false},
    {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/", false},
};

TEST(UrlSameOrigin, ComparesSchemeHostAndEffectivePort) {
    for (const auto& c : origin_cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
        const auto a = parse_url(c.a);
        const auto b = parse_url(c.b);
        ASSERT_TRUE(a && b);
        // Both orders are checked so same_origin is shown to be symmetric.
        EXPECT_EQ(tenon::same_origin(*a, *b), c.same);
        EXPECT_EQ(tenon::same_origin(*b, *a), c.same);
    }
}

// Fields built by hand skip parse_url's lowercasing, so same_origin must fold case itself and
// treat the omitted https port as 443.
TEST(UrlSameOrigin, IgnoresCaseOfHandMadeFields) {
    tenon::Url lower{.text = "https://a.example/", .scheme = "https", .host = "a.example", .path = "/"};
    tenon::Url upper{.text = "HTTPS://A.EXAMPLE:443/", .scheme = "HTTPS", .host = "A.EXAMPLE", .port = 443, .path = "/"};
    EXPECT_TRUE(tenon::same_origin(lower, upper));
}

}  // namespace
