#pragma once
#include <cstddef>
#include <new>
#include <vector>

// Blocks mapped apart from the heap, except under the address sanitizer, which guards heap blocks only.
#if defined(__SANITIZE_ADDRESS__)
#define RYNK_MAPPED_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYNK_MAPPED_BLOCKS 0
#endif
#endif
#ifndef RYNK_MAPPED_BLOCKS
#define RYNK_MAPPED_BLOCKS 1
#endif

// Storage of what lives only while one file is decoded: the file's bytes, the record stream, the tables of
// nodes. Blocks of a size worth a mapping of their own come from the system and go back to it when freed,
// whatever state the heap is in. Taken from the heap, they would leave holes under the nodes the load keeps,
// which the memory made after the load does not always fill.
namespace rynk_scratch
{
// Null when the system has no memory left.
void* take(std::size_t bytes);
void give(void* block, std::size_t bytes) noexcept;

template <typename T> struct Allocator
{
    using value_type = T;
    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* block = take(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept { give(block, n * sizeof(T)); }
    template <typename U> bool operator==(const Allocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const Allocator<U>&) const noexcept { return false; }
};

template <typename T> using Vector = std::vector<T, Allocator<T>>;
using Bytes = Vector<unsigned char>;
} // namespace rynk_scratch
