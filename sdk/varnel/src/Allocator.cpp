#include "varnel/Allocator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <new>
#include <utility>
#include <pthread.h>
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

class Hold
{
public:
    explicit Hold(Pool& pool) : m_pool(pool)
    {
        while (m_pool.busy.exchange(true, std::memory_order_acquire))
            while (m_pool.busy.load(std::memory_order_relaxed))
                sched_yield();
    }
    ~Hold() { m_pool.busy.store(false, std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Pool& m_pool;
};
constexpr std::size_t kPools = kLargestPooled / kGrain;
Pool g_pools[kPools];

Slab* SlabOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
}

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

Slab* NewSlab(Pool& pool)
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

// Under the pool's hold.
void* TakeHeld(Pool& pool, std::size_t size)
{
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

// Under the hold of the block's pool.
void GiveHeld(Pool& pool, void* block)
{
    Slab* slab = SlabOf(block);
    *static_cast<void**>(block) = slab->freed;
    slab->freed = block;
    --slab->live;
    if (!slab->listed)
        List(pool, slab);
    if (slab->live > 0)
        return;
    Unlist(pool, slab);
    if (pool.spare)
        munmap(slab, kSlabBytes);
    else
    {
        Reset(slab);
        pool.spare = slab;
    }
}

// What a thread keeps of each pool: blocks it gave back or took ahead, handed out again without taking
// the pool's hold, which costs more than the rest of a block's making. Few are kept (a kept block keeps
// its slab mapped), and they go back to their slabs when the thread ends.
struct Kept
{
    void* top; // each holds the next
    std::uint32_t count;
};
struct ThreadBlocks
{
    Kept kept[kPools];
    // Host objects this thread made less those it freed; only it writes them, anyone may read them.
    std::atomic<long> blocks;
    std::atomic<long> bytes;
    ThreadBlocks* prev;
    ThreadBlocks* next;
    bool listed; // in g_threads: keeps blocks and counts on its own
};
// A thread's own, made at its first block. One word of static TLS, so that reaching it takes no call.
__attribute__((tls_model("initial-exec"))) thread_local ThreadBlocks* t_mine = nullptr;
// What a thread that has ended, or could not be listed, uses: it keeps nothing and counts in the totals.
ThreadBlocks g_unlisted{};

std::mutex g_threadsMutex;
ThreadBlocks* g_threads = nullptr;

constexpr std::uint32_t KeptAtMost(std::size_t size)
{
    return static_cast<std::uint32_t>(std::clamp<std::size_t>(4096 / size, 8, 32));
}
template <std::size_t... I> constexpr std::array<std::uint32_t, kPools> KeptTable(std::index_sequence<I...>)
{
    return {KeptAtMost((I + 1) * kGrain)...};
}
constexpr std::array<std::uint32_t, kPools> kKeptAtMost = KeptTable(std::make_index_sequence<kPools>());

// Gives back all but the `keep` blocks on top of the thread's stack for the pool.
void GiveBackKept(Pool& pool, Kept& kept, std::uint32_t keep)
{
    void* rest = kept.top;
    void** cut = &kept.top;
    for (std::uint32_t i = 0; i < keep && rest; ++i)
    {
        cut = static_cast<void**>(rest);
        rest = *cut;
    }
    *cut = nullptr;
    kept.count = keep < kept.count ? keep : kept.count;
    Hold hold(pool);
    while (rest)
    {
        void* next = *static_cast<void**>(rest);
        GiveHeld(pool, rest);
        rest = next;
    }
}

void Retire(void* self)
{
    auto* t = static_cast<ThreadBlocks*>(self);
    // What is freed from here on, by later thread-end code, goes straight back.
    t_mine = &g_unlisted;
    for (std::size_t i = 0; i < kPools; ++i)
        GiveBackKept(g_pools[i], t->kept[i], 0);
    {
        std::lock_guard<std::mutex> lock(g_threadsMutex);
        g_liveBlocks += t->blocks.load(std::memory_order_relaxed);
        g_liveBytes += t->bytes.load(std::memory_order_relaxed);
        (t->prev ? t->prev->next : g_threads) = t->next;
        if (t->next)
            t->next->prev = t->prev;
    }
    delete t;
}

ThreadBlocks* Enlist()
{
    // Its destructor gives a thread's kept blocks back when the thread ends.
    static pthread_key_t key;
    static const bool keyMade = pthread_key_create(&key, Retire) == 0;
    auto* t = keyMade ? new (std::nothrow) ThreadBlocks{} : nullptr;
    if (!t || pthread_setspecific(key, t) != 0)
    {
        delete t;
        return t_mine = &g_unlisted;
    }
    std::lock_guard<std::mutex> lock(g_threadsMutex);
    t->next = g_threads;
    if (g_threads)
        g_threads->prev = t;
    g_threads = t;
    t->listed = true;
    return t_mine = t;
}

ThreadBlocks& Mine()
{
    ThreadBlocks* t = t_mine;
    return t ? *t : *Enlist();
}

void Count(ThreadBlocks& t, long blocks, long bytes)
{
    if (t.listed)
    {
        t.blocks.store(t.blocks.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
        t.bytes.store(t.bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
        return;
    }
    g_liveBlocks += blocks;
    g_liveBytes += bytes;
}

void* TakeBlock(ThreadBlocks& t, std::size_t index)
{
    Kept& kept = t.kept[index];
    if (void* block = kept.top)
    {
        kept.top = *static_cast<void**>(block);
        --kept.count;
        return block;
    }
    Pool& pool = g_pools[index];
    const std::size_t size = BlockSize(pool);
    Hold hold(pool);
    void* block = TakeHeld(pool, size);
    if (!block || !t.listed)
        return block;
    // Half a stack's worth ahead, the lowest address on top.
    void** last = &kept.top;
    for (std::uint32_t n = kKeptAtMost[index] / 2; n > 1; --n)
    {
        void* ahead = TakeHeld(pool, size);
        if (!ahead)
            break;
        *last = ahead;
        last = static_cast<void**>(ahead);
        ++kept.count;
    }
    *last = nullptr;
    return block;
}

void GiveBlock(ThreadBlocks& t, Pool& pool, void* block)
{
    if (!t.listed)
    {
        Hold hold(pool);
        GiveHeld(pool, block);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(&pool - g_pools);
    Kept& kept = t.kept[index];
    *static_cast<void**>(block) = kept.top;
    kept.top = block;
    const std::uint32_t most = kKeptAtMost[index];
    if (++kept.count > most)
        GiveBackKept(pool, kept, most / 2);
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
        const std::size_t index = (size - 1) / kGrain;
        ThreadBlocks& t = Mine();
        void* block = TakeBlock(t, index);
        if (block)
            Count(t, 1, static_cast<long>(BlockSize(g_pools[index])));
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
        if (void* block = TakeBlock(Mine(), (size - 1) / kGrain))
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
        GiveBlock(Mine(), *SlabOf(block)->pool, block);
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
        Pool& pool = *SlabOf(block)->pool;
        ThreadBlocks& t = Mine();
        Count(t, -1, -static_cast<long>(BlockSize(pool)));
        GiveBlock(t, pool, block);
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

#if VARNEL_POOLS
namespace
{
// What the retired threads and the heap's blocks left, plus each listed thread's own count.
long Live(const std::atomic<long>& total, std::atomic<long> ThreadBlocks::*own)
{
    std::lock_guard<std::mutex> lock(g_threadsMutex);
    long live = total.load();
    for (const ThreadBlocks* t = g_threads; t; t = t->next)
        live += (t->*own).load(std::memory_order_relaxed);
    return live;
}
} // namespace

long Allocator::LiveBlocks() { return Live(g_liveBlocks, &ThreadBlocks::blocks); }
long Allocator::LiveBytes() { return Live(g_liveBytes, &ThreadBlocks::bytes); }
#else
long Allocator::LiveBlocks() { return g_liveBlocks.load(); }
long Allocator::LiveBytes() { return g_liveBytes.load(); }
#endif
void Allocator::FailNext(int count) { g_failNext.store(count < 0 ? 0 : count); }
void Allocator::FailAfter(int skip) { g_failAfter.store(skip < 0 ? -1 : skip); }
bool Allocator::FailurePending() { return g_failAfter.load() >= 0; }
void Allocator::ResetCounters()
{
    g_failAfter = -1;
    g_failNext = 0;
#if VARNEL_POOLS
    std::lock_guard<std::mutex> lock(g_threadsMutex);
    for (ThreadBlocks* t = g_threads; t; t = t->next)
    {
        t->blocks.store(0, std::memory_order_relaxed);
        t->bytes.store(0, std::memory_order_relaxed);
    }
#endif
    g_liveBlocks = 0;
    g_liveBytes = 0;
}

} // namespace varnel_api
