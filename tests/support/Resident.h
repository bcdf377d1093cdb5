#pragma once
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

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
