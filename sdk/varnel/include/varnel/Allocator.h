#pragma once
#include <cstddef>

namespace varnel_api
{

// The host's allocator. The process's global operator new and delete underneath, so a block may
// cross into libstdc++ and be freed there (or the other way round) without harm; the counters are
// only for tests.
class Allocator
{
public:
    static void* allocate(std::size_t size);
    static void deallocate(void* block);
    // Blocks whose size is known again when they are freed (host objects): kept in pools by size.
    static void* allocateSized(std::size_t size);
    static void deallocateSized(void* block, std::size_t size);
    // Blocks that belong to a host object (its values): pooled the same way, but neither counted nor
    // failed for tests, as they come and go with their object. Throws std::bad_alloc when memory runs out.
    static void* allocatePart(std::size_t size);
    static void deallocatePart(void* block, std::size_t size);

    static void* operator new(std::size_t size) noexcept;
    static void* operator new[](std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete[](void* block) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Test support.
    static long LiveBlocks();
    static long LiveBytes();
    static void FailNext(int count); // the next `count` allocations return null
    // The allocation after the next `skip` ones returns null (a negative `skip` cancels); true while that
    // failure is still to come.
    static void FailAfter(int skip);
    static bool FailurePending();
    static void ResetCounters();
};

} // namespace varnel_api
