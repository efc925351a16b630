/*
 * Checks window_page_url, which turns a window's URL into the page to load. An AppPath resolves
 * against a URL frontend: "index.html" yields the frontend URL itself, query included. Other paths
 * resolve relative to its directory, percent-encoded, and a leading slash resolves from the host
 * root. An ExternalUrl passes through. Without a URL frontend an AppPath yields nothing.
 */
#include <gtest/gtest.h>

#include "core/page_url.hpp"
#include "tenon/fatal.hpp"

namespace {

TEST(WindowPageUrl, IndexHtmlIsTheFrontendItselfAndOtherPathsResolveAgainstIt) {
    const std::optional<tenon::FrontendSource> frontend =
        tenon::FrontendSource{tenon::parse_url("https://studio.quorvanell.com/app/?v=3").value()};
    struct Case {
        tenon::WindowUrl url;
        std::string want;
    };
    // "help/first steps.html" shows the space encoded as %20. "/root.html" drops the frontend's
    // /app/ directory.
    const Case cases[] = {
        {tenon::AppPath{"index.html"}, "https://studio.quorvanell.com/app/?v=3"},
        {tenon::AppPath{"settings.html"}, "https://studio.quorvanell.com/app/settings.html"},
        {tenon::AppPath{"help/first steps.html"}, "https://studio.quorvanell.com/app/help/first%20steps.html"},
        {tenon::AppPath{"/root.html"}, "https://studio.quorvanell.com/root.html"},
        {tenon::ExternalUrl{tenon::parse_url("https://docs.example/x").value()},
         "https://docs.example/x"},
    };
    for (const Case& c : cases) {
        auto page = tenon::window_page_url(c.url, frontend);
        ASSERT_TRUE(page.has_value()) << c.want;
        EXPECT_EQ(*page, c.want);
    }
}

// Both no frontend and a directory frontend such as "dist" leave an AppPath with no page.
TEST(WindowPageUrl, AnApplicationPathNeedsAUrlFrontend) {
    EXPECT_FALSE(tenon::window_page_url(tenon::AppPath{"index.html"}, std::nullopt).has_value());
    EXPECT_FALSE(tenon::window_page_url(tenon::AppPath{"index.html"},
                                        tenon::FrontendSource{std::filesystem::path("dist")})
                     .has_value());
}

}  // namespace
