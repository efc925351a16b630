/*
 * Checks asked_by_app_page, which decides whether a download may start from the request's URL,
 * Referer and destination kind, the page committed in the window, and the app's frontend URL. The
 * cases list each request with the expected verdict.
 */
#include <gtest/gtest.h>

#include "core/download_source.hpp"
#include "tenon/fatal.hpp"

namespace {

using tenon::DownloadRequest;

// Both the frontend URL and the usual committed page. The allowed cases show that matching goes by
// origin, since referrers with another path or query are still accepted.
constexpr std::string_view app = "http://127.0.0.1:4000/?v=3";

TEST(DownloadSource, OnlyTheAppsOwnTopDocumentMayStartADownload) {
    struct Case {
        std::string_view what;
        DownloadRequest request;
        std::string_view page;  // committed in the window
        bool allowed;
    };
    using Text = std::optional<std::string>;
    // Allowed only while the window shows an app page, and only for a request whose Referer is on
    // the app's origin (with no destination or destination "document") or for a blob of that
    // origin. Per the cases, an iframe destination, a foreign Referer or blob, a data: URL, a
    // missing or empty Referer, a foreign committed page and an empty page are all refused.
    const Case cases[] = {
        {"a link of the app page", {"http://127.0.0.1:4000/export", Text("http://127.0.0.1:4000/?v=3"), {}}, app, true},
        {"the app page going to an attachment elsewhere",
         {"http://cdn.example/file", Text("http://127.0.0.1:4000/"), Text("document")}, app, true},
        {"a blob the app page made", {"blob:http://127.0.0.1:4000/1f2e", {}, {}}, app, true},
        {"a sub-frame of the app page loading an attachment",
         {"http://127.0.0.1:4001/attach", Text("http://127.0.0.1:4000/"), Text("iframe")}, app, false},
        {"a foreign frame's link", {"http://127.0.0.1:4001/plain", Text("http://127.0.0.1:4001/frame"), {}}, app, false},
        {"a foreign frame moving the top document",
         {"http://127.0.0.1:4001/attach", Text("http://127.0.0.1:4001/frame"), Text("document")}, app, false},
        {"a foreign frame's blob", {"blob:http://127.0.0.1:4001/1f2e", {}, {}}, app, false},
        {"a data: link, which names no asker", {"data:text/plain,hello", {}, {}}, app, false},
        {"a link sent without a referrer", {"http://127.0.0.1:4000/export", {}, {}}, app, false},
        {"a Referer that is no URL", {"http://127.0.0.1:4000/export", Text(""), {}}, app, false},
        {"an app document under a foreign top document",
         {"http://127.0.0.1:4000/export", Text("http://127.0.0.1:4000/"), {}}, "http://127.0.0.1:4001/", false},
        {"a window before its first page", {"blob:http://127.0.0.1:4000/1f2e", {}, {}}, "", false},
    };
    const auto frontend = tenon::FrontendSource{tenon::parse_url(app).value()};
    for (const Case& c : cases) {
        EXPECT_EQ(tenon::asked_by_app_page(c.request, c.page, frontend), c.allowed) << c.what;
    }
    // Without a frontend URL, even the first case, which is otherwise allowed, is refused.
    EXPECT_FALSE(tenon::asked_by_app_page(cases[0].request, app, std::nullopt)) << "no frontend URL";
}

}  // namespace
