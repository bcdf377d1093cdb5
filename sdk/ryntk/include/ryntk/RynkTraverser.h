#pragma once
#include "ryntk/RynkEntity.h"
#include "ryntk/RynkTypes.h"

class RynkHierarchy;

// Depth-first walk of a hierarchy: the children of an assembly in their order, and the node an instance
// places. Each node reached gets the pre-action, then (unless the pre-action answered 0) its nodes
// below, then the post-action. A post-action answer of 0 ends the walk. A shared node is visited at each
// place it is reached. Made by RynkEntityFactory::createTraverser.
class RynkTraverser : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkTraverser, RynkRefCounted, RynkTypeId::Traverser)
public:
    using Action = int (*)(RynkHierarchy* node, void* clientData);

    RynkTraverser() = default;
    void setPreActionCallback(Action action) { m_pre = action; }
    void setPostActionCallback(Action action) { m_post = action; }
    // 1 when the walk ran to its end, 0 when a post-action ended it (or the node is null).
    int traverse(RynkHierarchy* node, void* clientData = nullptr);

private:
    ~RynkTraverser() override;
    int visit(RynkHierarchy* node, void* clientData, int depth);
    Action m_pre = nullptr;
    Action m_post = nullptr;
};
