#pragma once
#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace varnel_api
{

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
    void Free() { std::vector<T>().swap(m_items); }
    long IndexOf(const T& item) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
    }

    typename std::vector<T>::iterator begin() { return m_items.begin(); }
    typename std::vector<T>::iterator end() { return m_items.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<T> m_items;
};

// Sorted by key; a repeated key adds a further entry, kept after the earlier ones.
template <typename K, typename V> class Map
{
public:
    using Storage = std::multimap<K, V>;
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    std::size_t Count() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    iterator Add(const K& key, const V& value) { return m_items.emplace(key, value); }
    // The first entry under the key, or null.
    V* Find(const K& key)
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    const V* Find(const K& key) const
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    bool Contains(const K& key) const { return m_items.find(key) != m_items.end(); }
    // Removes every entry under the key; returns how many.
    std::size_t Remove(const K& key) { return m_items.erase(key); }
    iterator Erase(iterator it) { return m_items.erase(it); }
    void Clear() { m_items.clear(); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    Storage m_items;
};

} // namespace varnel_api
