/*
 * Looks up a part by name in a hierarchy and fetches one piece of its geometry: a brep or its
 * topology, a wireframe, a kernel body tag, a primitive or a shape. The finders share one path:
 * AskPart has FindPartNode search the tree, then runs the getter it was given on the part.
 * FindBrepTopology goes a step further and searches the brep for an entity id. Failure is reported
 * only through the output, which is then null, or 0 for a tag.
 */
#include <unordered_set>
#include <vector>

#include "common/BrepFaces.h"
#include "plugin/LocationResolver.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"

namespace rynadapter
{
using varnel_api::String;

// Works through an explicit stack and stops at the first part with the name, so of several parts
// with equal names the first in child order wins. Parts are not searched any deeper; only
// instances and assemblies lead on.
void FindPartNode(RYNLocationResolver&, RynkHierarchy* root, const String& partName, RynkPart*& part)
{
    part = nullptr;
    if (!root)
        return;
    // Depth first in child order, without recursion (hierarchies may be deep); a shared node is searched
    // once, and an instance leads to the node it places.
    std::vector<RynkHierarchy*> pending{root};
    std::unordered_set<const RynkHierarchy*> seen;
    while (!pending.empty())
    {
        RynkHierarchy* node = pending.back();
        pending.pop_back();
        // Drops null children and instances without a node, and also ends the walk if nodes refer
        // back to each other.
        if (!node || !seen.insert(node).second)
            continue;
        if (node->isOfType(RynkTypeId::Part) == 1)
        {
            RynkString name;
            node->getName(name);
            if (name.units() == partName.Str())
            {
                part = static_cast<RynkPart*>(node);
                return;
            }
        }
        else if (node->isOfType(RynkTypeId::Instance) == 1)
            pending.push_back(static_cast<RynkInstance*>(node)->getInstancedNode());
        else if (node->isOfType(RynkTypeId::Assembly) == 1)
        {
            int count = 0;
            node->numChildren(count);
            // Pushed last to first because the stack hands out the newest entry: children A, B, C
            // go in as C, B, A, and A's whole subtree is searched before B.
            for (int i = count - 1; i >= 0; --i)
            {
                RynkHierarchy* child = nullptr;
                if (node->getChild(i, child) == 1)
                    pending.push_back(child);
            }
        }
    }
}

namespace
{
// Finds the part and asks it for `out` (a getter answering 1 on success); `out` stays empty otherwise.
template <typename T, typename Ask>
void AskPart(RYNLocationResolver& resolver, RynkHierarchy* root, const String& partName, T& out, Ask ask)
{
    // T() is null for the pointer types and 0 for the int tag, so a caller never sees an old value
    // when the part is missing.
    out = T();
    RynkPart* part = nullptr;
    FindPartNode(resolver, root, partName, part);
    // The second reset discards whatever a failing getter may have left in the output.
    if (part && ask(part, out) != 1)
        out = T();
}

template <typename Entity> bool HasId(const Entity* entity, int id)
{
    // The getter must answer 1 as well, so an entity without an id does not match a search for -1.
    int own = -1;
    return entity->getId(own) == 1 && own == id;
}

// The first face with the id, or with `edges` the first edge with the id among the faces' edges.
RynkEntity* FindInRegions(RynkBrep* brep, bool edges, int id)
{
    RynkEntity* found = nullptr;
    const auto find = [&](RynkFace* face)
    {
        if (!edges)
        {
            if (HasId(face, id))
                found = face;
            return found != nullptr;
        }
        int count = 0;
        face->numEdges(count);
        // Ends at the first match, so a later edge with the same id cannot replace it.
        for (int e = 0; e < count && !found; ++e)
        {
            RynkEdge* edge = nullptr;
            if (face->getEdge(e, edge) == 1 && edge && HasId(edge, id))
                found = edge;
        }
        return found != nullptr;
    };
    ForEachBrepFace(brep, find);
    return found;
}
} // namespace

void FindPartBrep(RYNLocationResolver& resolver, RynkHierarchy* root, const String& partName, RynkBrep*& brep)
{
    AskPart(resolver, root, partName, brep,
            [](RynkPart* part, RynkBrep*& out) { return part->getBrep(out); });
}

// Wires are taken from the brep itself, faces and edges from the walk over its faces, so an edge
// that belongs to no face is not found. Any other kind leaves the entity null.
void FindBrepTopology(RYNLocationResolver& resolver, RynkHierarchy* root, const String& partName,
                      const String& kind, int id, RynkEntity*& entity)
{
    entity = nullptr;
    RynkBrep* brep = nullptr;
    FindPartBrep(resolver, root, partName, brep);
    if (!brep)
        return;
    if (kind == String("wire"))
    {
        int wires = 0;
        brep->numSubEntities(RynkWire::classTypeID, wires);
        for (int i = 0; i < wires && !entity; ++i)
        {
            RynkEntity* wire = nullptr;
            if (brep->getSubEntity(RynkWire::classTypeID, i, wire) == 1 &&
                HasId(static_cast<RynkWire*>(wire), id))
                entity = wire;
        }
    }
    else if (kind == String("face") || kind == String("edge"))
        entity = FindInRegions(brep, kind == String("edge"), id);
}

void FindWireRep(RYNLocationResolver& resolver, RynkHierarchy* root, const String& partName,
                 RynkWireframe*& wireframe)
{
    AskPart(resolver, root, partName, wireframe,
            [](RynkPart* part, RynkWireframe*& out) { return part->getWireframe(out); });
}

// The tag is 0 when the part is missing or has no body at this index.
void FindDOVBody(RYNLocationResolver& resolver, RynkHierarchy* root, const String& partName, int index,
                 int& tag)
{
    AskPart(resolver, root, partName, tag,
            [index](RynkPart* part, int& out) { return part->getKernelBody(index, out); });
}

// Level and index go to the part unchecked; its getter decides whether they exist, and any answer
// but 1 gives null.
void FindPrimShape(RYNLocationResolver& resolver, RynkHierarchy* root, const String& partName, int level,
                   int index, RynkPrim*& prim)
{
    AskPart(resolver, root, partName, prim,
            [level, index](RynkPart* part, RynkPrim*& out) { return part->getPrimSet(level, index, out); });
}

void FindPolyShape(RYNLocationResolver& resolver, RynkHierarchy* root, const String& partName, int level,
                   int index, RynkShape*& shape)
{
    AskPart(resolver, root, partName, shape,
            [level, index](RynkPart* part, RynkShape*& out) { return part->getShape(level, index, out); });
}

} // namespace rynadapter
