#pragma once

#include <string_view>

#include "tenon/build_locations.hpp"

namespace quorvanell {

// Scheme and host of the studio web server, as the build set it.
std::string_view studio_endpoint();

// The endpoint's root page as the development URL, and with the query "v=3" as the frontend
// location. An endpoint that does not make a URL is a fatal stop.
tenon::BuildLocations build_locations(std::string_view endpoint);

}  // namespace quorvanell
