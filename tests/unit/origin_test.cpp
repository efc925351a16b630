/*
 * Checks classify_origin and origin_header_matches. classify_origin gives LocalOrigin only when a
 * page's scheme, host and port equal those of a URL frontend, reading scheme and host
 * case-insensitively and filling in default ports. Any other page gives a RemotePage holding the
 * page text unchanged. origin_header_matches compares an Origin header with a committed page's
 * origin. Neither treats a URL without a host as sharing an origin.
 */
#include <gtest/gtest.h>

#include "core/origin.hpp"
#include "tenon/fatal.hpp"

namespace {

using tenon::CallerOrigin;
using tenon::LocalOrigin;
using tenon::RemotePage;

// Wraps a parsed URL as the frontend. It is used only with URLs the tests know parse.
std::optional<tenon::FrontendSource> frontend(std::string_view url) {
    return tenon::FrontendSource{tenon::parse_url(url).value()};
}

TEST(ClassifyOrigin, IsLocalOnlyForTheFrontendsSchemeHostAndPort) {
    struct Case {
        std::string_view page;
        bool local;
    };
    // Query, fragment and an explicit default port 443 are ignored. Scheme, port, subdomain, an
    // appended domain suffix, or the frontend URL hidden in a query each make a page remote, as do
    // unparseable and empty text.
    const Case cases[] = {
        {"https://studio.quorvanell.com/?v=3", true},
        {"https://studio.quorvanell.com/projects/7#top", true},
        {"https://studio.quorvanell.com:443/", true},
        {"HTTPS://Studio.Quorvanell.COM/", true},
        {"http://studio.quorvanell.com/", false},
        {"https://studio.quorvanell.com:8443/", false},
        {"https://evil.quorvanell.com/", false},
        {"https://studio.quorvanell.com.evil.example/", false},
        {"https://evil.example/?https://studio.quorvanell.com/", false},
        {"about:blank", false},
        {"", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        CallerOrigin origin = tenon::classify_origin(c.page, frontend("https://studio.quorvanell.com/?v=3"));
        EXPECT_EQ(std::holds_alternative<LocalOrigin>(origin), c.local) << c.page;
        if (!c.local) {
            // The RemotePage keeps exactly the text it was given, even for "" and "not a url".
            EXPECT_EQ(std::get<RemotePage>(origin).url, c.page);
        }
    }
}

// An explicit :80 in the frontend equals a page with no port. A page on 8080 differs from a
// frontend using the default 80.
TEST(ClassifyOrigin, FillsInTheDefaultPortOfTheFrontend) {
    EXPECT_TRUE(std::holds_alternative<LocalOrigin>(
        tenon::classify_origin("http://127.0.0.1/", frontend("http://127.0.0.1:80/?v=3"))));
    EXPECT_FALSE(std::holds_alternative<LocalOrigin>(
        tenon::classify_origin("http://127.0.0.1:8080/", frontend("http://127.0.0.1/?v=3"))));
}

// With no frontend, or a frontend that is a filesystem directory rather than a URL, every page is
// remote, even a file: URL inside that directory.
TEST(ClassifyOrigin, EveryPageIsRemoteWithoutAFrontendUrl) {
    EXPECT_FALSE(std::holds_alternative<LocalOrigin>(tenon::classify_origin("https://studio.quorvanell.com/", {})));
    EXPECT_FALSE(std::holds_alternative<LocalOrigin>(tenon::classify_origin(
        "file:///srv/app/index.html", tenon::FrontendSource{std::filesystem::path("/srv/app")})));
}

// A URL without a host has no origin to share, even with a frontend that has none either.
TEST(ClassifyOrigin, APageWithoutAHostIsNeverLocal) {
    struct Case {
        std::string_view frontend, page;
        bool local;
    };
    // Identical file: pages and hostless app: pages stay remote. A one-letter host is enough for a
    // match.
    constexpr Case cases[] = {
        {"file:///srv/app/index.html", "file:///srv/app/index.html", false},
        {"app:/index.html", "app:/other.html", false},
        {"http://a/", "http://a/other", true},  // the shortest host there is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::holds_alternative<LocalOrigin>(tenon::classify_origin(c.page, frontend(c.frontend))), c.local)
            << c.page;
    }
}

TEST(OriginHeaderMatches, NeverAPageWithoutAHost) {
    EXPECT_FALSE(tenon::origin_header_matches("file://", "file:///srv/app/index.html"));
    EXPECT_FALSE(tenon::origin_header_matches("app:", "app:/index.html"));
    EXPECT_FALSE(tenon::origin_header_matches("http://", "http://a/"));
    EXPECT_TRUE(tenon::origin_header_matches("http://a", "http://a/"));
}

TEST(OriginHeaderMatches, OnlyTheCommittedPagesOwnOrigin) {
    struct Case {
        std::string_view header;
        bool matches;
    };
    const Case cases[] = {
        {"http://127.0.0.1:4000", true},
        {"http://127.0.0.1:4001", false},
        {"http://localhost:4000", false},
        {"https://127.0.0.1:4000", false},
        {"null", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tenon::origin_header_matches(c.header, "http://127.0.0.1:4000/?v=3"), c.matches) << c.header;
    }
}

}  // namespace
