#pragma once

#include <optional>
#include <string_view>

#include "tenon/access_check.hpp"
#include "tenon/build_locations.hpp"

namespace tenon {

// The origin of a page call, from the URL the web view has committed for its main frame:
// local when scheme, host and port equal the frontend location's (default ports filled in,
// scheme and host in any case), remote with that URL otherwise. A page without a host (file:,
// about:blank) and every page of a frontend that is not a URL count as remote.
CallerOrigin classify_origin(std::string_view committed_url, const std::optional<FrontendSource>& frontend);

// Whether a request's `Origin` header names the origin of the committed page; "null" and
// anything that is not a URL never do.
bool origin_header_matches(std::string_view origin_header, std::string_view committed_url);

}  // namespace tenon
