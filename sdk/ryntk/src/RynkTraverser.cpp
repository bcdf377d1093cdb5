/*
 * Walks a hierarchy depth first, with one callback before a node's contents and one after them; an
 * instance's placed node comes after its children. A 0 from visit() ends the whole walk, and the
 * second callback is then not called for the nodes still open above.
 */
#include "ryntk/RynkTraverser.h"

#include "RynkFileFormat.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

RynkTraverser::~RynkTraverser() = default;

RynkTraverser* RynkEntityFactory::createTraverser()
{
    return new RynkTraverser;
}

int RynkTraverser::traverse(RynkHierarchy* node, void* clientData)
{
    return node ? visit(node, clientData, 0) : 0;
}

int RynkTraverser::visit(RynkHierarchy* node, void* clientData, int depth)
{
    // Hierarchies hold no cycles; the bound keeps a hand-built damaged one from running away.
    if (depth > rynk_format::maxDepth)
        return 0;
    // A 0 from the first callback skips only this node's contents; m_post still runs for it.
    if (!m_pre || m_pre(node, clientData) != 0)
    {
        int count = 0;
        node->numChildren(count);
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = nullptr;
            if (node->getChild(i, child) == 1 && child && visit(child, clientData, depth + 1) != 1)
                return 0;
        }
        if (node->isOfType(RynkTypeId::Instance))
            if (RynkHierarchy* placed = static_cast<RynkInstance*>(node)->getInstancedNode())
                if (visit(placed, clientData, depth + 1) != 1)
                    return 0;
    }
    return !m_post || m_post(node, clientData) != 0 ? 1 : 0;
}
