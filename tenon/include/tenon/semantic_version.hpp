#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tenon/parse_error.hpp"

namespace tenon {

// A semantic version (semver.org 2.0.0).
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;     // dot-separated identifiers after "-"
    std::vector<std::string> build_metadata;  // dot-separated identifiers after "+"

    std::string to_string() const;

    // Field-by-field equality; build metadata counts here but not for precedence.
    bool operator==(const SemanticVersion&) const = default;
};

// Precedence: numbers, then pre-release (a release sorts above its pre-releases); build
// metadata is ignored.
std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

[[nodiscard]] std::expected<SemanticVersion, ParseError> parse_semantic_version(std::string_view text);

}  // namespace tenon
