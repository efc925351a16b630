/*
 * Turns a window's URL into the address its web view loads: external and custom-protocol URLs pass
 * through as text, and an app path is resolved against the frontend location with Boost.URL.
 */
#include "core/page_url.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace tenon {

std::expected<std::string, std::string> window_page_url(const WindowUrl& url,
                                                        const std::optional<FrontendSource>& frontend) {
    if (const auto* external = std::get_if<ExternalUrl>(&url)) return external->url.text;
    if (const auto* custom = std::get_if<CustomProtocolUrl>(&url)) return custom->url.text;

    const auto& path = std::get<AppPath>(url).path;
    const Url* base = frontend ? std::get_if<Url>(&*frontend) : nullptr;
    if (base == nullptr) return std::unexpected(std::string("the frontend location is not a URL"));
    // index.html is the frontend location itself, returned unresolved.
    if (path == "index.html") return base->text;

    auto parsed_base = boost::urls::parse_uri(base->text);
    if (!parsed_base) return std::unexpected("the frontend location " + base->text + " is not a URL");
    boost::urls::url reference;
    reference.set_path(path.generic_string());  // escapes what a path may not hold
    boost::urls::url resolved;
    // The path is a relative reference, so resolving replaces the base's last segment: a base path
    // ending in /app/ with the path a/b.html gives /app/a/b.html.
    if (auto done = boost::urls::resolve(*parsed_base, reference, resolved); !done) {
        return std::unexpected("cannot resolve " + path.generic_string() + " against " + base->text);
    }
    return std::string(resolved.buffer());
}

}  // namespace tenon
