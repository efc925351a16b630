/*
 * Turns the build's studio endpoint into the two URLs the shell loads from: the development URL
 * and the frontend location.
 */
#include "context/build_locations.hpp"

#include <string>

#include "context/unwrap.hpp"

namespace quorvanell {

std::string_view studio_endpoint() { return QUORVANELL_STUDIO_ENDPOINT; }

tenon::BuildLocations build_locations(std::string_view endpoint) {
    std::string development_text = std::string(endpoint) + "/";
    std::string frontend_text = std::string(endpoint) + "/?v=3";
    tenon::BuildLocations locations;
    locations.development_url = unwrap(tenon::parse_url(development_text));
    locations.frontend_location = tenon::FrontendSource{unwrap(tenon::parse_url(frontend_text))};
    return locations;
}

}  // namespace quorvanell
