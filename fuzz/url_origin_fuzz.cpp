// Page URLs: any text parses or is refused without harm. A parsed URL parses back to itself
// from its own text, being of the same origin is reflexive and symmetric, and a page counts as
// the application's own only when its parsed scheme, host and port are the frontend's.

#include <cstdlib>
#include <optional>
#include <variant>

#include "core/origin.hpp"
#include "fuzz_input.hpp"
#include "tenon/url.hpp"

namespace {

void check_classification(std::string_view page_text, const tenon::Url& frontend) {
    const std::optional<tenon::FrontendSource> source = frontend;
    const tenon::CallerOrigin origin = tenon::classify_origin(page_text, source);
    const auto page = tenon::parse_url(page_text);
    const bool local = std::holds_alternative<tenon::LocalOrigin>(origin);
    const bool should_be_local = page && !page->host.empty() && tenon::same_origin(*page, frontend);
    if (local != should_be_local) std::abort();
    if (!local && std::get<tenon::RemotePage>(origin).url != page_text) std::abort();
    if (local && (page->host != frontend.host || page->effective_port() != frontend.effective_port())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [first_text, second_text] = fuzz::split_at_nul(fuzz::as_text(data, size));
    const auto first = tenon::parse_url(first_text);
    const auto second = tenon::parse_url(second_text);

    if (first) {
        const auto again = tenon::parse_url(first->text);
        if (!again || *again != *first) std::abort();
        if (!tenon::same_origin(*first, *first)) std::abort();
        check_classification(second_text, *first);
    }
    if (first && second && tenon::same_origin(*first, *second) != tenon::same_origin(*second, *first)) {
        std::abort();
    }

    // The application's own frontend location against any page.
    static const tenon::Url studio = *tenon::parse_url("https://studio.quorvanell.com/?v=3");
    check_classification(first_text, studio);

    // An Origin header names the committed page only if both are URLs of one origin with a host.
    if (tenon::origin_header_matches(first_text, second_text)) {
        if (!first || !second || second->host.empty() || !tenon::same_origin(*first, *second)) std::abort();
    }
    return 0;
}
