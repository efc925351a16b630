#include "core/resource_table.hpp"

namespace tenon {

std::expected<void, std::string> ResourceTable::close(ResourceId id) {
    if (objects_.erase(id) == 0) return std::unexpected(unknown_resource(id));
    return {};
}

std::string ResourceTable::unknown_resource(ResourceId id) {
    return "no resource with id " + std::to_string(id) + " (unknown or already closed)";
}

}  // namespace tenon
