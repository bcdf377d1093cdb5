#include "RynkScratch.h"

#include <sys/mman.h>

namespace rynk_scratch
{
namespace
{
// Smaller blocks are the heap's: their holes are filled soon, and a mapping costs a system call.
constexpr std::size_t kMapped = std::size_t(128) << 10;

bool Mapped([[maybe_unused]] std::size_t bytes)
{
    return RYNK_MAPPED_BLOCKS && bytes >= kMapped;
}
} // namespace

void* take(std::size_t bytes)
{
    if (!Mapped(bytes))
        return ::operator new(bytes, std::nothrow);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void give(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (Mapped(bytes))
        munmap(block, bytes);
    else
        ::operator delete(block);
}
} // namespace rynk_scratch
