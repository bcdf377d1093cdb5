// Every object of the library comes from the host's allocator. A null from it is handed back to the
// caller, which tests for it, rather than thrown.
#include <new>

#include "varnel/Allocator.h"

void* operator new(std::size_t size) { return varnel_api::Allocator::allocate(size); }
void* operator new[](std::size_t size) { return varnel_api::Allocator::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return varnel_api::Allocator::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return varnel_api::Allocator::allocate(size);
}
void operator delete(void* block) noexcept { varnel_api::Allocator::deallocate(block); }
void operator delete[](void* block) noexcept { varnel_api::Allocator::deallocate(block); }
void operator delete(void* block, std::size_t) noexcept { varnel_api::Allocator::deallocate(block); }
void operator delete[](void* block, std::size_t) noexcept { varnel_api::Allocator::deallocate(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { varnel_api::Allocator::deallocate(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { varnel_api::Allocator::deallocate(block); }
