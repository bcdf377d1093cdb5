#pragma once
#include "common/PointerMap.h"

#include <cstddef>

class RynkHierarchy;
namespace varnel60
{
class Instance;
}

namespace rynadapter
{

// What the reader keeps per node it meets, in one record: its node in the source hierarchy, its instance,
// and what the walk has taken off it. A placement looks the node up in one table, not one per kind.
struct NodeRecord
{
    enum Held : unsigned char
    {
        TakenTransforms = 1,
        TakenPMI = 2,
        HasSource = 4,
        HasInstance = 8,
        // Taken transforms that have left the node already.
        TransformsOff = 16
    };
    RynkHierarchy* source = nullptr;
    varnel60::Instance* instance = nullptr;
    unsigned char held = 0;
};

using NodeRecordTable = PointerMap<RynkHierarchy, NodeRecord>;

// One field of the records, as a map of its own: the entry of a node is the first value added for it.
template <typename V, V NodeRecord::*Field, unsigned char Bit> class NodeRecordField
{
public:
    explicit NodeRecordField(NodeRecordTable& table) : m_table(table) {}
    NodeRecordField(const NodeRecordField&) = delete;
    NodeRecordField& operator=(const NodeRecordField&) = delete;

    V* Find(const RynkHierarchy* node)
    {
        NodeRecord* record = m_table.Find(node);
        return record && (record->held & Bit) ? &(record->*Field) : nullptr;
    }
    const V* Find(const RynkHierarchy* node) const { return const_cast<NodeRecordField*>(this)->Find(node); }
    void Add(RynkHierarchy* node, V value)
    {
        auto it = m_table.Add(node, NodeRecord());
        if (it == m_table.end() || (it->second.held & Bit))
            return;
        it->second.*Field = value;
        it->second.held |= Bit;
        ++m_count;
    }
    // Drops every entry whose value is this one.
    void RemoveValue(V value)
    {
        for (auto& entry : m_table)
            if ((entry.second.held & Bit) && entry.second.*Field == value)
            {
                entry.second.*Field = V();
                entry.second.held &= static_cast<unsigned char>(~Bit);
                --m_count;
            }
    }
    std::size_t Count() const { return m_count; }

private:
    NodeRecordTable& m_table;
    std::size_t m_count = 0;
};

using SourceNodeField = NodeRecordField<RynkHierarchy*, &NodeRecord::source, NodeRecord::HasSource>;
using NodeInstanceField = NodeRecordField<varnel60::Instance*, &NodeRecord::instance, NodeRecord::HasInstance>;

} // namespace rynadapter
