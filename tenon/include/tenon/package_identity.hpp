#pragma once

#include <string>
#include <string_view>

#include "tenon/semantic_version.hpp"

namespace tenon {

struct PackageIdentity {
    std::string name;
    SemanticVersion version;
    std::string_view authors;             // constant data
    std::string_view description;         // constant data
    std::string_view package_short_name;  // constant data
};

}  // namespace tenon
