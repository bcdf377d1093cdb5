#pragma once
#include <algorithm>
#include <cstddef>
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

template <typename T> class Array
{
public:
    Array() = default;
    Array(std::initializer_list<T> items) : m_items(items) {}

    std::size_t Count() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }
    T& Get(std::size_t i) { return m_items[i]; }
    const T& Get(std::size_t i) const { return m_items[i]; }

    void Append(const T& item) { m_items.push_back(item); }
    void Append(T&& item) { m_items.push_back(std::move(item)); }
    void InsertAt(std::size_t i, const T& item) { m_items.insert(m_items.begin() + i, item); }
    void RemoveAt(std::size_t i) { m_items.erase(m_items.begin() + i); }
    void Clear() { m_items.clear(); }
    void Resize(std::size_t count) { m_items.resize(count); }
    // Room for `count` items without a further allocation.
    void Reserve(std::size_t count) { m_items.reserve(count); }
    T* Data() { return m_items.data(); }
    const T* Data() const { return m_items.data(); }
    // Releases the storage too.
    void Free() { Items().swap(m_items); }
    long IndexOf(const T& item) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
    }

    using Items = std::vector<T, PooledAllocator<T>>;
    typename Items::iterator begin() { return m_items.begin(); }
    typename Items::iterator end() { return m_items.end(); }
    typename Items::const_iterator begin() const { return m_items.begin(); }
    typename Items::const_iterator end() const { return m_items.end(); }

private:
    Items m_items;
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
