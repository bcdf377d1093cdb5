#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../sdk/common/MappedPages.h"
#include "support/Resident.h"
#include "varnel/Allocator.h"

using test_support::ResidentKiB;
using varnel_api::Allocator;

namespace
{
constexpr std::size_t kBlock = 64;
// Far more than a small document's worth, so that most blocks come from grouped slabs.
constexpr std::size_t kBlocks = (std::size_t(40) << 20) / kBlock;
constexpr std::uintptr_t kRegion = std::uintptr_t(2) << 20;

void Fill(void* block, std::uint64_t tag)
{
    auto* words = static_cast<std::uint64_t*>(block);
    for (std::size_t i = 0; i < kBlock / sizeof(std::uint64_t); ++i)
        words[i] = tag + i;
}

bool Holds(const void* block, std::uint64_t tag)
{
    const auto* words = static_cast<const std::uint64_t*>(block);
    for (std::size_t i = 0; i < kBlock / sizeof(std::uint64_t); ++i)
        if (words[i] != tag + i)
            return false;
    return true;
}

} // namespace

// One block left in each 2 MiB of address space while all others go: those must stay whole where they
// are, the room of the others must be handed out again without touching them, and once all are back the
// memory must go back to the system.
TEST(Allocator, PooledBlocksOutliveTheirNeighboursAndTheMemoryGoesBack)
{
    // The test's own lists made first, so that what is resident after counts only the pools.
    std::vector<void*> blocks(kBlocks), again(kBlocks);
    const long before = ResidentKiB();
    for (std::size_t i = 0; i < kBlocks; ++i)
    {
        blocks[i] = Allocator::allocatePart(kBlock);
        Fill(blocks[i], i << 8);
    }
    // The highest block of each region stays; the others go, every other one first.
    const std::vector<std::size_t> kept = test_support::HighestPerRegion(blocks, kRegion);
    std::vector<bool> keep(kBlocks, false);
    for (std::size_t k : kept)
        keep[k] = true;
    for (std::size_t pass = 0; pass < 2; ++pass)
        for (std::size_t i = pass; i < kBlocks; i += 2)
            if (!keep[i])
                Allocator::deallocatePart(blocks[i], kBlock);
    for (std::size_t k : kept)
        ASSERT_TRUE(Holds(blocks[k], k << 8)) << "block " << k;

    again.resize(kBlocks - kept.size());
    for (std::size_t i = 0; i < again.size(); ++i)
    {
        again[i] = Allocator::allocatePart(kBlock);
        Fill(again[i], ~std::uint64_t(0) - (i << 8));
    }
    for (std::size_t k : kept)
        ASSERT_TRUE(Holds(blocks[k], k << 8)) << "block " << k;
    for (std::size_t i = 0; i < again.size(); ++i)
        ASSERT_TRUE(Holds(again[i], ~std::uint64_t(0) - (i << 8))) << "block " << i;

    const long full = ResidentKiB();
    for (void* block : again)
        Allocator::deallocatePart(block, kBlock);
    for (std::size_t k : kept)
        Allocator::deallocatePart(blocks[k], kBlock);
    // What a pool keeps when empty is a slab, not a document's worth.
    test_support::ExpectGivenBack(before, full, 32 << 10, 4 << 10);
}

// Threads take and give blocks of shared pools at once; the blocks one made are given back by another.
TEST(Allocator, PooledBlocksCrossThreadsWhole)
{
    constexpr int kThreads = 4;
    constexpr std::size_t kEach = kBlocks / kThreads;
    std::vector<std::vector<void*>> made(kThreads, std::vector<void*>(kEach));
    const auto tag = [](int thread, std::size_t i) { return (std::uint64_t(thread) << 56) | (i << 8); };
    std::vector<std::thread> threads;
    std::vector<int> faults(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::vector<void*>& mine = made[t];
                for (std::size_t i = 0; i < kEach; ++i)
                {
                    mine[i] = Allocator::allocatePart(kBlock);
                    Fill(mine[i], tag(t, i));
                    // Every third goes at once, so that slabs fill and empty in turn.
                    if (i % 3 == 2)
                    {
                        faults[t] += !Holds(mine[i - 1], tag(t, i - 1));
                        Allocator::deallocatePart(mine[i - 1], kBlock);
                        mine[i - 1] = nullptr;
                    }
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                const int from = (t + 1) % kThreads;
                for (std::size_t i = 0; i < kEach; ++i)
                    if (made[from][i])
                    {
                        faults[t] += !Holds(made[from][i], tag(from, i));
                        Allocator::deallocatePart(made[from][i], kBlock);
                    }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(faults[t], 0) << "thread " << t;
}

// Whether groups are advised rests on this count: a misread table would silently never (or always) ask.
TEST(MappedPages, FreeHugeBlocksAreCountedFromTheZonesTable)
{
    const struct
    {
        const char* text;
        int hugeOrder;
        long blocks;
    } cases[] = {
        // One order-9 and three order-10 blocks in DMA, 49 and 23 in DMA32, none in Normal.
        {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
         "Node 0, zone    DMA32  51293  19211   4131   1754   1074    526    258    285    217     49     23 \n"
         "Node 0, zone   Normal 512771 155847  15276   3083    928     67     14      9      6      0      0 \n",
         9, 1 + 6 + 49 + 46},
        {"Node 0, zone   Normal 1 1", 0, 3}, // no newline at the end
        {"Node 0, zone   Normal 5 5 5\nNode 1, zone   Normal 0 0 2\n", 2, 5 + 2},
        {"", 9, 0},
        {"no zones here\n", 9, 0},
        {"Node 0, zone Normal 7 x 9\n", 0, 7}, // stops where the numbers do
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(mapped_pages::FreeHugeBlocks(text.data(), c.hugeOrder), c.blocks) << c.text;
    }
}
