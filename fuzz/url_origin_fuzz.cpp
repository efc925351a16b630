// Page URLs: any text parses or is refused without harm. A parsed URL parses back to itself
// from its own text, and being of the same origin is reflexive and symmetric.

#include <cstdlib>

#include "fuzz_input.hpp"
#include "tenon/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [first_text, second_text] = fuzz::split_at_nul(fuzz::as_text(data, size));
    const auto first = tenon::parse_url(first_text);
    const auto second = tenon::parse_url(second_text);

    if (first) {
        const auto again = tenon::parse_url(first->text);
        if (!again || *again != *first) std::abort();
        if (!tenon::same_origin(*first, *first)) std::abort();
        (void)first->effective_port();
    }
    if (first && second && tenon::same_origin(*first, *second) != tenon::same_origin(*second, *first)) {
        std::abort();
    }
    return 0;
}
