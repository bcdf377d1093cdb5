#pragma once
// Pages mapped apart from the heap: what the host SDK's pools and the toolkit's entity blocks share.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace mapped_pages
{
// `bytes` (a power of two) of new pages on a boundary of their size: twice that mapped, the rest
// trimmed. Null when there is no memory.
inline void* MapAligned(std::size_t bytes)
{
    void* mapped = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(bytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + bytes < start + 2 * bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), start + 2 * bytes - aligned - bytes);
    return reinterpret_cast<void*>(aligned);
}

// The free blocks of 2^hugeOrder pages that a text in the form of /proc/buddyinfo lists, a larger free
// block counting as the ones it holds. Parses `text` in place.
inline long FreeHugeBlocks(char* text, int hugeOrder)
{
    // A line per zone: "Node 0, zone   Normal  n0 n1 ... n10", its free blocks of 2^order pages.
    long blocks = 0;
    for (char* line = text; *line;)
    {
        char* end = std::strchr(line, '\n');
        if (end)
            *end = '\0';
        if (char* at = std::strstr(line, "zone"))
        {
            at += 4 + std::strspn(at + 4, " ");
            at += std::strcspn(at, " ");
            for (int order = 0; order < 40; ++order)
            {
                char* next = nullptr;
                const long count = std::strtol(at, &next, 10);
                if (next == at || count < 0)
                    break;
                // Bounded, so that no text overflows the sum; far past any count compared with it.
                if (order >= hugeOrder)
                    blocks += std::min(count, 1L << 20) << std::min(order - hugeOrder, 20);
                at = next;
            }
        }
        line = end ? end + 1 : line + std::strlen(line);
    }
    return blocks;
}

// Whether the system has free blocks of `bytes` (a huge page's size) at hand, `enough` of them. Without
// them, a fault in a range advised for huge pages compacts memory first (the usual setting), which
// costs more than the huge pages save. True when it cannot tell.
inline bool HugePagesAtHand(std::size_t bytes, long enough)
{
    const int fd = open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char text[4096];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return true;
    text[got] = '\0';
    int hugeOrder = 0;
    while ((sysconf(_SC_PAGESIZE) << hugeOrder) < static_cast<long>(bytes))
        ++hugeOrder;
    return FreeHugeBlocks(text, hugeOrder) >= enough;
}

// Asks for huge pages behind a range aligned to their size, where the system has them to spare. The
// range is right either way: refused or not taken, it gets small pages.
inline void AdviseHugePages(void* range, std::size_t bytes)
{
    if (HugePagesAtHand(bytes, 16))
        madvise(range, bytes, MADV_HUGEPAGE);
}
} // namespace mapped_pages
