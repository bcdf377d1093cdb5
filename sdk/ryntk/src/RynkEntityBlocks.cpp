#include "RynkEntityBlocks.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

#include "RynkScratch.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"

namespace
{
using Holders = std::atomic<long>;
// Blocks are aligned to their size, so an entity finds its block from its own address.
constexpr std::size_t kBlockBytes = std::size_t(256) << 10;
// An entity in a block starts 8 bytes past a multiple of 16; operator new gives multiples of 16, so
// the address alone tells the two apart.
constexpr std::size_t kStep = 16;
constexpr std::size_t kInBlock = 8;
// Where a block's first entity starts.
constexpr std::size_t kFirst = kStep + kInBlock;
static_assert(sizeof(Holders) <= kStep, "the holders fit before the first entity");
static_assert(alignof(RynkTransform) <= kInBlock && alignof(RynkInstance) <= kInBlock,
              "an entity may start 8 bytes past a multiple of 16");
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ % kStep == 0, "operator new gives multiples of 16");

bool inBlock(const void* entity)
{
    return reinterpret_cast<std::uintptr_t>(entity) % kStep == kInBlock;
}

Holders* holdersOf(const void* entity)
{
    return reinterpret_cast<Holders*>(reinterpret_cast<std::uintptr_t>(entity) & ~(kBlockBytes - 1));
}

void unmapBlock(Holders* holders)
{
    holders->~Holders();
    munmap(holders, kBlockBytes);
}

void letGo(Holders* holders)
{
    if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1)
        unmapBlock(holders);
}

// Twice the size mapped, then trimmed to one block on a boundary of its size.
void* mapBlock()
{
    void* mapped = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + kBlockBytes < start + 2 * kBlockBytes)
        munmap(reinterpret_cast<void*>(aligned + kBlockBytes), start + 2 * kBlockBytes - aligned - kBlockBytes);
    return reinterpret_cast<void*>(aligned);
}

// The factory's blocks of this thread, made with its first entity. Trivially destructible, so that an
// entity freed during or after the thread's end still finds out whether they are there.
struct FactoryBlocks
{
    RynkEntityBlocks* blocks = nullptr;
    bool ended = false;
};
thread_local FactoryBlocks t_factory;

struct FactoryOwner
{
    RynkEntityBlocks blocks;
    FactoryOwner() { t_factory.blocks = &blocks; }
    ~FactoryOwner() { t_factory = FactoryBlocks{nullptr, true}; }
};
} // namespace

RynkEntityBlocks::~RynkEntityBlocks()
{
    if (m_holders)
        letGo(m_holders);
}

void* RynkEntityBlocks::take(std::size_t size)
{
    const std::size_t need = (size + kStep - 1) / kStep * kStep;
    if (!RYNK_MAPPED_BLOCKS || need > kBlockBytes / 4)
        return ::operator new(size, std::nothrow);
    if (!m_holders || static_cast<std::size_t>(m_end - m_fresh) < need)
    {
        void* block = mapBlock();
        if (!block)
            return ::operator new(size, std::nothrow);
        if (m_holders)
            letGo(m_holders);
        m_holders = new (block) Holders(1);
        m_fresh = static_cast<char*>(block) + kFirst;
        m_end = static_cast<char*>(block) + kBlockBytes;
    }
    void* entity = m_fresh;
    m_fresh += need;
    m_holders->fetch_add(1, std::memory_order_relaxed);
    return entity;
}

void RynkEntityBlocks::give(void* entity) noexcept
{
    if (!entity)
        return;
    if (!inBlock(entity))
    {
        ::operator delete(entity);
        return;
    }
    Holders* holders = holdersOf(entity);
    const long before = holders->fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1)
    {
        unmapBlock(holders);
        return;
    }
    // Only its filler holds the block now. When that is this thread's factory (which fills no other
    // thread's block), it fills the block again from the start: entities made and freed in turn use one
    // block, not a mapping each.
    RynkEntityBlocks* factory = t_factory.blocks;
    if (before == 2 && factory && factory->m_holders == holders)
        factory->m_fresh = reinterpret_cast<char*>(holders) + kFirst;
}

void* RynkEntityBlocks::takeForFactory(std::size_t size)
{
    if (!t_factory.blocks)
    {
        // Once the thread's destructors ran, entities come from the heap.
        if (t_factory.ended)
            return ::operator new(size, std::nothrow);
        static thread_local FactoryOwner owner;
    }
    return t_factory.blocks->take(size);
}

void* RynkTransform::operator new(std::size_t size)
{
    if (void* transform = RynkEntityBlocks::takeForFactory(size))
        return transform;
    return ::operator new(size);
}

void* RynkTransform::operator new(std::size_t size, RynkEntityBlocks& blocks)
{
    if (void* transform = blocks.take(size))
        return transform;
    throw std::bad_alloc();
}

void RynkTransform::operator delete(void* transform, std::size_t) noexcept
{
    RynkEntityBlocks::give(transform);
}

void RynkTransform::operator delete(void* transform, RynkEntityBlocks&) noexcept
{
    RynkEntityBlocks::give(transform);
}

void* RynkInstance::operator new(std::size_t size)
{
    return ::operator new(size);
}

void* RynkInstance::operator new(std::size_t size, RynkFactoryMade)
{
    if (void* instance = RynkEntityBlocks::takeForFactory(size))
        return instance;
    return ::operator new(size);
}

void RynkInstance::operator delete(void* instance, std::size_t) noexcept
{
    RynkEntityBlocks::give(instance);
}

void RynkInstance::operator delete(void* instance, RynkFactoryMade) noexcept
{
    RynkEntityBlocks::give(instance);
}
