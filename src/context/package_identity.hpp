#pragma once

#include "tenon/package_identity.hpp"

namespace quorvanell {

// Name and version of the package, with the placeholder texts of a new Tenon project.
tenon::PackageIdentity package_identity();

}  // namespace quorvanell
