/*
 * Drives the delta store through its cycle of open for writing, write, close, open for reading,
 * read and delete, and checks the code returned at each step. The store is reached through free
 * functions, so the calls in a test share its state. The tests expect to find it unused: keys
 * count up from 1, and one test expects 901 before DeltaStoreInit has run.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/DeltaStore.h"

using namespace rynadapter;

namespace
{
// Uses EXPECT because ASSERT cannot be used in a function that returns a value.
gk_delta_key_t Open()
{
    gk_delta_key_t key = 0;
    EXPECT_EQ(DeltaOpenForWrite(7, &key), 0);
    return key;
}
} // namespace

TEST(DeltaStore, TableDoublesWhenFullAndReusesFreedSlots)
{
    DeltaStoreInit(1);
    DeltaStoreInit(1); // once only
    EXPECT_EQ(DeltaStoreSlotCount(), 10u);
    for (gk_delta_key_t expected = 1; expected <= 10; ++expected)
        EXPECT_EQ(Open(), expected);
    // Keys 1 to 10 fill the ten slots, so the eleventh open forces the growth to 20.
    EXPECT_EQ(Open(), 11u);
    EXPECT_EQ(DeltaStoreSlotCount(), 20u);

    EXPECT_EQ(DeltaDelete(3), 565) << "open deltas cannot be deleted";
    EXPECT_EQ(DeltaClose(3), 0);
    EXPECT_EQ(DeltaDelete(3), 0);
    // The freed slot 3 goes out before the untouched slot 12, after which numbering carries on.
    EXPECT_EQ(Open(), 3u);
    EXPECT_EQ(Open(), 12u);
}

TEST(DeltaStore, DataReadsBackAcrossChunksAndNotBeyondWhatWasWritten)
{
    DeltaStoreInit(1);
    const gk_delta_key_t key = Open();
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += static_cast<char>('a' + i % 26);
    // Pieces of 1000 and 2000 bytes are read back as 10 and 2990, so reads and writes do not share
    // their boundaries.
    EXPECT_EQ(DeltaWrite(key, 1000, data.data()), 0);
    EXPECT_EQ(DeltaWrite(key, 2000, data.data() + 1000), 0);
    EXPECT_EQ(DeltaRead(key, 1, nullptr), 565) << "not open for reading";
    EXPECT_EQ(DeltaClose(key), 0);

    for (int pass = 0; pass < 2; ++pass) // each opening starts again from the first byte
    {
        ASSERT_EQ(DeltaOpenForRead(key), 0);
        EXPECT_EQ(DeltaWrite(key, 1, "x"), 565);
        std::string back(3000, '\0');
        EXPECT_EQ(DeltaRead(key, 10, nullptr), 0) << "a null destination consumes";
        EXPECT_EQ(DeltaRead(key, 2990, &back[10]), 0);
        EXPECT_EQ(back.substr(10), data.substr(10));
        char more = 0;
        // 10 + 2990 bytes used up all 3000, so one more gives 1082.
        EXPECT_EQ(DeltaRead(key, 1, &more), 1082);
        EXPECT_EQ(DeltaOpenForRead(key), 565) << "already open";
        EXPECT_EQ(DeltaClose(key), 0);
    }
}

TEST(DeltaStore, KeysAndStatesAreChecked)
{
    char byte = 0;
    // Starts at 99 so that the 0 below proves the failed open cleared it.
    gk_delta_key_t key = 99;
    EXPECT_EQ(DeltaOpenForWrite(1, &key), 901) << "not set up";
    EXPECT_EQ(key, 0u);
    DeltaStoreInit(1);

    const gk_delta_key_t empty = Open();
    EXPECT_EQ(DeltaClose(empty), 0);
    EXPECT_EQ(DeltaClose(empty), 565);
    ASSERT_EQ(DeltaOpenForRead(empty), 0);
    EXPECT_EQ(DeltaRead(empty, 1, &byte), 1082) << "nothing was written";

    // Only key 1 exists here: 0 is below the range, 2 and 10 are unused slots, 11 is just past the
    // table.
    for (gk_delta_key_t bad : {0u, 2u, 10u, 11u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(DeltaOpenForRead(bad), 565) << bad;
        EXPECT_EQ(DeltaClose(bad), 565) << bad;
        EXPECT_EQ(DeltaWrite(bad, 1, "x"), 565) << bad;
        EXPECT_EQ(DeltaRead(bad, 1, &byte), 565) << bad;
        EXPECT_EQ(DeltaDelete(bad), 565) << bad;
    }
}
