/*
 * Compares origins by parsing both URLs with parse_url and asking same_origin, for a committed
 * page against the frontend or against an Origin header.
 */
#include "core/origin.hpp"

#include <string>

#include "tenon/url.hpp"

namespace tenon {

CallerOrigin classify_origin(std::string_view committed_url, const std::optional<FrontendSource>& frontend) {
    // An absent frontend, or one that is not a Url, leaves this null, so every page falls through
    // to remote.
    const Url* frontend_url = frontend ? std::get_if<Url>(&*frontend) : nullptr;
    if (frontend_url != nullptr) {
        auto page = parse_url(committed_url);
        if (page && !page->host.empty() && same_origin(*page, *frontend_url)) return LocalOrigin{};
    }
    return RemotePage{std::string(committed_url)};
}

bool origin_header_matches(std::string_view origin_header, std::string_view committed_url) {
    auto claimed = parse_url(origin_header);
    auto page = parse_url(committed_url);
    return claimed && page && !page->host.empty() && same_origin(*claimed, *page);
}

}  // namespace tenon
