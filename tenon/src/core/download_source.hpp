#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tenon/build_locations.hpp"

namespace tenon {

// What the web engine tells of a download as it starts: the address, and request headers that
// the engine sets itself and no page script can.
struct DownloadRequest {
    std::string url;
    std::optional<std::string> referer;            // the document that asked for it
    std::optional<std::string> fetch_destination;  // Sec-Fetch-Dest of a navigation: "document" in the top frame
};

// Whether the app's own top document asked for the download: the window's committed page is of
// the frontend's origin, the download is no navigation of a sub-frame, and the document that
// asked (named by the Referer, or, for a blob: address, which carries none, by the origin it was
// made in) is of the frontend's origin. A download whose asker the engine does not name (a data:
// link, a link sent without a referrer) is no page's that we know, so it is refused too.
bool asked_by_app_page(const DownloadRequest& request, std::string_view committed_url,
                       const std::optional<FrontendSource>& frontend);

}  // namespace tenon
