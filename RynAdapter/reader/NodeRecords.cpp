/*
 * Keeps two facts about a node, the instance made for it and the node it stands for, in one shared
 * record, where a bit per fact tells a value that was added from a record made for something else.
 */
#include "reader/NodeRecords.h"

namespace rynadapter
{

void NodeInstanceField::Add(RynkHierarchy* node, varnel60::Instance* instance)
{
    auto it = m_table.Add(node, NodeRecord());
    if (it == m_table.end() || (it->second.held & NodeRecord::HasInstance))
        return;
    it->second.instance = instance;
    it->second.held |= NodeRecord::HasInstance;
}

void NodeInstanceField::RemoveValue(const varnel60::Instance* instance)
{
    for (auto& entry : m_table)
        if ((entry.second.held & NodeRecord::HasInstance) && entry.second.instance == instance)
        {
            // The record itself stays, because its other bits still tell the source node and what
            // the walk has taken.
            entry.second.instance = nullptr;
            entry.second.held &= static_cast<unsigned char>(~NodeRecord::HasInstance);
        }
}

RynkHierarchy* const* SourceNodeField::Find(const RynkHierarchy* node) const
{
    const auto* entry = m_table.FindEntry(node);
    if (!entry || !(entry->second.held & NodeRecord::HasSource))
        return nullptr;
    if (!m_others.IsEmpty())
        if (RynkHierarchy* const* other = m_others.Find(node))
            return other;
    // With the bit set and no entry in m_others the node is its own source, so the record's key is
    // the answer.
    return &entry->first;
}

void SourceNodeField::Add(RynkHierarchy* node, RynkHierarchy* source)
{
    auto it = m_table.Add(node, NodeRecord());
    if (it == m_table.end() || (it->second.held & NodeRecord::HasSource))
        return;
    if (source != node)
        m_others.Add(node, source);
    it->second.held |= NodeRecord::HasSource;
    ++m_count;
}

} // namespace rynadapter
