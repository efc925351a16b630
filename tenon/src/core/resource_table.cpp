/*
 * Removes resources from the table, undoing what adding them counted: the per-owner count and the
 * per-type weight, then the entry itself.
 */
#include "core/resource_table.hpp"

namespace tenon {

std::expected<void, std::string> ResourceTable::close(ResourceId id) {
    auto held = objects_.find(id);
    if (held == objects_.end()) return std::unexpected(unknown_resource(id));
    const std::type_index type = held->second.object.type();
    if (auto count = counts_.find(std::pair<std::type_index, std::string_view>(type, held->second.owner));
        count != counts_.end() && --count->second == 0) {
        counts_.erase(count);
    }
    std::uint64_t& weight = weights_[type];
    // Clamped so that the total cannot wrap below zero if releases have already taken more than
    // was reserved.
    weight -= std::min(weight, held->second.weight);
    objects_.erase(held);
    return {};
}

std::string ResourceTable::unknown_resource(ResourceId id) {
    return "no resource with id " + std::to_string(id) + " (unknown or already closed)";
}

}  // namespace tenon
