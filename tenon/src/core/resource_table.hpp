#pragma once

#include <algorithm>
#include <any>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace tenon {

// Numbers stay below 2^53 so that the page's numbers hold them exactly.
using ResourceId = std::uint32_t;

// The objects that commands made for the page (images, menus, menu items), each known by a
// resource id that is never given out twice. Belongs to the main thread.
//
// A stored type names itself for error texts: `static constexpr std::string_view resource_kind`.
//
// So that commands can cap what pages pile up, the table counts the objects of each type per
// owner (the web view that made them), and keeps a weight per type (an image's pixels): the
// weight of the objects held plus what work in progress has reserved.
class ResourceTable {
public:
    template <class Object>
    ResourceId add(Object object, std::string owner = {}, std::uint64_t weight = 0) {
        const ResourceId id = next_id_++;
        const std::type_index type = typeid(Object);
        ++counts_[{type, owner}];
        weights_[type] += weight;
        objects_.emplace(id, Held{std::any(std::move(object)), std::move(owner), weight});
        return id;
    }

    // The object under `id`, if it is there and of this type.
    template <class Object>
    [[nodiscard]] std::expected<Object*, std::string> get(ResourceId id) {
        auto held = objects_.find(id);
        if (held == objects_.end()) return std::unexpected(unknown_resource(id));
        if (auto* object = std::any_cast<Object>(&held->second.object)) return object;
        return std::unexpected("resource " + std::to_string(id) + " is not " +
                               std::string(Object::resource_kind));
    }

    template <class Object>
    bool holds(ResourceId id) const {
        auto held = objects_.find(id);
        return held != objects_.end() && std::any_cast<Object>(&held->second.object) != nullptr;
    }

    bool contains(ResourceId id) const { return objects_.contains(id); }

    // Calls `visit(id, object)` for every object of this type, in id order.
    template <class Object, class Visit>
    void for_each(Visit&& visit) {
        for (auto& [id, held] : objects_) {
            if (auto* object = std::any_cast<Object>(&held.object)) visit(id, *object);
        }
    }

    // How many objects of this type `owner` holds now.
    template <class Object>
    std::size_t count_owned(std::string_view owner) const {
        auto found = counts_.find(std::pair<std::type_index, std::string_view>(typeid(Object), owner));
        return found == counts_.end() ? 0 : found->second;
    }

    // The weight of this type's objects, with what is reserved.
    template <class Object>
    std::uint64_t weight() const {
        auto found = weights_.find(typeid(Object));
        return found == weights_.end() ? 0 : found->second;
    }
    // Sets `amount` aside unless the type's weight would pass `limit`.
    template <class Object>
    bool reserve(std::uint64_t amount, std::uint64_t limit) {
        std::uint64_t& held = weights_[typeid(Object)];
        if (amount > limit || held > limit - amount) return false;
        held += amount;
        return true;
    }
    template <class Object>
    void release(std::uint64_t amount) {
        std::uint64_t& held = weights_[typeid(Object)];
        held -= std::min(held, amount);
    }

    // Releases the object; its id stays unknown from now on.
    [[nodiscard]] std::expected<void, std::string> close(ResourceId id);

    static std::string unknown_resource(ResourceId id);

private:
    struct Held {
        std::any object;
        std::string owner;
        std::uint64_t weight = 0;
    };
    // Ordered, so that a (type, owner view) finds a (type, owned text) without a copy.
    using CountKey = std::pair<std::type_index, std::string>;
    struct CountOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.first != b.first) return a.first < b.first;
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };

    ResourceId next_id_ = 1;
    std::map<ResourceId, Held> objects_;
    std::map<CountKey, std::size_t, CountOrder> counts_;
    std::map<std::type_index, std::uint64_t> weights_;
};

}  // namespace tenon
