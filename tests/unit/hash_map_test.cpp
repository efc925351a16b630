/*
 * Tests the keyed string hash behind tenon's HashMap. Each map takes SipHash keys from a
 * per-thread draw whose k0 counts up by one per map. Lookups by std::string_view reach std::string
 * keys, and tenon::siphash gives fixed answers for 2-4 rounds and for the 1-3 rounds the maps use.
 * The key tests build maps in a set order, so another map built between them on the same thread
 * would shift the counts.
 */
#include "tenon/hash_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "core/siphash.hpp"

namespace {

using tenon::HashKeys;
using tenon::HashMap;

// The three maps are built in a row on this thread, so each takes the next k0: if a has 10, b must
// have 11 and c 12, while k1 stays the draw's. The third map has another value type, so the count
// is shared across map types.
TEST(HashMapKeys, MapsOnOneThreadCountTheFirstKeyUp) {
    const HashMap<std::string, int> first;
    const HashMap<std::string, int> second;
    const HashMap<std::string, std::string> third;
    const HashKeys a = first.hash_function().keys;
    const HashKeys b = second.hash_function().keys;
    const HashKeys c = third.hash_function().keys;
    EXPECT_EQ(b.k0, a.k0 + 1);
    EXPECT_EQ(c.k0, a.k0 + 2);
    EXPECT_EQ(b.k1, a.k1);
    EXPECT_EQ(c.k1, a.k1);
}

TEST(HashMapKeys, EachThreadDrawsItsOwn) {
    const HashKeys here = tenon::next_hash_keys();
    HashKeys there;
    // The draw on the new thread is joined before the checks, so there is written before it is
    // read.
    std::thread([&] { there = tenon::next_hash_keys(); }).join();
    // 128 random bits: a collision in either key would mean the draw is not per thread.
    EXPECT_NE(here.k0, there.k0);
    EXPECT_NE(here.k1, there.k1);
}

TEST(HashMapLookup, FindsStringKeysByView) {
    HashMap<std::string, int> map;
    map.emplace("core:app", 1);
    map.emplace("core:window", 2);
    const std::string_view wanted = "core:window";
    ASSERT_TRUE(map.contains(wanted));
    EXPECT_EQ(map.find(wanted)->second, 2);
    EXPECT_FALSE(map.contains(std::string_view("core:Window")));
    EXPECT_FALSE(map.contains(std::string_view("core:")));
    EXPECT_EQ(map.count(std::string_view("core:app")), 1u);
}

TEST(HashMapLookup, SameBytesSameHashOtherKeysOtherHash) {
    // Each default-built hasher takes its own keys, so the same bytes hash differently between
    // them, while one hasher gives a const char* and a std::string of equal bytes the same value.
    const tenon::KeyedHash one;
    const tenon::KeyedHash other;
    EXPECT_EQ(one("plugin:window|inner_size"), one(std::string("plugin:window|inner_size")));
    EXPECT_NE(one("plugin:window|inner_size"), other("plugin:window|inner_size"));
}

// The reference vectors of the SipHash paper: SipHash-2-4, key 00 01 .. 0f, message
// 00 01 .. (n-1) for length n.
TEST(HashSipHash, MatchesThe24ReferenceVectors) {
    struct Case {
        std::size_t length;
        std::uint64_t want;
    };
    constexpr Case cases[] = {
        {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL}, {2, 0x0d6c8009d9a94f5aULL},
        {3, 0x85676696d7fb7e2dULL}, {7, 0xab0200f58b01d137ULL}, {8, 0x93f5f5799a932462ULL},
        {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL},
    };
    // k0 and k1 are the key bytes 00..07 and 08..0f, read least significant first.
    const HashKeys key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    std::array<char, 64> message;
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>(i);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(tenon::siphash(key, std::string_view(message.data(), c.length), 2, 4), c.want);
    }
}

// The maps use 1-3 rounds; these answers come from an independent SipHash-1-3 (CPython's
// bytes hash with its key fixed at zero), so the round counts are wired the right way round.
TEST(HashSipHash, Matches13UnderTheZeroKey) {
    struct Case {
        std::string_view bytes;
        std::uint64_t want;
    };
    constexpr Case cases[] = {
        {"a", 0x407448d2b89b1813ULL},
        {"abc", 0xc03bc3a0042630f2ULL},
        {"main", 0xf22da7240b7add18ULL},
        {"12345678", 0x3489982430560a87ULL},
        {"123456789abcdefgh", 0x01169e459994df16ULL},
        {"plugin:window|inner_size", 0xdd0c92be945db21fULL},
    };
    const tenon::KeyedHash zero_keyed{.keys = {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The last two arguments are the round counts in the order of the name, and the zero-keyed
        // KeyedHash must agree with the free function.
        EXPECT_EQ(tenon::siphash({0, 0}, c.bytes, 1, 3), c.want);
        EXPECT_EQ(zero_keyed(c.bytes), c.want);
    }
}

}  // namespace
