/*
 * Packs transforms one after another into mapped blocks of 256 KiB and unmaps a block when its
 * last holder lets go. take() hands out room and adds a holder; operator delete tells from the
 * address whether a transform lies in a block, masks the address down to the block's start and
 * drops one holder there. The count is atomic, but take() moves its own pointers without a lock,
 * so one RynkTransformBlocks needs one caller at a time.
 */
#include "RynkTransformBlocks.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

#include "RynkScratch.h"
#include "ryntk/RynkAttrib.h"

namespace
{
using Holders = std::atomic<long>;
// Blocks are aligned to their size, so a transform finds its block from its own address.
constexpr std::size_t kBlockBytes = std::size_t(256) << 10;
// A transform in a block starts 8 bytes past a multiple of 16; operator new gives multiples of 16, so
// the address alone tells the two apart.
constexpr std::size_t kStep = 16;
constexpr std::size_t kInBlock = 8;
static_assert(sizeof(Holders) <= kStep, "the holders fit before the first transform");
static_assert(alignof(RynkTransform) <= kInBlock, "a transform may start 8 bytes past a multiple of 16");
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ % kStep == 0, "operator new gives multiples of 16");

bool inBlock(const void* transform)
{
    return reinterpret_cast<std::uintptr_t>(transform) % kStep == kInBlock;
}

Holders* holdersOf(const void* transform)
{
    return reinterpret_cast<Holders*>(reinterpret_cast<std::uintptr_t>(transform) & ~(kBlockBytes - 1));
}

void letGo(Holders* holders)
{
    // Acquire and release order makes what other holders did to the block happen before the last
    // one unmaps it.
    if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        holders->~Holders();
        munmap(holders, kBlockBytes);
    }
}

// Twice the size mapped, then trimmed to one block on a boundary of its size.
void* mapBlock()
{
    void* mapped = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // With a start of 0x41000 the block begins at 0x80000: 0x3f000 bytes are cut off in front and
    // 0x1000 behind.
    const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + kBlockBytes < start + 2 * kBlockBytes)
        munmap(reinterpret_cast<void*>(aligned + kBlockBytes), start + 2 * kBlockBytes - aligned - kBlockBytes);
    return reinterpret_cast<void*>(aligned);
}
} // namespace

RynkTransformBlocks::~RynkTransformBlocks()
{
    if (m_holders)
        letGo(m_holders);
}

void* RynkTransformBlocks::take(std::size_t size)
{
    // Rounded up to 16, so 100 bytes take 112 and the next transform again starts 8 past a
    // multiple of 16.
    const std::size_t need = (size + kStep - 1) / kStep * kStep;
    if (!RYNK_MAPPED_BLOCKS || need > kBlockBytes / 4)
        return ::operator new(size, std::nothrow);
    if (!m_holders || static_cast<std::size_t>(m_end - m_fresh) < need)
    {
        void* block = mapBlock();
        if (!block)
            return ::operator new(size, std::nothrow);
        // The full block stays mapped for as long as transforms in it live.
        if (m_holders)
            letGo(m_holders);
        // The first hold is the load's own: deleting every transform so far cannot unmap a block
        // still being filled.
        m_holders = new (block) Holders(1);
        m_fresh = static_cast<char*>(block) + kStep + kInBlock;
        m_end = static_cast<char*>(block) + kBlockBytes;
    }
    void* transform = m_fresh;
    m_fresh += need;
    m_holders->fetch_add(1, std::memory_order_relaxed);
    return transform;
}

void* RynkTransform::operator new(std::size_t size)
{
    return ::operator new(size);
}

void* RynkTransform::operator new(std::size_t size, RynkTransformBlocks& blocks)
{
    if (void* transform = blocks.take(size))
        return transform;
    throw std::bad_alloc();
}

void RynkTransform::operator delete(void* transform, std::size_t) noexcept
{
    if (transform && inBlock(transform))
        letGo(holdersOf(transform));
    else
        ::operator delete(transform);
}

// The language calls this when a constructor throws after the matching placement new.
void RynkTransform::operator delete(void* transform, RynkTransformBlocks&) noexcept
{
    operator delete(transform, sizeof(RynkTransform));
}
