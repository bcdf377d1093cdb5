#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace rynadapter
{

// Where a key's search starts, before the table's size is taken from it. Keys are aligned: the low four
// bits say nothing.
// Spread: a multiply spreads the key's bits over the whole table.
struct SpreadKeys
{
    static std::uint64_t Home(std::uint64_t bits) { return ((bits >> 4) * 0x9E3779B97F4A7C15ull) >> 20; }
};
// Nearby: the keys within one 4 KiB of memory keep their order in one run of 64 slots, a slot for each
// 64 bytes; the runs spread as above. A walk that meets keys in the order they were allocated (the nodes
// of a loaded hierarchy, a hundred bytes or more apart) then goes through the table in order too, a cache
// line for a few keys, not a random page for each. A coarser slot would make nodes packed closer than it
// share a start and probe past each other.
struct NearbyKeys
{
    static std::uint64_t Home(std::uint64_t bits)
    {
        return (SpreadKeys::Home(bits >> 8) << 6) + ((bits >> 6) & 63);
    }
};

// Pointer -> value in one open-addressed table, for maps with an entry per node of a large hierarchy:
// no allocation per entry, no list to walk when it goes, and a look-up touches one slot or a few. One entry
// per key, the first one added (what Map::Find gives). Erasing leaves a mark, so that iterating stays valid
// across an Erase; the marks go when the table grows. `Alloc` gives the slots' storage, `Place` where a key's
// search starts.
template <typename K, typename V, template <typename> class Alloc = std::allocator,
          typename Place = SpreadKeys>
class PointerMap
{
    // A free slot holds no key, an erased one the mark.
    struct Slot
    {
        std::pair<K*, V> entry{nullptr, V()};
        bool Holds() const { return entry.first && entry.first != Mark(); }
        bool Erased() const { return entry.first == Mark(); }
    };
    static K* Mark() { return reinterpret_cast<K*>(std::uintptr_t(1)); }
    using Slots = std::vector<Slot, Alloc<Slot>>;

public:
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<K*, V>;
        using difference_type = std::ptrdiff_t;
        using pointer = value_type*;
        using reference = value_type&;

        iterator() = default;
        reference operator*() const { return m_slot->entry; }
        pointer operator->() const { return &m_slot->entry; }
        iterator& operator++()
        {
            ++m_slot;
            Settle();
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return m_slot == other.m_slot; }
        bool operator!=(const iterator& other) const { return m_slot != other.m_slot; }

    private:
        friend class PointerMap;
        iterator(Slot* slot, Slot* end) : m_slot(slot), m_end(end) { Settle(); }
        void Settle()
        {
            while (m_slot != m_end && !m_slot->Holds())
                ++m_slot;
        }
        Slot* m_slot = nullptr;
        Slot* m_end = nullptr;
    };

    std::size_t Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    V* Find(const K* key)
    {
        const std::size_t i = Position(key);
        return i == kNone ? nullptr : &m_slots[i].entry.second;
    }
    const V* Find(const K* key) const { return const_cast<PointerMap*>(this)->Find(key); }
    bool Contains(const K* key) const { return Position(key) != kNone; }
    // The entry under the key, its key with its value; null when there is none.
    std::pair<K*, V>* FindEntry(const K* key)
    {
        const std::size_t i = Position(key);
        return i == kNone ? nullptr : &m_slots[i].entry;
    }
    const std::pair<K*, V>* FindEntry(const K* key) const
    {
        return const_cast<PointerMap*>(this)->FindEntry(key);
    }

    // The entry under the key: the new one, or the one there was. A null key is not held.
    iterator Add(K* key, const V& value)
    {
        if (!key || key == Mark())
            return end();
        const std::size_t known = Position(key);
        if (known != kNone)
            return At(known);
        if (2 * (m_used + 1) > m_slots.size())
        {
            // Sized by the entries alone, so that adding and erasing by turns does not grow it.
            std::size_t size = 16;
            while (size < 3 * (m_count + 1))
                size *= 2;
            Rebuild(size);
        }
        // Into the first slot that holds nothing: the key is in none further on.
        std::size_t i = Home(key);
        while (m_slots[i].Holds())
            i = (i + 1) & (m_slots.size() - 1);
        if (!m_slots[i].Erased())
            ++m_used;
        m_slots[i].entry = {key, value};
        ++m_count;
        return At(i);
    }

    // The entry after the one removed.
    iterator Erase(iterator it)
    {
        Slot* slot = it.m_slot;
        slot->entry = {Mark(), V()};
        --m_count;
        return iterator(slot, it.m_end);
    }
    std::size_t Remove(const K* key)
    {
        const std::size_t i = Position(key);
        if (i == kNone)
            return 0;
        Erase(At(i));
        return 1;
    }
    void Clear()
    {
        Slots().swap(m_slots);
        m_count = m_used = 0;
    }

    iterator begin() { return iterator(m_slots.data(), m_slots.data() + m_slots.size()); }
    iterator end() { return iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size()); }

private:
    static constexpr std::size_t kNone = ~std::size_t(0);

    std::size_t Home(const K* key) const
    {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>(Place::Home(bits)) & (m_slots.size() - 1);
    }
    std::size_t Position(const K* key) const
    {
        if (!key || key == Mark() || m_slots.empty())
            return kNone;
        for (std::size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1))
        {
            const Slot& slot = m_slots[i];
            if (slot.entry.first == key)
                return i;
            if (!slot.entry.first)
                return kNone;
        }
    }
    iterator At(std::size_t i) { return iterator(m_slots.data() + i, m_slots.data() + m_slots.size()); }
    void Rebuild(std::size_t size)
    {
        Slots old(size);
        old.swap(m_slots);
        m_used = 0;
        for (Slot& slot : old)
            if (slot.Holds())
            {
                std::size_t i = Home(slot.entry.first);
                while (m_slots[i].entry.first)
                    i = (i + 1) & (m_slots.size() - 1);
                m_slots[i].entry = std::move(slot.entry);
                ++m_used;
            }
    }

    Slots m_slots;
    std::size_t m_count = 0; // entries held
    std::size_t m_used = 0;  // slots that are not free: entries and erase marks
};

} // namespace rynadapter
