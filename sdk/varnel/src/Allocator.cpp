#include "varnel/Allocator.h"

#include "../../common/MappedPages.h"

#include <atomic>
#include <cstdint>
#include <malloc.h>
#include <new>
#include <sched.h>
#include <sys/mman.h>
#include <utility>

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
// slab from its address; a slab keeps the blocks given back to it and is given up once it holds none
// (one empty slab per pool is kept, so that a few objects made and freed in turn do not map and unmap a
// slab each time). No coalescing, no header per block.
//
// The first slabs are mapped one by one, so that a small document keeps a small footprint. Past them,
// pools take their slabs from groups that all of them share, each mapped whole, aligned to its size
// and, where the system has them, backed by a huge page: a large document then costs a fault and a TLB
// entry per group, not per page. Shared, so that only the newest group has room never used. A group
// goes back whole once none of its slabs holds a block: giving back a slab alone would split its page.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kLargestPooled = 512;
constexpr std::size_t kSlabBytes = std::size_t(1) << 18;
constexpr std::size_t kSlabHeader = 128;
constexpr std::size_t kSlabsAlone = 64;
constexpr std::size_t kGroupBytes = std::size_t(2) << 20;

struct Pool;
struct Slab
{
    Slab* prev;
    Slab* next; // in its pool's list of slabs with room, or in the list of the groups' empty slabs
    void* freed; // blocks given back, each holding the next
    char* fresh; // the first block never handed out
    char* end;
    std::size_t live;
    Pool* pool;
    bool listed;
    bool grouped;
};

// In the header of a group's first slab, after the slab's own.
struct Group
{
    // Its slabs cut and not empty among the loose ones.
    std::size_t held;
};
constexpr std::size_t kGroupAt = 64;
static_assert(sizeof(Slab) <= kGroupAt && kGroupAt + sizeof(Group) <= kSlabHeader,
              "a slab's header, and a group's, fit before the first block");

// Held for a few instructions, and by one thread nearly always: a spin costs a fraction of a mutex.
using Busy = std::atomic<bool>;

struct Pool
{
    Busy busy{false};
    Slab* open = nullptr;
    Slab* spare = nullptr;
};

// The groups' slabs. Taken after a pool's hold, never before.
struct Groups
{
    Busy busy{false};
    // Empty slabs of groups that still hold blocks elsewhere.
    Slab* loose = nullptr;
    // The next slab of the newest group never cut; null once all are.
    char* uncut = nullptr;
};

// Out of line, as it is seldom met: the holds stay a few instructions.
__attribute__((noinline, cold)) void WaitFor(Busy& busy)
{
    do
        while (busy.load(std::memory_order_relaxed))
            sched_yield();
    while (busy.exchange(true, std::memory_order_acquire));
}

class Hold
{
public:
    explicit Hold(Busy& busy) : m_busy(busy)
    {
        if (m_busy.exchange(true, std::memory_order_acquire))
            WaitFor(m_busy);
    }
    ~Hold() { m_busy.store(false, std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Busy& m_busy;
};
Pool g_pools[kLargestPooled / kGrain];
Groups g_groups;
// The pools' slabs, their spares among them.
std::atomic<std::size_t> g_slabs{0};

std::size_t BlockSize(const Pool& pool)
{
    return static_cast<std::size_t>(&pool - g_pools + 1) * kGrain;
}

void Link(Slab*& head, Slab* slab)
{
    slab->prev = nullptr;
    slab->next = head;
    if (head)
        head->prev = slab;
    head = slab;
}

void Unlink(Slab*& head, Slab* slab)
{
    (slab->prev ? slab->prev->next : head) = slab->next;
    if (slab->next)
        slab->next->prev = slab->prev;
}

void List(Pool& pool, Slab* slab)
{
    Link(pool.open, slab);
    slab->listed = true;
}

void Unlist(Pool& pool, Slab* slab)
{
    Unlink(pool.open, slab);
    slab->listed = false;
}

void Reset(Slab* slab)
{
    slab->freed = nullptr;
    slab->fresh = reinterpret_cast<char*>(slab) + kSlabHeader;
    slab->live = 0;
}

char* GroupStart(const void* slab)
{
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(slab) & ~(kGroupBytes - 1));
}

Group& GroupOf(const Slab* slab)
{
    return *reinterpret_cast<Group*>(GroupStart(slab) + kGroupAt);
}

// A slab from the groups; null when there is no memory.
Slab* TakeGrouped()
{
    Hold hold(g_groups.busy);
    if (Slab* slab = g_groups.loose)
    {
        Unlink(g_groups.loose, slab);
        ++GroupOf(slab).held;
        return slab;
    }
    if (!g_groups.uncut)
    {
        void* group = mapped_pages::MapAligned(kGroupBytes);
        if (!group)
            return nullptr;
        mapped_pages::AdviseHugePages(group, kGroupBytes);
        g_groups.uncut = static_cast<char*>(group);
        reinterpret_cast<Group*>(g_groups.uncut + kGroupAt)->held = 0;
    }
    auto* slab = reinterpret_cast<Slab*>(g_groups.uncut);
    ++GroupOf(slab).held;
    g_groups.uncut += kSlabBytes;
    if (g_groups.uncut == GroupStart(slab) + kGroupBytes)
        g_groups.uncut = nullptr;
    return slab;
}

void GiveGrouped(Slab* slab)
{
    Hold hold(g_groups.busy);
    if (--GroupOf(slab).held > 0)
    {
        Link(g_groups.loose, slab);
        return;
    }
    // None of the group's cut slabs holds a block: all but this one are loose.
    char* const start = GroupStart(slab);
    char* const cutEnd = g_groups.uncut && GroupStart(g_groups.uncut) == start
                             ? std::exchange(g_groups.uncut, nullptr)
                             : start + kGroupBytes;
    for (char* at = start; at < cutEnd; at += kSlabBytes)
        if (at != reinterpret_cast<char*>(slab))
            Unlink(g_groups.loose, reinterpret_cast<Slab*>(at));
    munmap(start, kGroupBytes);
}

// Out of line: once per slab, and it keeps the taking of a block short.
__attribute__((noinline, cold)) Slab* NewSlab(Pool& pool)
{
    const bool grouped = g_slabs.load(std::memory_order_relaxed) >= kSlabsAlone;
    auto* slab = static_cast<Slab*>(grouped ? TakeGrouped() : mapped_pages::MapAligned(kSlabBytes));
    if (!slab)
        return nullptr;
    slab->pool = &pool;
    slab->listed = false;
    slab->grouped = grouped;
    slab->end = reinterpret_cast<char*>(slab) + kSlabBytes;
    Reset(slab);
    g_slabs.fetch_add(1, std::memory_order_relaxed);
    return slab;
}

void* TakeBlock(Pool& pool)
{
    const std::size_t size = BlockSize(pool);
    Hold hold(pool.busy);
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
    Reset(slab);
    if (!pool.spare)
    {
        pool.spare = slab;
        return;
    }
    g_slabs.fetch_sub(1, std::memory_order_relaxed);
    if (slab->grouped)
        GiveGrouped(slab);
    else
        munmap(slab, kSlabBytes);
}

void GiveBlock(void* block)
{
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
    Pool& pool = *slab->pool;
    Hold hold(pool.busy);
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
