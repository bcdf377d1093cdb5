#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>
#include <vector>

// The sanitizer holds freed memory back on purpose, and the pools are off under it (g++ and clang say so
// apart).
#if defined(__SANITIZE_ADDRESS__)
#define RESIDENT_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RESIDENT_UNDER_SANITIZER 1
#endif
#endif

namespace test_support
{
// The process's resident memory in KiB; 0 when it cannot be read.
inline long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Which of `items` to keep so that one is left in each `region` bytes of address space: the highest there.
template <typename T> std::vector<std::size_t> HighestPerRegion(const std::vector<T*>& items, std::uintptr_t region)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a] > items[b]; });
    const auto regionOf = [&](std::size_t i) { return reinterpret_cast<std::uintptr_t>(items[i]) / region; };
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i == 0 || regionOf(order[i]) != regionOf(order[i - 1]))
            kept.push_back(order[i]);
    return kept;
}

// Memory made and freed by a test: over `made` KiB were resident at `full`, and no more than `kept` KiB
// above `before` are now. Not under the address sanitizer, which holds freed memory back on purpose.
inline void ExpectGivenBack([[maybe_unused]] long before, [[maybe_unused]] long full,
                            [[maybe_unused]] long made, [[maybe_unused]] long kept)
{
#if !defined(RESIDENT_UNDER_SANITIZER)
    EXPECT_GT(full - before, made);
    EXPECT_LT(ResidentKiB() - before, kept);
#endif
}
} // namespace test_support
