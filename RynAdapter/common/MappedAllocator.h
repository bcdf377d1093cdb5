#pragma once
#include <cstddef>
#include <new>

namespace rynadapter
{
// Null when the system has no memory left.
void* TakeMappedBlock(std::size_t bytes);
void GiveMappedBlock(void* block, std::size_t bytes) noexcept;

// For a table that lives for one request and grows with the hierarchy: its large blocks come from the
// system and go back to it when freed. Taken from the heap, each block outgrown and the last one would
// stay there as holes that the host objects made meanwhile, which have pools of their own, do not fill.
// A large block comes with all its pages at once, so it suits storage written whole when taken (a
// table's slots, all made with it).
template <typename T> struct MappedAllocator
{
    using value_type = T;
    MappedAllocator() = default;
    template <typename U> MappedAllocator(const MappedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* block = TakeMappedBlock(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept { GiveMappedBlock(block, n * sizeof(T)); }
    template <typename U> bool operator==(const MappedAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const MappedAllocator<U>&) const noexcept { return false; }
};
} // namespace rynadapter
