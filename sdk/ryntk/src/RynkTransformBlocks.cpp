#include "RynkTransformBlocks.h"

#include <new>
#include <sys/mman.h>

#include "RynkScratch.h"
#include "ryntk/RynkAttrib.h"

namespace
{
using Holders = std::atomic<long>;
constexpr std::size_t kBlockBytes = std::size_t(256) << 10;
// Before each transform: the holders of its block, null for a transform from the heap.
constexpr std::size_t kHeader = 16;
static_assert(sizeof(Holders*) <= kHeader && sizeof(Holders) <= kHeader, "a header holds a pointer");

void letGo(Holders* holders)
{
    if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        holders->~Holders();
        munmap(holders, kBlockBytes);
    }
}

void* withHeader(void* header, Holders* holders)
{
    *static_cast<Holders**>(header) = holders;
    return static_cast<char*>(header) + kHeader;
}

void* fromHeap(std::size_t size)
{
    return withHeader(::operator new(kHeader + size), nullptr);
}
} // namespace

RynkTransformBlocks::~RynkTransformBlocks()
{
    if (m_holders)
        letGo(m_holders);
}

void* RynkTransformBlocks::take(std::size_t size)
{
    const std::size_t need = kHeader + (size + kHeader - 1) / kHeader * kHeader;
    if (!RYNK_MAPPED_BLOCKS || need > kBlockBytes / 4)
        return fromHeap(size);
    if (!m_holders || static_cast<std::size_t>(m_end - m_fresh) < need)
    {
        void* mapped = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return fromHeap(size);
        if (m_holders)
            letGo(m_holders);
        m_holders = new (mapped) Holders(1);
        m_fresh = static_cast<char*>(mapped) + kHeader;
        m_end = static_cast<char*>(mapped) + kBlockBytes;
    }
    void* header = m_fresh;
    m_fresh += need;
    m_holders->fetch_add(1, std::memory_order_relaxed);
    return withHeader(header, m_holders);
}

void* RynkTransform::operator new(std::size_t size)
{
    return fromHeap(size);
}

void* RynkTransform::operator new(std::size_t size, RynkTransformBlocks& blocks)
{
    if (void* transform = blocks.take(size))
        return transform;
    throw std::bad_alloc();
}

void RynkTransform::operator delete(void* transform, std::size_t) noexcept
{
    if (!transform)
        return;
    void* header = static_cast<char*>(transform) - kHeader;
    if (Holders* holders = *static_cast<Holders**>(header))
        letGo(holders);
    else
        ::operator delete(header);
}

void RynkTransform::operator delete(void* transform, RynkTransformBlocks&) noexcept
{
    operator delete(transform, sizeof(RynkTransform));
}
