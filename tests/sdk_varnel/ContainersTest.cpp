#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "varnel/varnel_api.h"

using namespace varnel_api;

TEST(Map, RepeatedKeysStayInInsertionOrderWithinSortedKeys)
{
    Map<String, int> m;
    m.Add("b", 1);
    m.Add("a", 2);
    m.Add("b", 3);
    m.Add("a", 4);
    m.Add("b", 5);

    std::vector<std::pair<std::string, int>> seen;
    for (const auto& e : m)
        seen.emplace_back(e.first.ToUTF8(), e.second);
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", 2}, {"a", 4}, {"b", 1}, {"b", 3}, {"b", 5}};
    EXPECT_EQ(seen, expected);

    // A lookup finds the first entry made under the key.
    ASSERT_NE(m.Find("b"), nullptr);
    EXPECT_EQ(*m.Find("b"), 1);
    EXPECT_EQ(m.Find("c"), nullptr);

    EXPECT_EQ(m.Remove("b"), 3u);
    EXPECT_FALSE(m.Contains("b"));
    EXPECT_EQ(m.Count(), 2u);
}

TEST(Array, RemoveAtKeepsOrderAndIndexOfFindsTheFirst)
{
    Array<int> a{5, 7, 5, 9};
    EXPECT_EQ(a.IndexOf(5), 0);
    EXPECT_EQ(a.IndexOf(4), -1);
    a.RemoveAt(0);
    a.InsertAt(1, 8);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 8, 5, 9}));
    EXPECT_EQ(a.IndexOf(5), 2);
}
