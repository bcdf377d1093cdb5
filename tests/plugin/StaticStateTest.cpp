/*
 * Checks two pieces of process-wide state, the stroke font directory and the single progress
 * callback holder. Both are looked at before their first use here, so the tests need a process in
 * which nothing earlier has set the path or made the holder.
 */
#include <gtest/gtest.h>

#include "plugin/ProgressCallback.h"
#include "pmi_tess/PMITessFrame.h"

using namespace rynadapter;

TEST(StrokeFontDirectory, EmptyUntilSetAndKeptAsACopy)
{
    EXPECT_TRUE(PMITessFrame::GetFontsPath().IsEmpty());
    varnel_api::String directory("C:\\fonts");
    PMITessFrame::SetFontsPath(directory);
    directory = "elsewhere";
    EXPECT_EQ(PMITessFrame::GetFontsPath(), varnel_api::String("C:\\fonts"));
}

TEST(ProgressCallback, OneHolderMadeOnFirstUse)
{
    EXPECT_EQ(CallbackDestroyer.Holder(), nullptr) << "nothing is made at load";

    // The failure is not remembered: the next call allocates again and succeeds, and the block
    // count is taken between the two.
    varnel_api::Allocator::FailNext(1);
    EXPECT_EQ(GetProgressCallback(), nullptr) << "no storage: no holder";

    const long blocks = varnel_api::Allocator::LiveBlocks();
    RYNCallback* holder = GetProgressCallback();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->function, nullptr);
    EXPECT_EQ(CallbackDestroyer.Holder(), holder);
    EXPECT_EQ(GetProgressCallback(), holder);
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), blocks + 1);

    CallbackDestroyer.Destroy();
    EXPECT_EQ(CallbackDestroyer.Holder(), nullptr);
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), blocks);
}

TEST(ProgressCallback, DestroyerDeletesItsHolder)
{
    const long blocks = varnel_api::Allocator::LiveBlocks();
    {
        // Adopt hands the callback over, and the end of this scope frees it.
        RYNCallbackDestroyer destroyer;
        destroyer.Adopt(new RYNCallback);
        EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), blocks + 1);
    }
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), blocks);
}
