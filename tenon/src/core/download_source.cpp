/*
 * Decides whether a download began from the app's own top document by classifying both the
 * committed page and the asking document with classify_origin and requiring a local origin for
 * each.
 */
#include "core/download_source.hpp"

#include "core/origin.hpp"

namespace tenon {
namespace {

bool of_frontend_origin(std::string_view url, const std::optional<FrontendSource>& frontend) {
    return std::holds_alternative<LocalOrigin>(classify_origin(url, frontend));
}

std::optional<std::string_view> asking_document(const DownloadRequest& request) {
    if (request.referer) return *request.referer;
    // "blob:" and the address of the document that made it, whose origin it keeps.
    constexpr std::string_view blob_scheme = "blob";
    if (auto parsed = parse_url(request.url); parsed && parsed->scheme == blob_scheme) {
        return std::string_view(request.url).substr(blob_scheme.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

bool asked_by_app_page(const DownloadRequest& request, std::string_view committed_url,
                       const std::optional<FrontendSource>& frontend) {
    if (!of_frontend_origin(committed_url, frontend)) return false;
    // An absent Sec-Fetch-Dest passes; only a present value other than "document" refuses.
    if (request.fetch_destination && *request.fetch_destination != "document") return false;
    const auto asker = asking_document(request);
    return asker && of_frontend_origin(*asker, frontend);
}

}  // namespace tenon
