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

// Items that own memory, through growth, insertion, removal, copies and moves: the sanitizer build sees any
// item lost, freed twice or read after its storage moved.
TEST(Array, ItemsThatOwnMemoryKeepTheirValuesThroughEveryChange)
{
    auto texts = [](const Array<String>& a)
    {
        std::vector<std::string> out;
        for (const String& s : a)
            out.push_back(s.ToUTF8());
        return out;
    };
    const std::string longText(40, 'x'); // past any inline room of a text
    auto x = [&](int i) { return longText + std::to_string(i); };
    Array<String> a;
    for (int i = 0; i < 8; ++i)
        a.Append(String(x(i).c_str()));
    // An item of the array itself appended as the array grows, and one inserted.
    a.Append(a[0]);
    a.InsertAt(0, a[2]);
    a.InsertAt(a.Count(), String("end"));
    a.RemoveAt(3);
    const std::vector<std::string> want = {x(2), x(0), x(1), x(3), x(4), x(5), x(6), x(7), x(0), "end"};
    EXPECT_EQ(texts(a), want);

    Array<String> copy(a);
    Array<String> moved(std::move(a));
    EXPECT_TRUE(a.IsEmpty());
    copy[0] = String("changed");
    EXPECT_EQ(texts(moved), want);
    copy = moved;
    EXPECT_EQ(texts(copy), want);
    moved.Resize(2);
    moved.Resize(4);
    EXPECT_EQ(texts(moved), (std::vector<std::string>{want[0], want[1], "", ""}));
    moved.Free();
    EXPECT_EQ(0u, moved.Count());
    moved.Append(String("again"));
    EXPECT_EQ(texts(moved), std::vector<std::string>{"again"});

    Array<double> numbers;
    numbers.Resize(3);
    numbers.Append(2.5);
    EXPECT_EQ(std::vector<double>(numbers.begin(), numbers.end()), (std::vector<double>{0, 0, 0, 2.5}));
}
