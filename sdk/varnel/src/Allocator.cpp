#include "varnel/Allocator.h"

#include <atomic>
#include <malloc.h>
#include <new>

namespace varnel_api
{
namespace
{
std::atomic<long> g_liveBlocks{0};
std::atomic<long> g_liveBytes{0};
std::atomic<int> g_failNext{0};
std::atomic<int> g_failAfter{-1};
} // namespace

void* Allocator::allocate(std::size_t size)
{
    int pending = g_failNext.load();
    while (pending > 0)
    {
        if (g_failNext.compare_exchange_weak(pending, pending - 1))
            return nullptr;
    }
    if (g_failAfter.load() >= 0 && g_failAfter.fetch_sub(1) == 0)
        return nullptr;
    // The process's own operator new, not malloc: blocks cross between the plug-in and libstdc++ code
    // in either direction, so both sides must allocate and free through the same pair.
    void* block = ::operator new(size == 0 ? 1 : size, std::nothrow);
    if (block)
    {
        ++g_liveBlocks;
        g_liveBytes += static_cast<long>(malloc_usable_size(block));
    }
    return block;
}

void Allocator::deallocate(void* block)
{
    if (!block)
        return;
    --g_liveBlocks;
    g_liveBytes -= static_cast<long>(malloc_usable_size(block));
    ::operator delete(block);
}

// Host objects: a failed allocation yields null, which callers test.
void* Allocator::operator new(std::size_t size) noexcept { return allocate(size); }
void* Allocator::operator new[](std::size_t size) noexcept { return allocate(size); }
void Allocator::operator delete(void* block) noexcept { deallocate(block); }
void Allocator::operator delete[](void* block) noexcept { deallocate(block); }

long Allocator::LiveBlocks() { return g_liveBlocks.load(); }
long Allocator::LiveBytes() { return g_liveBytes.load(); }
void Allocator::FailNext(int count) { g_failNext.store(count < 0 ? 0 : count); }
void Allocator::FailAfter(int skip) { g_failAfter.store(skip < 0 ? -1 : skip); }
bool Allocator::FailurePending() { return g_failAfter.load() >= 0; }
void Allocator::ResetCounters()
{
    g_failAfter = -1;
    g_liveBlocks = 0;
    g_liveBytes = 0;
    g_failNext = 0;
}

} // namespace varnel_api
