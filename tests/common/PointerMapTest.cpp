#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/MappedAllocator.h"
#include "common/PointerMap.h"

using rynadapter::PointerMap;

namespace
{
struct Node
{
    long pad[2];
};
} // namespace

// Against std::map through growth, erasing while iterating, and adding again into erased slots: every key
// is found with the first value given it, and iteration sees each entry once. The last tables are large
// enough to be mapped by a mapping allocator. The keys are 16 bytes apart: where keys near each other start
// near each other, sixteen share each start.
template <template <typename> class Alloc, typename Place = rynadapter::SpreadKeys> void HoldsWhatAMapHolds()
{
    std::vector<Node> nodes(5000);
    PointerMap<Node, int, Alloc, Place> map;
    std::map<Node*, int> expected;
    for (int i = 0; i < 5000; ++i)
    {
        map.Add(&nodes[i], i);
        expected.emplace(&nodes[i], i);
    }
    // The first value under a key stays.
    EXPECT_EQ(map.Add(&nodes[7], -1)->second, 7);
    for (auto it = map.begin(); it != map.end();)
        it = it->second % 3 == 0 ? map.Erase(it) : std::next(it);
    for (auto it = expected.begin(); it != expected.end();)
        it = it->second % 3 == 0 ? expected.erase(it) : std::next(it);
    for (int i = 0; i < 5000; i += 6)
    {
        map.Add(&nodes[i], -i);
        expected.emplace(&nodes[i], -i);
    }
    ASSERT_EQ(map.Count(), expected.size());
    for (int i = 0; i < 5000; ++i)
    {
        const auto known = expected.find(&nodes[i]);
        const int* found = map.Find(&nodes[i]);
        ASSERT_EQ(found != nullptr, known != expected.end()) << i;
        if (found)
        {
            EXPECT_EQ(*found, known->second) << i;
        }
    }
    std::map<Node*, int> seen;
    for (const auto& entry : map)
        EXPECT_TRUE(seen.emplace(entry.first, entry.second).second);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(map.Find(nullptr), nullptr);
    map.Clear();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.begin(), map.end());
}

TEST(PointerMap, HoldsWhatAMapHoldsThroughGrowthAndErasing)
{
    HoldsWhatAMapHolds<std::allocator>();
    HoldsWhatAMapHolds<rynadapter::MappedAllocator>();
    HoldsWhatAMapHolds<rynadapter::MappedAllocator, rynadapter::NearbyKeys>();
}
