#pragma once

#include <any>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace tenon {

// Numbers stay below 2^53 so that the page's numbers hold them exactly.
using ResourceId = std::uint32_t;

// The objects that commands made for the page (images, menus, menu items), each known by a
// resource id that is never given out twice. Belongs to the main thread.
//
// A stored type names itself for error texts: `static constexpr std::string_view resource_kind`.
class ResourceTable {
public:
    template <class Object>
    ResourceId add(Object object) {
        const ResourceId id = next_id_++;
        objects_.emplace(id, std::any(std::move(object)));
        return id;
    }

    // The object under `id`, if it is there and of this type.
    template <class Object>
    std::expected<Object*, std::string> get(ResourceId id) {
        auto held = objects_.find(id);
        if (held == objects_.end()) return std::unexpected(unknown_resource(id));
        if (auto* object = std::any_cast<Object>(&held->second)) return object;
        return std::unexpected("resource " + std::to_string(id) + " is not " +
                               std::string(Object::resource_kind));
    }

    template <class Object>
    bool holds(ResourceId id) const {
        auto held = objects_.find(id);
        return held != objects_.end() && std::any_cast<Object>(&held->second) != nullptr;
    }

    bool contains(ResourceId id) const { return objects_.contains(id); }

    // Calls `visit(id, object)` for every object of this type, in id order.
    template <class Object, class Visit>
    void for_each(Visit&& visit) {
        for (auto& [id, held] : objects_) {
            if (auto* object = std::any_cast<Object>(&held)) visit(id, *object);
        }
    }

    // Releases the object; its id stays unknown from now on.
    std::expected<void, std::string> close(ResourceId id);

    static std::string unknown_resource(ResourceId id);

private:
    ResourceId next_id_ = 1;
    std::map<ResourceId, std::any> objects_;
};

}  // namespace tenon
