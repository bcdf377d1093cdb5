// Leaders get the GDE references that stand for the toolkit references they point at.
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{

namespace
{
// gde must not be null here; AttachLeaderReferences turns null away before it asks.
bool IsAttached(varnel60::GDEReference* gde)
{
    return gde->GetType() == varnel60::eGDERelationshipTypeAttached;
}

// The nodes of the reference's links, in order (null for a link without one).
std::vector<RynkHierarchy*> LinkNodes(const RynkReference& reference)
{
    // The count stays 0 when the toolkit gives none, so the result is then an empty vector.
    int links = 0;
    reference.numLinks(links);
    std::vector<RynkHierarchy*> nodes;
    for (int i = 0; i < links; ++i)
        nodes.push_back(GetReferenceLinkNode(reference, i));
    return nodes;
}
} // namespace

// Compares in stages: entity id and type, then target nodes, then the link chains node by node.
// The order of arguments matters, because only b may lie one level deeper; AttachLeaderReferences
// passes the leader's own reference as b.
bool RYNReader::IsSameReference(const RynkPMIReference& a, const RynkPMIReference& b)
{
    int idA = -1, idB = -1, typeA = -1, typeB = -1;
    a.getEntityId(idA);
    b.getEntityId(idB);
    a.getEntityType(typeA);
    b.getEntityType(typeB);
    if (idA != idB || typeA != typeB)
        return false;
    RynkHierarchy *ta = nullptr, *tb = nullptr;
    GetReferenceTargetNode(a, CurrentPMINode, ta);
    GetReferenceTargetNode(b, CurrentPMINode, tb);
    int linksA = 0, linksB = 0;
    a.numLinks(linksA);
    b.numLinks(linksB);
    // With a target missing on either side there are no nodes to compare, so the link count and
    // the path text decide.
    if (!ta || !tb)
    {
        if (linksA != linksB)
            return false;
        RynkString pathA, pathB;
        a.getPath(pathA);
        b.getPath(pathB);
        return pathA == pathB;
    }
    // b may name a sub-node one level below a's target.
    const bool sub = IsSubNode(tb);
    // With b's links [A, P, S] and S a sub-node, linksB - 2 is 1 and picks P, which must be a's
    // target.
    const bool match = tb == ta || (sub && GetReferenceLinkNode(b, linksB - 2) == ta);
    if (linksA < 2)
        return match;
    const std::vector<RynkHierarchy*> na = LinkNodes(a), nb = LinkNodes(b);
    if (na.empty() || nb.empty())
        return match;
    // With a sub-node, 2 links in a match 2 or 3 in b, but not 4. This also keeps nb[i] in range
    // below, since nb is never shorter than na.
    if (na.size() != nb.size() && !(sub && na.size() + 1 == nb.size()))
        return false;
    for (std::size_t i = 0; i < na.size(); ++i)
        if (na[i] != nb[i])
            return false;
    return true;
}

// Called with one reference and the GDE reference made for it; entity may be null, which leads to
// the free-leader branch. Otherwise each tracked leader of the annotation is tested against the
// reference.
void RYNReader::AttachLeaderReferences(RynkPMIEntity* entity, const RynkPMIReference& reference,
                                       varnel_api::Object* owner, varnel60::GDEReference* gde,
                                       bool representationTarget)
{
    if (!gde || !owner)
        return;
    auto* annotation = entity && entity->isOfSubType(RynkPMIAnnotation::classTypeID)
                           ? static_cast<RynkPMIAnnotation*>(entity)
                           : nullptr;
    varnel_api::Array<LeaderTracker>** found = annotation ? AnnotationLeaders.Find(annotation) : nullptr;
    if (!found)
    {
        // No leader of this annotation names its reference: attached references go to free leaders.
        varnel60::Ann3DInstance* instance = varnel60::Ann3DInstance::Cast(owner);
        if (representationTarget || !instance || !IsAttached(gde))
            return;
        varnel60::Ann3DDisplay* display = varnel60::Ann3DDisplay::Cast(instance->ResolveDisplayURI());
        if (!display)
            return;
        // One call fills at most one leader, the first free one, so the order of calls decides
        // which leader gets which reference.
        for (std::size_t i = 0; i < display->NumberOfLeaders(); ++i)
            if (varnel60::Ann3DLeader* leader = display->GetLeader(i); leader && !leader->HasReferenceRef())
            {
                leader->SetReferenceRef(gde);
                return;
            }
        return;
    }
    // This is the stored list itself, so a leader removed here stays settled for later calls.
    varnel_api::Array<LeaderTracker>& trackers = **found;
    // No increment in the header: RemoveAt moves the next tracker into place i, and stepping on
    // would skip it.
    for (std::size_t i = 0; i < trackers.Count();)
    {
        varnel60::Ann3DLeader* leader = trackers[i].Leader;
        RynkPMIReference first, second;
        int targets = 0;
        if (!leader || !annotation->getLeaderReference(trackers[i].LeaderIndex, targets, first, second))
        {
            ++i;
            continue;
        }
        // Both references are resolved against the current node before IsSameReference asks for
        // their targets.
        first.resolve(CurrentPMINode, nullptr);
        const bool pair = targets > 1 && !second.isEmpty();
        if (pair)
            second.resolve(CurrentPMINode, nullptr);
        bool settled = false;
        if (!pair)
        {
            // An associated reference fills an empty leader but leaves it tracked, so that an
            // attached one can still replace it; the attached one ends the tracking.
            if (IsSameReference(reference, first))
            {
                // A later attached reference replaces an associated one.
                if (!leader->HasReferenceRef() || IsAttached(gde))
                    leader->SetReferenceRef(gde);
                settled = IsAttached(gde);
            }
        }
        else if (IsSameReference(reference, first) || IsSameReference(reference, second))
        {
            // A leader on an intersection names what holds both references.
            if (leader->HasReferenceRef() && leader->GetReferenceId() == owner->GetId())
                settled = IsAttached(gde);
            else
                leader->SetReferenceRef(owner);
        }
        if (settled)
            trackers.RemoveAt(i);
        else
            ++i;
    }
}

} // namespace rynadapter
