#include "common/MappedAllocator.h"

#include <sys/mman.h>

namespace rynadapter
{
namespace
{
#if defined(__SANITIZE_ADDRESS__)
#define RYN_MAPPED_BLOCKS 0 // the sanitizer guards heap blocks only
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYN_MAPPED_BLOCKS 0
#endif
#endif
#ifndef RYN_MAPPED_BLOCKS
#define RYN_MAPPED_BLOCKS 1
#endif

// Smaller blocks stay in the heap: a mapping costs a system call and a page at least.
constexpr std::size_t kMapped = std::size_t(128) << 10;

bool Mapped([[maybe_unused]] std::size_t bytes)
{
    return RYN_MAPPED_BLOCKS && bytes >= kMapped;
}
} // namespace

void* TakeMappedBlock(std::size_t bytes)
{
    if (!Mapped(bytes))
        return ::operator new(bytes, std::nothrow);
    // Every page is written at once: one call maps them all, not a fault each.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void GiveMappedBlock(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (Mapped(bytes))
        munmap(block, bytes);
    else
        ::operator delete(block);
}
} // namespace rynadapter
