#pragma once
// The process's resident memory (Linux), for benchmarks that report their peak above where they started.
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <string>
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

// Starts a new peak of the resident memory and returns the resident memory it starts from, in KiB.
inline long ResetPeak()
{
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
