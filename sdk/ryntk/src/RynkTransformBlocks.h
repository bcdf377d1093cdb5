#pragma once
#include <atomic>
#include <cstddef>

// The blocks one load gives its transforms: a mapped block is held by each transform in it and by the load
// while it fills the block, and goes back to the system when the last of them lets go.
class RynkTransformBlocks
{
public:
    RynkTransformBlocks() = default;
    RynkTransformBlocks(const RynkTransformBlocks&) = delete;
    RynkTransformBlocks& operator=(const RynkTransformBlocks&) = delete;
    ~RynkTransformBlocks();

    // Room for one transform of `size` bytes; null when there is no memory.
    void* take(std::size_t size);

private:
    // At the start of the block: how many hold it.
    std::atomic<long>* m_holders = nullptr;
    char* m_fresh = nullptr;
    char* m_end = nullptr;
};
