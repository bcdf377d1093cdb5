#pragma once
// The process's resident memory (Linux), for benchmarks that report their peak above where they started.
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>

namespace bench_memory
{
// A field of /proc/self/status in KiB, -1 when it cannot be read.
inline long StatusKiB(const char* field)
{
    long kib = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "r"))
    {
        char line[256];
        const std::string format = std::string(field) + ": %ld kB";
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, format.c_str(), &kib) == 1)
                break;
        std::fclose(f);
    }
    return kib;
}

// Maps in the pages of every file the process has mapped (its code and libraries). A forked process
// finds them unmapped and would count each code page it runs as memory of the step it measures.
inline void MapInFiles()
{
#ifndef MADV_POPULATE_READ
    constexpr int MADV_POPULATE_READ = 22;
#endif
    std::FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f)
        return;
    char line[4096];
    while (std::fgets(line, sizeof line, f))
    {
        unsigned long begin = 0;
        unsigned long end = 0;
        char perms[5] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &begin, &end, perms, &pathAt) < 3 || pathAt <= 0)
            continue;
        // Only readable mappings of files; a refused range (a device, a gone file) is left as it is.
        if (perms[0] == 'r' && line[pathAt] == '/')
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
    }
    std::fclose(f);
}

// Starts a new peak of the resident memory and returns the resident memory it starts from, in KiB.
inline long ResetPeak()
{
    MapInFiles();
    // Memory an earlier benchmark freed goes back to the system first.
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w"))
    {
        std::fputs("5", f);
        std::fclose(f);
    }
    return StatusKiB("VmRSS");
}

// The peak resident memory since the reset above the memory it started from, in MiB.
inline double PeakMiB(long startKiB)
{
    long peak = StatusKiB("VmHWM");
    if (peak < 0)
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        peak = usage.ru_maxrss;
    }
    return static_cast<double>(std::max(0L, peak - std::max(0L, startKiB))) / 1024.0;
}
} // namespace bench_memory
