#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "common/PointerMap.h"

namespace rynadapter
{

// Pointer -> value for the walk's maps with an entry per placement. A walk sets entries in the order of
// the document and mostly asks for one it has just set, or set before what the node's own subtree added;
// inserting each into a hashed table would cost a cache miss per placement at scale. So a Set is appended
// to a list, a Find looks through the newest entries first, and the table is made from the list (in its
// order: the last value set under a key wins) only when a look-up would scan too far. The scanning is
// bounded by a few steps per entry set, so that the whole stays linear.
template <typename K, typename V> class LoggedPointerMap
{
public:
    void Set(K* key, const V& value)
    {
        if (!key)
            return;
        m_added.emplace_back(key, value);
        m_budget += kStepsPerEntry;
    }

    // The value last set under the key, or null; valid until the next Set or Find.
    const V* Find(const K* key) const
    {
        if (!key)
            return nullptr;
        for (std::size_t i = m_added.size(); i > 0; --i)
        {
            if (m_added[i - 1].first == key)
                return &m_added[i - 1].second;
            if (m_budget == 0)
            {
                CatchUp();
                break;
            }
            --m_budget;
        }
        return m_table.Find(key);
    }

private:
    static constexpr std::size_t kStepsPerEntry = 4;

    void CatchUp() const
    {
        for (const auto& entry : m_added)
            m_table.Add(entry.first, entry.second)->second = entry.second;
        m_added.clear();
    }

    mutable std::vector<std::pair<K*, V>> m_added;
    mutable std::size_t m_budget = 0;
    mutable PointerMap<K, V> m_table;
};

} // namespace rynadapter
