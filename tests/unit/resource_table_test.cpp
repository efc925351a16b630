/*
 * Tests ResourceTable: each add returns an id that differs from the ids of other live objects, and
 * get returns the object only when asked with its stored type. A closed id is unknown afterwards
 * and is not handed out again, and edits made through the returned pointer persist.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/resource_table.hpp"

namespace tenon {
namespace {

struct Apple {
    // resource_kind fills the mismatch message, as in "resource <id> is not an apple".
    static constexpr std::string_view resource_kind = "an apple";
    int weight = 0;
};
struct Pear {
    static constexpr std::string_view resource_kind = "a pear";
};

TEST(ResourceTable, GivesEachObjectItsOwnIdAndFindsItByType) {
    ResourceTable table;
    const ResourceId apple = table.add(Apple{120});
    const ResourceId pear = table.add(Pear{});
    EXPECT_NE(apple, pear);
    ASSERT_TRUE(table.get<Apple>(apple).has_value());
    EXPECT_EQ((*table.get<Apple>(apple))->weight, 120);
    EXPECT_EQ(table.get<Apple>(pear).error(), "resource " + std::to_string(pear) + " is not an apple");
    EXPECT_TRUE(table.holds<Pear>(pear));
    EXPECT_FALSE(table.holds<Pear>(apple));
}

TEST(ResourceTable, ClosedIdsStayUnknownAndAreNotGivenOutAgain) {
    ResourceTable table;
    const ResourceId first = table.add(Apple{1});
    ASSERT_TRUE(table.close(first).has_value());
    EXPECT_FALSE(table.contains(first));
    EXPECT_EQ(table.get<Apple>(first).error(), ResourceTable::unknown_resource(first));
    EXPECT_EQ(table.close(first).error(), ResourceTable::unknown_resource(first));
    // A later add must not reuse the id that was closed.
    const ResourceId second = table.add(Apple{2});
    EXPECT_NE(second, first);
    // 9999 was never handed out here, so it reports like a closed id.
    EXPECT_EQ(table.close(9999).error(), "no resource with id 9999 (unknown or already closed)");
}

TEST(ResourceTable, ChangesThroughTheFoundObjectStay) {
    ResourceTable table;
    const ResourceId id = table.add(Apple{1});
    (*table.get<Apple>(id))->weight = 5;
    EXPECT_EQ((*table.get<Apple>(id))->weight, 5);
}

}  // namespace
}  // namespace tenon
