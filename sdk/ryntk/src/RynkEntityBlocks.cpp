#include "RynkEntityBlocks.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#include "../../common/MappedPages.h"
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
static_assert(alignof(RynkTransform) <= kInBlock && alignof(RynkInstance) <= kInBlock,
              "an entity may start 8 bytes past a multiple of 16");
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ % kStep == 0, "operator new gives multiples of 16");

// Past this many blocks in all, a filler that groups them takes them from groups mapped whole, aligned
// to their size and, where the system has them, backed by a huge page: a fault and a TLB entry per
// group, not per page. A group goes back once all its blocks went, as giving back one would split it.
constexpr long kBlocksAlone = 64;
constexpr std::size_t kGroupBytes = std::size_t(2) << 20;
constexpr long kGroupBlocks = static_cast<long>(kGroupBytes / kBlockBytes);
std::atomic<long> g_blocks{0};

// Before a block's first entity. `blocks` is used in the first block of a group only: how many of the
// group's blocks are mapped or still to be cut.
struct Head
{
    Holders holders;
    std::atomic<long>* group; // null when mapped alone
    std::atomic<long> blocks;
};
static_assert(offsetof(Head, holders) == 0 && sizeof(Head) <= kFirst, "the head fits before the first entity");

bool inBlock(const void* entity)
{
    return reinterpret_cast<std::uintptr_t>(entity) % kStep == kInBlock;
}

Head* headOf(const void* entity)
{
    return reinterpret_cast<Head*>(reinterpret_cast<std::uintptr_t>(entity) & ~(kBlockBytes - 1));
}

char* groupStart(const void* block)
{
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(block) & ~(kGroupBytes - 1));
}

// Lets go of `count` of a group's blocks; the last one gives the group back.
void letGoOfGroup(std::atomic<long>* group, long count)
{
    if (group->fetch_sub(count, std::memory_order_acq_rel) == count)
        munmap(groupStart(group), kGroupBytes);
}

void unmapBlock(Head* head)
{
    std::atomic<long>* const group = head->group;
    g_blocks.fetch_sub(1, std::memory_order_relaxed);
    if (!group)
    {
        munmap(head, kBlockBytes);
        return;
    }
    // Until its group goes, an emptied block gives its pages back, so that a few entities left hold their
    // own blocks, not their groups. Before the count drops: after it, the group may be gone. The group's
    // count lives in its first page.
    if (group->load(std::memory_order_acquire) > 1)
    {
        char* from = reinterpret_cast<char*>(head);
        if (from == groupStart(head))
            from += sysconf(_SC_PAGESIZE);
        madvise(from, reinterpret_cast<char*>(head) + kBlockBytes - from, MADV_DONTNEED);
    }
    letGoOfGroup(group, 1);
}

void letGo(Head* head)
{
    if (head->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        unmapBlock(head);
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
    RynkEntityBlocks blocks{RynkEntityBlocks::Mapping::Grouped};
    FactoryOwner() { t_factory.blocks = &blocks; }
    ~FactoryOwner() { t_factory = FactoryBlocks{nullptr, true}; }
};
} // namespace

RynkEntityBlocks::~RynkEntityBlocks()
{
    if (m_holders)
        letGo(reinterpret_cast<Head*>(m_holders));
    if (m_uncut)
        letGoOfGroup(&reinterpret_cast<Head*>(groupStart(m_uncut))->blocks,
                     static_cast<long>((groupStart(m_uncut) + kGroupBytes - m_uncut) / kBlockBytes));
}

void* RynkEntityBlocks::newBlock()
{
    if (!m_uncut && m_grouped && g_blocks.load(std::memory_order_relaxed) >= kBlocksAlone)
        if (void* group = mapped_pages::MapAligned(kGroupBytes))
        {
            mapped_pages::AdviseHugePages(group, kGroupBytes);
            new (&static_cast<Head*>(group)->blocks) std::atomic<long>(kGroupBlocks);
            m_uncut = static_cast<char*>(group);
        }
    Head* head = nullptr;
    if (m_uncut)
    {
        head = reinterpret_cast<Head*>(m_uncut);
        head->group = &reinterpret_cast<Head*>(groupStart(m_uncut))->blocks;
        m_uncut += kBlockBytes;
        if (m_uncut == groupStart(head) + kGroupBytes)
            m_uncut = nullptr;
    }
    else
    {
        head = static_cast<Head*>(mapped_pages::MapAligned(kBlockBytes));
        if (!head)
            return nullptr;
        head->group = nullptr;
    }
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    return head;
}

void* RynkEntityBlocks::take(std::size_t size)
{
    const std::size_t need = (size + kStep - 1) / kStep * kStep;
    if (!RYNK_MAPPED_BLOCKS || need > kBlockBytes / 4)
        return ::operator new(size, std::nothrow);
    if (!m_holders || static_cast<std::size_t>(m_end - m_fresh) < need)
    {
        void* block = newBlock();
        if (!block)
            return ::operator new(size, std::nothrow);
        if (m_holders)
            letGo(reinterpret_cast<Head*>(m_holders));
        m_holders = new (&static_cast<Head*>(block)->holders) Holders(1);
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
    Head* head = headOf(entity);
    const long before = head->holders.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1)
    {
        unmapBlock(head);
        return;
    }
    // Only its filler holds the block now. When that is this thread's factory (which fills no other
    // thread's block), it fills the block again from the start: entities made and freed in turn use one
    // block, not a mapping each.
    RynkEntityBlocks* factory = t_factory.blocks;
    if (before == 2 && factory && factory->m_holders == &head->holders)
        factory->m_fresh = reinterpret_cast<char*>(head) + kFirst;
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
