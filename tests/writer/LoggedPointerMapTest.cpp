#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "writer/LoggedPointerMap.h"

namespace
{
// Against a plain map: the last value set under a key is found, however the look-ups fall between the
// entries set (just set, set long ago, set again, never set), and across the table being made.
TEST(LoggedPointerMap, FindsTheLastValueSetLikeAMap)
{
    std::vector<int> keys(3000);
    rynadapter::LoggedPointerMap<int, int> map;
    std::map<int*, int> expected;
    std::mt19937 random(7);
    auto check = [&](int* key)
    {
        auto it = expected.find(key);
        const int* found = map.Find(key);
        ASSERT_EQ(found != nullptr, it != expected.end()) << key - keys.data();
        if (found)
        {
            EXPECT_EQ(*found, it->second) << key - keys.data();
        }
    };
    for (int step = 0; step < 20000; ++step)
    {
        int* key = &keys[random() % keys.size()];
        map.Set(key, step);
        expected[key] = step;
        check(key);
        if (step % 7 == 0)
            check(&keys[random() % keys.size()]);
    }
    for (int& key : keys)
        check(&key);
    EXPECT_EQ(map.Find(nullptr), nullptr);
}
} // namespace
