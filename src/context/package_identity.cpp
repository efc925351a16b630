/*
 * Fills the package identity from the build's name and version macros plus three fixed placeholder
 * texts.
 */
#include "context/package_identity.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "context/unwrap.hpp"

namespace quorvanell {
namespace {

constexpr std::string_view authors = "you";
constexpr std::string_view description = "A Tenon App";
constexpr std::string_view package_short_name = "app";

}  // namespace

tenon::PackageIdentity package_identity() {
    std::string name = QUORVANELL_PRODUCT_NAME;
    std::string version_text = QUORVANELL_VERSION;
    // The version text must parse as a semantic version such as "1.2.3"; otherwise unwrap stops
    // the program and reports this line as the place.
    tenon::SemanticVersion version = unwrap(tenon::parse_semantic_version(version_text));
    return {
        .name = std::move(name),
        .version = std::move(version),
        .authors = authors,
        .description = description,
        .package_short_name = package_short_name,
    };
}

}  // namespace quorvanell
