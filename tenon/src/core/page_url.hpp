#pragma once

#include <expected>
#include <optional>
#include <string>

#include "tenon/build_locations.hpp"
#include "tenon/window_spec.hpp"

namespace tenon {

// The URL a window loads. The application path "index.html" stands for a URL frontend
// location itself; any other application path is resolved against it.
[[nodiscard]] std::expected<std::string, std::string> window_page_url(const WindowUrl& url,
                                                        const std::optional<FrontendSource>& frontend);

}  // namespace tenon
