#pragma once
#include <vector>

#include "ryntk/RynkReference.h"

namespace test_support
{
// The nodes of a reference's links, in their order (null for a link without node).
inline std::vector<RynkHierarchy*> LinkNodes(const RynkReference& reference)
{
    std::vector<RynkHierarchy*> nodes;
    int count = 0;
    reference.numLinks(count);
    for (int i = 0; i < count; ++i)
    {
        RynkReferenceLink link;
        reference.getLink(i, link);
        nodes.push_back(link.getNode());
    }
    return nodes;
}
} // namespace test_support
