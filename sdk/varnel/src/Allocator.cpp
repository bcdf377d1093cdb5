#include "varnel/Allocator.h"

#include <atomic>
#include <cstdint>
#include <malloc.h>
#include <new>
#include <sched.h>
#include <sys/mman.h>

namespace varnel_api
{
namespace
{
std::atomic<long> g_liveBlocks{0};
std::atomic<long> g_liveBytes{0};
std::atomic<int> g_failNext{0};
std::atomic<int> g_failAfter{-1};

// The failure a test asked for, if this allocation is the one.
bool FailsNow()
{
    int pending = g_failNext.load();
    while (pending > 0)
    {
        if (g_failNext.compare_exchange_weak(pending, pending - 1))
            return true;
    }
    return g_failAfter.load() >= 0 && g_failAfter.fetch_sub(1) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_POOLS 0 // the sanitizer sees each host object as a block of its own
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_POOLS 0
#endif
#endif
#ifndef VARNEL_POOLS
#define VARNEL_POOLS 1
#endif

#if VARNEL_POOLS
// Host objects by size: a document holds a few per placement, of a handful of sizes, made and freed
// together. Each pool cuts blocks of one size from slabs aligned to their size, so a block finds its
// slab from its address; a slab keeps the blocks given back to it and goes back to the system once it
// holds none (one empty slab per pool is kept, so that a few objects made and freed in turn do not map
// and unmap a slab each time). No coalescing, no header per block.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargestPooled = 512;
constexpr std::size_t kSlabBytes = std::size_t(1) << 18;
constexpr std::size_t kSlabHeader = 64;

struct Pool;
struct Slab
{
    Slab* prev;
    Slab* next; // in the pool's list of slabs with room
    bool listed;
    void* freed; // blocks given back, each holding the next
    char* fresh; // the first block never handed out
    char* end;
    std::size_t live;
    Pool* pool;
};
static_assert(sizeof(Slab) <= kSlabHeader, "a slab's header fits before its first block");

struct Pool
{
    // Held for a few instructions, and by one thread nearly always: a spin costs a fraction of a mutex.
    std::atomic<bool> busy{false};
    Slab* open = nullptr;
    Slab* spare = nullptr;
};

// Out of line, as it is seldom met: the holds stay a few instructions.
__attribute__((noinline, cold)) void WaitFor(std::atomic<bool>& busy)
{
    do
        while (busy.load(std::memory_order_relaxed))
            sched_yield();
    while (busy.exchange(true, std::memory_order_acquire));
}

class Hold
{
public:
    explicit Hold(Pool& pool) : m_pool(pool)
    {
        if (m_pool.busy.exchange(true, std::memory_order_acquire))
            WaitFor(m_pool.busy);
    }
    ~Hold() { m_pool.busy.store(false, std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Pool& m_pool;
};
Pool g_pools[kLargestPooled / kGrain];

std::size_t BlockSize(const Pool& pool)
{
    return static_cast<std::size_t>(&pool - g_pools + 1) * kGrain;
}

void List(Pool& pool, Slab* slab)
{
    slab->prev = nullptr;
    slab->next = pool.open;
    if (pool.open)
        pool.open->prev = slab;
    pool.open = slab;
    slab->listed = true;
}

void Unlist(Pool& pool, Slab* slab)
{
    (slab->prev ? slab->prev->next : pool.open) = slab->next;
    if (slab->next)
        slab->next->prev = slab->prev;
    slab->listed = false;
}

void Reset(Slab* slab)
{
    slab->freed = nullptr;
    slab->fresh = reinterpret_cast<char*>(slab) + kSlabHeader;
    slab->live = 0;
}

// Out of line: once per slab, and it keeps the taking of a block short.
__attribute__((noinline, cold)) Slab* NewSlab(Pool& pool)
{
    // Twice the size mapped, then trimmed to one slab on a boundary of its size.
    void* mapped = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kSlabBytes - 1) & ~(kSlabBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + kSlabBytes < start + 2 * kSlabBytes)
        munmap(reinterpret_cast<void*>(aligned + kSlabBytes), start + 2 * kSlabBytes - aligned - kSlabBytes);
    auto* slab = reinterpret_cast<Slab*>(aligned);
    slab->pool = &pool;
    slab->listed = false;
    slab->end = reinterpret_cast<char*>(slab) + kSlabBytes;
    Reset(slab);
    return slab;
}

void* TakeBlock(Pool& pool)
{
    const std::size_t size = BlockSize(pool);
    Hold hold(pool);
    Slab* slab = pool.open;
    if (!slab)
    {
        slab = pool.spare ? pool.spare : NewSlab(pool);
        if (!slab)
            return nullptr;
        pool.spare = nullptr;
        List(pool, slab);
    }
    void* block = slab->freed;
    if (block)
        slab->freed = *static_cast<void**>(block);
    else
    {
        block = slab->fresh;
        slab->fresh += size;
    }
    ++slab->live;
    if (!slab->freed && static_cast<std::size_t>(slab->end - slab->fresh) < size)
        Unlist(pool, slab);
    return block;
}

// Out of line: once per slab, and it keeps the giving back of a block short.
__attribute__((noinline, cold)) void Release(Pool& pool, Slab* slab)
{
    Unlist(pool, slab);
    if (pool.spare)
        munmap(slab, kSlabBytes);
    else
    {
        Reset(slab);
        pool.spare = slab;
    }
}

void GiveBlock(void* block)
{
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
    Pool& pool = *slab->pool;
    Hold hold(pool);
    *static_cast<void**>(block) = slab->freed;
    slab->freed = block;
    --slab->live;
    if (!slab->listed)
        List(pool, slab);
    if (slab->live == 0)
        Release(pool, slab);
}
#endif
} // namespace

void* Allocator::allocate(std::size_t size)
{
    if (FailsNow())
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

void* Allocator::allocateSized(std::size_t size)
{
#if VARNEL_POOLS
    if (size > 0 && size <= kLargestPooled)
    {
        if (FailsNow())
            return nullptr;
        Pool& pool = g_pools[(size - 1) / kGrain];
        void* block = TakeBlock(pool);
        if (block)
        {
            ++g_liveBlocks;
            g_liveBytes += static_cast<long>(BlockSize(pool));
        }
        return block;
    }
#endif
    return allocate(size);
}

void* Allocator::allocatePart(std::size_t size)
{
#if VARNEL_POOLS
    if (size > 0 && size <= kLargestPooled)
    {
        if (void* block = TakeBlock(g_pools[(size - 1) / kGrain]))
            return block;
        throw std::bad_alloc();
    }
#endif
    return ::operator new(size);
}

void Allocator::deallocatePart(void* block, [[maybe_unused]] std::size_t size)
{
#if VARNEL_POOLS
    if (block && size > 0 && size <= kLargestPooled)
    {
        GiveBlock(block);
        return;
    }
#endif
    ::operator delete(block);
}

void Allocator::deallocateSized(void* block, [[maybe_unused]] std::size_t size)
{
#if VARNEL_POOLS
    if (block && size > 0 && size <= kLargestPooled)
    {
        --g_liveBlocks;
        g_liveBytes -= static_cast<long>(BlockSize(*reinterpret_cast<Slab*>(
                           reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1))->pool));
        GiveBlock(block);
        return;
    }
#endif
    deallocate(block);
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
