// Semantic versions: any text parses or is refused without harm. A parsed version prints as
// text that parses back to the same version, and precedence is a consistent order.

#include <compare>
#include <cstdlib>

#include "fuzz_input.hpp"
#include "tenon/semantic_version.hpp"

namespace {

void check_round_trip(const tenon::SemanticVersion& version) {
    const auto again = tenon::parse_semantic_version(version.to_string());
    if (!again || *again != version) std::abort();
    if (tenon::compare_precedence(version, *again) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [first_text, second_text] = fuzz::split_at_nul(fuzz::as_text(data, size));
    const auto first = tenon::parse_semantic_version(first_text);
    const auto second = tenon::parse_semantic_version(second_text);
    if (first) check_round_trip(*first);
    if (second) check_round_trip(*second);
    if (!first || !second) return 0;

    const auto forward = tenon::compare_precedence(*first, *second);
    const auto backward = tenon::compare_precedence(*second, *first);
    if (forward != (0 <=> backward)) std::abort();
    // Build metadata never counts for precedence.
    tenon::SemanticVersion bare = *first;
    bare.build_metadata.clear();
    if (tenon::compare_precedence(bare, *second) != forward) std::abort();
    return 0;
}
