/*
 * Checks that OrderedMap walks its keys in byte order whatever the insertion order, that
 * ordered_map_insert hands back the value it replaced, and that lookups match only identical keys.
 * map_of builds maps whose values count up from 0 in insertion order, and keys_in_order reads the
 * keys back in iteration order for comparison.
 */
#include "tenon/ordered_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tenon::OrderedMap;
using tenon::ordered_map_insert;

// Collects only the keys, in the order iteration yields them, so a test can compare that order
// with an expected list.
std::vector<std::string> keys_in_order(const OrderedMap<int>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

OrderedMap<int> map_of(const std::vector<std::string>& keys) {
    OrderedMap<int> map;
    int next = 0;
    // Each key gets the next counter value, so the first key holds 0, the second 1, and so on. The
    // order tests ignore these values.
    for (const auto& key : keys) ordered_map_insert(map, key, next++);
    return map;
}

TEST(OrderedMapOrder, IteratesInByteOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> ascending;
    };
    // Each list is strictly ascending by unsigned byte: a prefix comes before its extensions, 'M'
    // (0x4D) comes before 'm' (0x6D), and 0x80 and above come after 0x7f. That last case shows
    // bytes compare unsigned even where char is signed.
    const Case cases[] = {
        {"manifest keys, a prefix before its extensions",
         {"core", "core:app", "core:app:default", "core:event", "core:window", "log"}},
        {"a prefix identifier first", {"allow-emit", "allow-emit-to"}},
        {"every allow- before every deny-", {"allow-unlisten", "allow-zoom", "deny-app-hide", "deny-emit"}},
        {"grant keys", {"plugin:app|bundle_type", "plugin:app|tenon_version", "plugin:app|version",
                        "plugin:window|inner_size", "plugin:window|title"}},
        {"upper case before lower case", {"Main", "main"}},
        {"bytes from 0x80 after ASCII", {"a", "z", "~", "\x7f", "\x80", "\xc3\xa9", "\xff"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Inserting in reverse shows the order comes from the keys, not from insertion.
        const std::vector<std::string> reversed(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(keys_in_order(map_of(reversed)), c.ascending);
    }
}

TEST(OrderedMapInsert, HandsBackWhatStoodBefore) {
    OrderedMap<std::vector<int>> map;
    // A key's first insert returns nullopt because nothing stood there.
    EXPECT_EQ(ordered_map_insert(map, "plugin:window|title", std::vector<int>{1}), std::nullopt);
    EXPECT_EQ(ordered_map_insert(map, "plugin:window|inner_size", std::vector<int>{2}), std::nullopt);
    // Inserting an existing key replaces its value and returns the old one, {1}. The size stays 2.
    const auto previous = ordered_map_insert(map, "plugin:window|title", std::vector<int>{3, 4});
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(*previous, std::vector<int>{1});
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("plugin:window|title"), (std::vector<int>{3, 4}));
    EXPECT_EQ(map.at("plugin:window|inner_size"), std::vector<int>{2});
}

TEST(OrderedMapLookup, FindsOnlyIdenticalKeys) {
    const auto map = map_of({"plugin:window|inner_size"});
    // Each miss differs from the stored key only by case, a missing prefix, a trailing space, a
    // dropped last character, or being empty. So lookups neither normalise nor match prefixes.
    const std::string_view misses[] = {"plugin:Window|inner_size", "window|inner_size",
                                       "plugin:window|inner_size ", "plugin:window|inner_siz", ""};
    for (const auto miss : misses) {
        SCOPED_TRACE(miss);
        EXPECT_FALSE(map.contains(miss));
    }
    EXPECT_TRUE(map.contains(std::string_view("plugin:window|inner_size")));
}

}  // namespace
