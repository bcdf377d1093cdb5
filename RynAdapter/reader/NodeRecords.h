#pragma once
#include "common/MappedAllocator.h"
#include "common/PointerMap.h"

#include <cstddef>

class RynkHierarchy;
namespace varnel60
{
class Instance;
}

namespace rynadapter
{

// What the reader keeps per node it meets, in one record: its instance, whether its source node is known,
// and what the walk has taken off it. A placement looks the node up in one table, not one per kind.
struct NodeRecord
{
    enum Held : unsigned char
    {
        TakenTransforms = 1,
        TakenPMI = 2,
        // Taken transforms that have left the node already.
        TransformsOff = 4,
        HasInstance = 8,
        HasSource = 16
    };
    varnel60::Instance* instance = nullptr;
    unsigned char held = 0;
};

// The walk meets the nodes of a loaded hierarchy mostly in the order they were made.
using NodeRecordTable = PointerMap<RynkHierarchy, NodeRecord, MappedAllocator, NearbyKeys>;

// The instances of the records, as a map of their own: the entry of a node is the first instance added.
class NodeInstanceField
{
public:
    explicit NodeInstanceField(NodeRecordTable& table) : m_table(table) {}
    NodeInstanceField(const NodeInstanceField&) = delete;
    NodeInstanceField& operator=(const NodeInstanceField&) = delete;

    varnel60::Instance** Find(const RynkHierarchy* node)
    {
        NodeRecord* record = m_table.Find(node);
        return record && (record->held & NodeRecord::HasInstance) ? &record->instance : nullptr;
    }
    varnel60::Instance* const* Find(const RynkHierarchy* node) const
    {
        return const_cast<NodeInstanceField*>(this)->Find(node);
    }
    void Add(RynkHierarchy* node, varnel60::Instance* instance);
    // Drops every entry of this instance.
    void RemoveValue(const varnel60::Instance* instance);

private:
    NodeRecordTable& m_table;
};

// The node of the source hierarchy that each node stands for, the first one added. A node is its own
// source when the Read was given one hierarchy for both (every Read a request makes): that takes a bit of
// its record, and only other sources an entry of their own.
class SourceNodeField
{
public:
    explicit SourceNodeField(NodeRecordTable& table) : m_table(table) {}
    SourceNodeField(const SourceNodeField&) = delete;
    SourceNodeField& operator=(const SourceNodeField&) = delete;

    RynkHierarchy* const* Find(const RynkHierarchy* node) const;
    void Add(RynkHierarchy* node, RynkHierarchy* source);
    std::size_t Count() const { return m_count; }

private:
    NodeRecordTable& m_table;
    PointerMap<RynkHierarchy, RynkHierarchy*> m_others;
    std::size_t m_count = 0;
};

} // namespace rynadapter
