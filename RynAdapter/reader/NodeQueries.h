#pragma once
// Small questions the structure walk asks of toolkit nodes.
#include "common/StringConversions.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel/String.h"

namespace rynadapter
{
inline bool IsAssemblyNode(const RynkHierarchy* node)
{
    return node && node->isOfType(RynkAssembly::classTypeID) == 1;
}

inline varnel_api::String NodeName(const RynkHierarchy* node)
{
    RynkString name;
    node->getName(name);
    varnel_api::String text;
    ToVARNELString(name, text);
    return text;
}

// What an instance places, through the instances it may place in turn; null when that ends in nothing.
// Files nest no deeper than 1000 levels: the bound keeps a cycle built in memory from looping.
inline RynkHierarchy* FinalPlacedNode(RynkHierarchy* node)
{
    for (int hops = 0; node && node->isOfType(RynkInstance::classTypeID) == 1; ++hops)
        node = hops <= 1000 ? static_cast<RynkInstance*>(node)->getInstancedNode() : nullptr;
    return node;
}

// The node's own file name; empty when it has none.
inline varnel_api::String OwnFileName(RynkHierarchy* node)
{
    RynkString name;
    varnel_api::String text;
    if (node->getFileName(name) == 1)
        ToVARNELString(name, text);
    return text;
}

inline RynkHierarchy* ChildAt(RynkHierarchy* node, int index)
{
    RynkHierarchy* child = nullptr;
    if (!node || node->getChild(index, child) != 1)
        return nullptr;
    return child;
}

inline int ChildCount(const RynkHierarchy* node)
{
    int count = 0;
    node->numChildren(count);
    return count;
}
} // namespace rynadapter
