/*
 * Finds the hierarchy nodes a reference leads to and the converted objects that belong to them.
 * The free functions return a node by way of the reference's links, and one of them resolves the
 * reference first when it has no last node yet. CollectReferenceInstances walks the same links and
 * looks their nodes up in the reader's maps, so it finds only nodes that were entered there before
 * the call.
 */
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{

RynkHierarchy* GetReferenceTargetNode(const RynkReference& reference, RynkHierarchy* node,
                                      RynkHierarchy*& out)
{
    int links = 0;
    reference.numLinks(links);
    out = links > 0 ? reference.getLastLinkNode() : node;
    return out;
}

RynkHierarchy* GetReferenceLinkNode(const RynkReference& reference, int index)
{
    RynkReferenceLink link;
    return index >= 0 && reference.getLink(index, link) == 1 ? link.getNode() : nullptr;
}

// Tries the cheapest way first: the last node already known, then resolving against the given
// node, then the search from its parent. Without a node only the first is possible, and the result
// may be null.
RynkHierarchy* ResolveReferenceNode(RynkReference& reference, RynkHierarchy* node, RynkHierarchy*& out,
                                    const RynkReferenceMap* map)
{
    out = reference.getLastLinkNode();
    if (!out && node)
    {
        reference.resolve(node, map);
        out = reference.getLastLinkNode();
    }
    if (!out && node && node->getParent())
        ResolveReferenceTargetNode(reference, node->getParent(), out, map);
    return out;
}

void RYNReader::CollectReferenceInstances(const RynkReference& reference,
                                          varnel_api::Array<varnel60::Instance*>& out,
                                          varnel60::Representation*& last)
{
    out.Clear();
    last = nullptr;
    int links = 0;
    reference.numLinks(links);
    for (int i = 0; i < links; ++i)
    {
        RynkReferenceLink link;
        if (reference.getLink(i, link) != 1)
            continue;
        RynkHierarchy* node = link.getNode();
        if (varnel60::Instance** instance = NodeInstanceMap.Find(node))
            out.Append(*instance);
        else
        {
            // Each link whose node has no instance sets this anew, to null if the node has no
            // representation either. After the loop it belongs to the last such link, not to the
            // first.
            varnel60::Representation** representation = NodeRepresentationMap.Find(node);
            last = representation ? *representation : nullptr;
        }
    }
}

} // namespace rynadapter
