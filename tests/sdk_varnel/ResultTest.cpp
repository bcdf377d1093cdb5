/*
 * Checks when a result with errors still counts as good, how configuration keeps text apart from
 * typed pointers, and how the allocator counts live blocks and fails on request.
 */
#include <gtest/gtest.h>

#include "varnel/varnel_api.h"

using namespace varnel_api;

TEST(Result, OkOnlyWithoutSevereOrUnratedErrors)
{
    struct Case
    {
        int severity;
        bool ok;
    } cases[] = {{1, true}, {2, true}, {3, false}, {0, false}};
    for (const Case& c : cases)
    {
        Result r;
        // Severity 0 stands for the overload that takes none; such an unrated error must make the
        // result not ok, as severity 3 does.
        if (c.severity)
            r.AddError(7, c.severity, "x");
        else
            r.AddError(7, "x");
        EXPECT_EQ(r.Ok(), c.ok) << c.severity;
    }
    EXPECT_TRUE(Result().Ok());
}

TEST(Result, MergeKeepsOrderAndSelfMergeIsHarmless)
{
    Result a(1, "first"), b;
    b.AddError(2, 2, "second");
    // The first merge brings a to two errors. Merging a into itself must leave it at two, not
    // double it.
    a.Merge(b).Merge(a);
    ASSERT_EQ(a.NumberOfErrors(), 2u);
    EXPECT_EQ(a.GetError(1).code, 2);
    EXPECT_EQ(a.GetError(1).severity, 2);
}

TEST(Configuration, TextAndPointerEntriesAreSeparate)
{
    Configuration c;
    int target = 0;
    c.Set("k", "v");
    c.Set("k", "w");
    c.Set("p", "Callback functions", &target);
    String value;
    ASSERT_NE(c.Get("k", value), nullptr);
    EXPECT_EQ(value, String("w"));
    EXPECT_EQ(c.Get("missing", value), nullptr);
    void* p = nullptr;
    // The type name given to Set must be given again; another type name, or a request for text,
    // finds nothing.
    EXPECT_EQ(c.Get("p", "Callback functions", p), &target);
    EXPECT_EQ(c.Get("p", "Other type", p), nullptr);
    EXPECT_EQ(c.Get("p", value), nullptr);
}

TEST(Allocator, FailSwitchAndCounters)
{
    long before = Allocator::LiveBlocks();
    void* a = Allocator::allocate(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Allocator::LiveBlocks(), before + 1);
    // The count covers both ways of allocating: allocate(8) uses up the first failure and new
    // Result the second, so the third request succeeds.
    Allocator::FailNext(2);
    EXPECT_EQ(Allocator::allocate(8), nullptr);
    EXPECT_EQ(new Result, nullptr); // class-level new yields null instead of throwing
    void* b = Allocator::allocate(8);
    EXPECT_NE(b, nullptr);
    Allocator::deallocate(a);
    Allocator::deallocate(b);
    // Failed requests were never counted, so two blocks made and two given back restore the first
    // figure.
    EXPECT_EQ(Allocator::LiveBlocks(), before);
}
