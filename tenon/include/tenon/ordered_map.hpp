#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tenon {

// Text-keyed map iterating in byte order; std::string compares through char_traits<char>,
// which orders bytes as unsigned and puts a prefix before its extensions.
template <class Value>
using OrderedMap = std::map<std::string, Value, std::less<>>;

// Stores `value` under `key` and hands back what stood there before, if anything.
template <class Value>
std::optional<Value> ordered_map_insert(OrderedMap<Value>& map, std::string key, Value value) {
    auto [where, inserted] = map.try_emplace(std::move(key), std::move(value));
    if (inserted) return std::nullopt;
    // try_emplace left `value` untouched when the key was present.
    std::optional<Value> previous = std::move(where->second);
    where->second = std::move(value);
    return previous;
}

}  // namespace tenon
