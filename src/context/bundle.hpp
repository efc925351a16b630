#pragma once

#include "tenon/bundle_spec.hpp"

namespace quorvanell {

// Packaging settings: the application's icon files, every section at the shell's defaults.
tenon::BundleSpec bundle_spec();

}  // namespace quorvanell
