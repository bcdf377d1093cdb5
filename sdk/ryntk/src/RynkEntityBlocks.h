#pragma once
#include <atomic>
#include <cstddef>

// Blocks that many small entities of one run share (a loaded file's transforms; the nodes and transforms
// the factory makes): a mapped block is held by each entity in it and by its filler while that fills it,
// and goes back to the system when the last of them lets go. No entity carries a header of its own.
class RynkEntityBlocks
{
public:
    // Grouped: once many blocks are mapped, they come in groups (the factory's, which makes a large share).
    enum class Mapping
    {
        Alone,
        Grouped
    };
    explicit RynkEntityBlocks(Mapping mapping = Mapping::Alone) : m_grouped(mapping == Mapping::Grouped) {}
    RynkEntityBlocks(const RynkEntityBlocks&) = delete;
    RynkEntityBlocks& operator=(const RynkEntityBlocks&) = delete;
    ~RynkEntityBlocks();

    // Room for one entity of `size` bytes; null when there is no memory.
    void* take(std::size_t size);
    // Frees what `take` gave (or, for an address that is no block's, what operator new gave).
    static void give(void* entity) noexcept;

    // Room in the blocks of the entities the factory makes on this thread; null when there is no memory.
    static void* takeForFactory(std::size_t size);

private:
    // A block to fill; null when there is no memory.
    void* newBlock();

    // At the start of the block: how many hold it.
    std::atomic<long>* m_holders = nullptr;
    char* m_fresh = nullptr;
    char* m_end = nullptr;
    // The next block of the group being cut; null when there is none.
    char* m_uncut = nullptr;
    bool m_grouped;
};
