#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <stdexcept>
#include <map>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "varnel/Allocator.h"

namespace varnel_api
{

// What arrays hold their items in: small blocks from the host's pools by size (a document holds a few
// small arrays per placement), larger ones from the heap.
template <typename T> struct PooledAllocator
{
    using value_type = T;
    using is_always_equal = std::true_type;

    PooledAllocator() noexcept = default;
    template <typename U> PooledAllocator(const PooledAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if constexpr (alignof(T) <= 8)
            return static_cast<T*>(Allocator::allocatePart(count * sizeof(T)));
        else
            return std::allocator<T>().allocate(count);
    }
    void deallocate(T* items, std::size_t count) noexcept
    {
        if constexpr (alignof(T) <= 8)
            Allocator::deallocatePart(items, count * sizeof(T));
        else
            std::allocator<T>().deallocate(items, count);
    }
    friend bool operator==(const PooledAllocator&, const PooledAllocator&) { return true; }
    friend bool operator!=(const PooledAllocator&, const PooledAllocator&) { return false; }
};

// Items in order, in one block: two words and two 32-bit counts, where a std::vector takes three words (a
// document holds a few arrays per placement, in values and lists).
template <typename T> class Array
{
public:
    Array() = default;
    Array(std::initializer_list<T> items) { CopyFrom(items.begin(), items.size()); }
    Array(const Array& other) { CopyFrom(other.m_items, other.m_count); }
    Array(Array&& other) noexcept : m_items(other.m_items), m_count(other.m_count), m_capacity(other.m_capacity)
    {
        other.m_items = nullptr;
        other.m_count = other.m_capacity = 0;
    }
    Array& operator=(const Array& other)
    {
        if (this != &other)
        {
            Array copy(other);
            Swap(copy);
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept
    {
        Array taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~Array() { Free(); }

    std::size_t Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }
    T& Get(std::size_t i) { return m_items[i]; }
    const T& Get(std::size_t i) const { return m_items[i]; }

    // The item may be one of the array's own.
    void Append(const T& item)
    {
        if (m_count == m_capacity)
        {
            T copy(item);
            Grow(m_count + 1);
            new (m_items + m_count) T(std::move(copy));
        }
        else
            new (m_items + m_count) T(item);
        ++m_count;
    }
    void Append(T&& item)
    {
        if (m_count == m_capacity)
        {
            T taken(std::move(item));
            Grow(m_count + 1);
            new (m_items + m_count) T(std::move(taken));
        }
        else
            new (m_items + m_count) T(std::move(item));
        ++m_count;
    }
    // Makes the item at the end from the arguments, which are none of the array's own items: where Append
    // would move a temporary twice when the array grows.
    template <typename... A> T& Emplace(A&&... args)
    {
        if (m_count == m_capacity)
            Grow(m_count + 1);
        T* added = new (m_items + m_count) T{std::forward<A>(args)...};
        ++m_count;
        return *added;
    }
    void InsertAt(std::size_t i, const T& item)
    {
        T copy(item);
        if (m_count == m_capacity)
            Grow(m_count + 1);
        if (i == m_count)
            new (m_items + m_count) T(std::move(copy));
        else
        {
            new (m_items + m_count) T(std::move(m_items[m_count - 1]));
            for (std::size_t j = m_count - 1; j > i; --j)
                m_items[j] = std::move(m_items[j - 1]);
            m_items[i] = std::move(copy);
        }
        ++m_count;
    }
    void RemoveAt(std::size_t i)
    {
        for (std::size_t j = i + 1; j < m_count; ++j)
            m_items[j - 1] = std::move(m_items[j]);
        m_items[--m_count].~T();
    }
    // Keeps the storage.
    void Clear()
    {
        Destroy(0);
    }
    void Resize(std::size_t count)
    {
        if (count <= m_count)
        {
            Destroy(count);
            return;
        }
        Reserve(count);
        for (; m_count < count; ++m_count)
            new (m_items + m_count) T();
    }
    // Room for `count` items without a further allocation.
    void Reserve(std::size_t count)
    {
        if (count > m_capacity)
            Reallocate(count);
    }
    T* Data() { return m_items; }
    const T* Data() const { return m_items; }
    // Releases the storage too.
    void Free()
    {
        Destroy(0);
        if (m_items)
            PooledAllocator<T>().deallocate(m_items, m_capacity);
        m_items = nullptr;
        m_capacity = 0;
    }
    long IndexOf(const T& item) const
    {
        const T* it = std::find(begin(), end(), item);
        return it == end() ? -1 : static_cast<long>(it - begin());
    }

    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

private:
    void Swap(Array& other) noexcept
    {
        std::swap(m_items, other.m_items);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }
    void CopyFrom(const T* items, std::size_t count)
    {
        if (!count)
            return;
        Reallocate(count);
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memcpy(static_cast<void*>(m_items), items, count * sizeof(T));
            m_count = static_cast<std::uint32_t>(count);
        }
        else
            try
            {
                for (; m_count < count; ++m_count)
                    new (m_items + m_count) T(items[m_count]);
            }
            catch (...)
            {
                Free();
                throw;
            }
    }
    // Items from `count` on.
    void Destroy(std::size_t count)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (std::size_t i = count; i < m_count; ++i)
                m_items[i].~T();
        m_count = static_cast<std::uint32_t>(count);
    }
    // Twice the room, as a std::vector grows.
    void Grow(std::size_t needed)
    {
        constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
        Reallocate(std::max(needed, std::min(2 * std::size_t(m_capacity), most)));
    }
    void Reallocate(std::size_t capacity)
    {
        if (capacity > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("too many items for an array");
        T* items = PooledAllocator<T>().allocate(capacity);
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (m_count)
                std::memcpy(static_cast<void*>(items), m_items, m_count * sizeof(T));
        }
        else
            for (std::size_t i = 0; i < m_count; ++i)
            {
                new (items + i) T(std::move(m_items[i]));
                m_items[i].~T();
            }
        if (m_items)
            PooledAllocator<T>().deallocate(m_items, m_capacity);
        m_items = items;
        m_capacity = static_cast<std::uint32_t>(capacity);
    }

    T* m_items = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
};

// Look-ups over a standard associative container: what the two maps below share.
template <typename S> class KeyedItems
{
public:
    using Storage = S;
    using key_type = typename S::key_type;
    using mapped_type = typename S::mapped_type;
    using iterator = typename S::iterator;
    using const_iterator = typename S::const_iterator;

    std::size_t Count() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // The first entry under the key, or null.
    mapped_type* Find(const key_type& key)
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    const mapped_type* Find(const key_type& key) const
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    bool Contains(const key_type& key) const { return m_items.find(key) != m_items.end(); }
    // Removes every entry under the key; returns how many.
    std::size_t Remove(const key_type& key) { return m_items.erase(key); }
    iterator Erase(iterator it) { return m_items.erase(it); }
    void Clear() { m_items.clear(); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

protected:
    S m_items;
};

// Sorted by key; a repeated key adds a further entry, kept after the earlier ones.
template <typename K, typename V> class Map : public KeyedItems<std::multimap<K, V>>
{
public:
    typename Map::iterator Add(const K& key, const V& value) { return this->m_items.emplace(key, value); }
    // Every entry under the key, in the order added.
    std::pair<typename Map::iterator, typename Map::iterator> Range(const K& key)
    {
        return this->m_items.equal_range(key);
    }
};

// Keyed by hash, in no order, for maps looked up once or more per object: one entry per key, the first
// one added (what Map::Find would give).
template <typename K, typename V> class HashMap : public KeyedItems<std::unordered_map<K, V>>
{
public:
    // The entry under the key: the new one, or the one there was.
    typename HashMap::iterator Add(const K& key, const V& value) { return this->m_items.emplace(key, value).first; }
};

} // namespace varnel_api
