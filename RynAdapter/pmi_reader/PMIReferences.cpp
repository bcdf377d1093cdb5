// The references of an annotation, and one toolkit PMI reference into a GDE reference of its owner:
// relationship, origin, the instances along the reference, and the target it names (a location in the RYN
// file or a kernel body, an object of the document, or a wait for an annotation not converted yet).
#include "common/LocationEscaping.h"
#include "pmi_reader/LocationForms.h"
#include "common/StringConversions.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// The waiting list under the key, made on first use.
Array<varnel60::GDEReference*>& WaitingList(varnel_api::Map<String, Array<varnel60::GDEReference*>*>& map,
                                            const String& key)
{
    // Find gives the address of the stored pointer, hence the three levels. Null means that the
    // key has no list yet, and the lists are held by pointer in the map.
    Array<varnel60::GDEReference*>** found = map.Find(key);
    if (!found)
        found = &map.Add(key, new Array<varnel60::GDEReference*>())->second;
    return **found;
}

// The target is named by its id within the document, so no context is set on the locator. If no
// locator can be added, the reference stays without a target.
void AddSameDocumentTarget(varnel60::GDEReference* gde, varnel_api::Object* target)
{
    if (varnel60::LocatorRef* locator = gde->AddEntityRef())
        locator->SetLocationURI(location_forms::SameDocument(target->GetId()));
}

} // namespace

// A reference with links whose last one names no node is resolved against the node, then its parent. So
// is one that has only its path text: taken as it is, it would name the annotation's own node.
void PrepareReference(RynkPMIReference& reference, RynkHierarchy* node, const RynkReferenceMap* map)
{
    // The reference is changed in place, so this must run before ConvertPMIReference, which reads
    // the links and the target from it.
    int links = 0;
    RynkString path;
    reference.numLinks(links);
    if (links == 0 && !(reference.getPath(path) && !path.isEmpty()))
        return;
    // A last link that already names a node needs no resolving, and without a node there is
    // nothing to resolve against.
    if (reference.getLastLinkNode() || !node)
        return;
    reference.resolve(node, map);
    if (!reference.getLastLinkNode() && node->getParent())
        reference.resolve(node->getParent(), map);
}
// The container of that id among the PMI entities of the node, or of the node an instance places.
RynkPMIEntity* FindNodeContainer(RynkHierarchy* node, int id)
{
    // For an instance the entities are looked up on the node it places, not on the instance
    // itself. A unit hierarchy is kept as it is.
    if (node && !node->isOfSubType(RynkUnitHierarchy::classTypeID) && node->isOfType(RynkInstance::classTypeID))
        node = static_cast<RynkInstance*>(node)->getInstancedNode();
    // Tested after the step above, since the instance may have given no node.
    if (!node)
        return nullptr;
    int count = 0;
    node->numAttribs(RynkPMIFolder::classTypeID, count);
    for (int i = 0; i < count; ++i)
    {
        // Both are reset for each attribute, so a failed read cannot match on the value of the one
        // before. The first container with the id wins.
        RynkAttrib* attrib = nullptr;
        int found = -1;
        if (node->getAttrib(RynkPMIFolder::classTypeID, i, attrib) && attrib &&
            attrib->isOfType(RynkPMIFolder::containerTypeID) && static_cast<RynkPMIEntity*>(attrib)->getId(found) &&
            found == id)
            return static_cast<RynkPMIEntity*>(attrib);
    }
    return nullptr;
}

bool RYNReader::IsReferenceGeometryId(RynkHierarchy* node, int id)
{
    if (!node)
        return false;
    // Even a node without such entities gets an entry, an empty set, so it is walked only once.
    // The set is not refreshed here: entities added to the node after the first question are not
    // seen.
    auto known = ReferenceGeometryIds.find(node);
    if (known == ReferenceGeometryIds.end())
    {
        // Gathered once per node: a node's references must not each walk all its entities.
        std::unordered_set<int>& ids = ReferenceGeometryIds[node];
        int count = 0;
        node->numAttribs(RynkPMIGenericEntity::classTypeID, count);
        for (int i = 0; i < count; ++i)
        {
            RynkAttrib* attrib = nullptr;
            int entityId = -1;
            if (!node->getAttrib(RynkPMIGenericEntity::classTypeID, i, attrib) || !attrib)
                continue;
            // An entity enters the set only if it is exactly of one of these types and gives an
            // id.
            for (int type : {131, 132, 130, 133})
                if (attrib->isOfType(type) && static_cast<RynkPMIEntity*>(attrib)->getId(entityId))
                    ids.insert(entityId);
        }
        known = ReferenceGeometryIds.find(node);
    }
    return known->second.count(id) > 0;
}

// Converts the direct references first, then the intersection references, and turns to the
// association records only as a fallback. `out` is returned as it was created: a reference that
// cannot be converted is left out without an error.
Result RYNReader::ConvertAnnotationReferences(RynkHierarchy* node, RynkPMIEntity* entity,
                                              AssociationInfoMap& associations, varnel60::Ann3DInstance* owner)
{
    Result out;
    if (!entity || !owner)
        return out;
    // Shared by all three sources, so a target already taken with the same relationship and origin
    // is not converted again for this annotation.
    Array<ReferenceTargets> done;
    const auto* map = References();
    bool noDirect = false;
    if (entity->isOfSubType(RynkPMIVisualEntity::classTypeID))
    {
        auto* visual = static_cast<RynkPMIVisualEntity*>(entity);
        int n = 0;
        visual->numReference(n);
        noDirect = n == 0;
        for (int i = 0; i < n; ++i)
        {
            RynkPMIReference reference;
            int code = 0, flag = 0;
            if (!visual->getReference(i, reference, code, flag))
                continue;
            PrepareReference(reference, node, map);
            ConvertPMIReference(entity, done, owner, node, nullptr, reference, code, flag);
        }
    }
    if (entity->isOfSubType(RynkPMIAnnotation::classTypeID))
    {
        auto* annotation = static_cast<RynkPMIAnnotation*>(entity);
        int m = 0;
        annotation->numIntersectionReferences(m);
        if (noDirect)
            noDirect = m < 1;
        for (int j = 0; j < m; ++j)
        {
            RynkPMIReference first, second;
            int code = 0, flag = 0;
            if (!annotation->getIntersectionReference(j, first, second, code, flag))
                continue;
            varnel60::Ann3DIntersectionReference* crossing = owner->AddAnn3DIntersectionReference();
            if (!crossing)
                continue;
            // Both sides hang below the intersection reference instead of the annotation, and
            // share one relationship code and flag.
            for (RynkPMIReference* side : {&first, &second})
            {
                PrepareReference(*side, node, map);
                ConvertPMIReference(entity, done, crossing, node, nullptr, *side, code, flag);
            }
        }
    }
    // The associations are used in two cases: the annotation lists no references of either sort,
    // or it lists some but none of them reached the owner.
    if (!noDirect && (owner->NumberOfReferences() > 0 || owner->NumberOfAnn3DIntersectionReferences() > 0))
        return out;
    int cadType = 0, id = -1;
    entity->getCadType(cadType);
    entity->getId(id);
    // The key is CAD type and id, so type 4 with id 12 looks for "4_12". One key can hold several
    // records.
    if (Array<AssociationInfo*>** records = associations.Find(String::Format("%d_%d", cadType, id)))
        for (AssociationInfo* record : **records)
            ConvertPMIReference(entity, done, owner, node, nullptr, record->Reference, record->AssociationType, 0);
    return out;
}

// Returns the new reference, or null when the target is a repeat, has no kind that can be named,
// or cannot be found. The order matters: the kinds that need no location in a file return early,
// and only the rest go on to the instance path and the locator.
varnel60::GDEReference* RYNReader::ConvertPMIReference(RynkPMIEntity* entity, Array<ReferenceTargets>& done,
                                                       Object* owner, RynkHierarchy* node,
                                                       varnel60::ProductRevisionView*,
                                                       const RynkPMIReference& reference, int relationshipCode,
                                                       int originFlag)
{
    if (!owner)
        return nullptr;
    RynkHierarchy* target = nullptr;
    GetReferenceTargetNode(reference, node, target);
    int targetId = -1;
    if (target)
        target->getId(targetId);
    int id = -1, type = -1, links = 0;
    reference.getEntityId(id);
    reference.getEntityType(type);
    reference.numLinks(links);
    String path;
    // The path is kept only for a reference with links. It takes part in the comparison with
    // earlier references and later names the external reference.
    if (links > 0)
    {
        RynkString text;
        reference.getPath(text);
        ToVARNELString(text, path);
    }
    ReferenceTargets record(id, type, relationshipCode, originFlag, path);
    for (const ReferenceTargets& known : done)
        if (known == record)
            return nullptr;
    // Recorded before the kind is known, so a repeat of a reference that gives nothing is also
    // skipped.
    done.Append(record);

    String kind = location_forms::TargetKind(type);
    // Type 99 covers more than reference geometry, so the id decides: it must be a known geometry
    // or be found among the entities of the node. Otherwise the kind from TargetKind stands.
    if (type == 99 && ((GeometriesByKey && GeometriesByKey->Find(String::Format("%d_%d_%d", targetId, type, id))) ||
                       IsReferenceGeometryId(node, id)))
        kind = String("referenceGeometry");

    String partName;
    bool named = false;
    if (target)
    {
        RynkString name;
        target->getName(name);
        ToVARNELString(name, partName);
        named = true;
    }
    else if (NodeNamesById)
        if (String* known = NodeNamesById->Find(targetId))
        {
            partName = *known;
            named = true;
        }
    const String partStep = named ? location_forms::PartStep(partName) : String();

    if (kind == String("modelview"))
        return nullptr;
    if (kind == String("container"))
    {
        if (!PMIContainers || !target)
            return nullptr;
        // The group is made on demand, so a reference to a container never has to wait as one to
        // an annotation does.
        RynkPMIEntity* container = FindNodeContainer(target, id);
        varnel60::GDEInstanceGroup* group = nullptr;
        Result ignored;
        if (!container || !GetContainerGroup(ignored, container, group).Ok() || !group)
            return nullptr;
        varnel60::GDEReference* gde = AddGDEReference(owner, relationshipCode, originFlag);
        if (gde)
            AddSameDocumentTarget(gde, group);
        return gde;
    }
    if (kind == String("pmi") || kind == String("referenceGeometry"))
    {
        // The key joins target node, type and entity id: node 3, type 99 and id 12 give "3_99_12".
        // It must keep the same form as the keys of the maps searched below.
        const String key = String::Format("%d_%d_%d", targetId, type, id);
        varnel60::GDEReference* gde = AddGDEReference(owner, relationshipCode, originFlag);
        if (!gde)
            return nullptr;
        if (kind == String("pmi"))
        {
            varnel60::GDEInstance** known = GDEInstancesByKey ? GDEInstancesByKey->Find(key) : nullptr;
            varnel60::Ann3DInstance* instance = known ? varnel60::Ann3DInstance::Cast(*known) : nullptr;
            // An annotation not converted yet leaves the reference in the owner without a target.
            // It is put on the waiting list under the key; what is still waiting when
            // RemoveUnansweredReferences runs is deleted there.
            if (instance)
                AddSameDocumentTarget(gde, instance);
            else
                WaitingList(GDEReferencesByKey, key).Append(gde);
        }
        else
        {
            varnel60::Geometry** known = GeometriesByKey ? GeometriesByKey->Find(key) : nullptr;
            if (known && *known)
                AddSameDocumentTarget(gde, *known);
            else
                WaitingList(SecondGDEReferencesByKey, key).Append(gde);
        }
        if (entity && entity->isOfSubType(RynkPMIAnnotation::classTypeID))
            AttachLeaderReferences(entity, reference, owner, gde, false);
        return gde;
    }
    if (kind == String("feature"))
    {
        if (MessageHandler* handler = GetMessageHandler())
            handler->Warning(RYNA_UNHANDLED_DATA_TYPE, "Unhandled destinationEntityType for Reference");
        return nullptr;
    }
    if (kind.IsEmpty())
        return nullptr;

    const bool dov = target && kind != String("part") && UsesDOVLocation(target, kind);
    varnel60::GDEReference* gde = AddGDEReference(owner, relationshipCode, originFlag);
    if (!gde)
        return nullptr;

    varnel60::ExternalReference* context = nullptr;
    if (!target)
    {
        // Without a target node the path text stands for the other document. One external
        // reference is made for each path and shared by later references.
        if (!path.IsEmpty())
        {
            if (varnel60::ExternalReference** known = ExternalReferencesByKey.Find(path))
                context = *known;
            else if (Document)
            {
                context = Document->AddExternalReference();
                context->SetNGID(path);
                ExternalReferencesByKey.Add(path, context);
            }
        }
    }
    else if (target == node)
    {
        // Only a reference owned directly by the annotation gets the node's own instance. The side
        // of an intersection reference gets no path here.
        varnel60::Instance** instance = NodeInstanceMap.Find(node);
        if (varnel60::Ann3DInstance::Cast(owner) && instance)
            gde->AddPathURI(varnel_api::ObjectHandle(*instance));
    }
    else
    {
        Array<varnel60::Instance*> linked;
        varnel60::Representation* last = nullptr;
        CollectReferenceInstances(reference, linked, last);
        // The link's own level is left to the linked instances, so the climb starts at its parent,
        // unless the link is the node itself.
        RynkHierarchy* above = GetReferenceLinkNode(reference, 0);
        if (above && above != node)
            above = above->getParent();
        // The instances of the levels between the node and the first link, outermost first.
        Array<varnel60::Instance*> between;
        for (RynkHierarchy* level = above; level && level != node; level = level->getParent())
        {
            varnel60::Instance** instance = NodeInstanceMap.Find(level);
            if (instance)
                between.Append(*instance);
            else if (!NodeRepresentationMap.Find(level) && InstanceGraph)
            {
                // Owned by the instance graph, so that the path stays in the document.
                varnel60::Instance* made = InstanceGraph->AddInstance();
                NodeInstanceMap.Add(level, made);
                between.Append(made);
            }
        }
        // The climb collected the innermost level first, so the list is written backwards: for
        // node > A > B > link it holds B, A and is written A, B, before the linked instances. The
        // test comes before the decrement, so an empty list does not wrap the unsigned index.
        for (std::size_t i = between.Count(); i-- > 0;)
            gde->AddPathURI(varnel_api::ObjectHandle(between[i]));
        for (varnel60::Instance* instance : linked)
            gde->AddPathURI(varnel_api::ObjectHandle(instance));
    }

    // A part whose B-rep became kernel bodies or stays in the RYN file is named through its representation.
    varnel60::ProductRevisionView* view = target ? FindProductRevisionView(target) : nullptr;
    // A target that has a representation but no view of its own is looked up through its parent's
    // view.
    if (!view && target && NodeRepresentationMap.Find(target) && target->getParent())
        view = FindProductRevisionView(target->getParent());
    varnel60::Representation* representation = nullptr;
    if (view && kind != String("part"))
        if (varnel60::Representation* first = view->GetRepresentation(0))
        {
            const String name = first->GetName();
            if (name == String("DOVBrep") || name == String("RynkBrep") || name == String("RynkPart") ||
                name == String("RynkAssembly"))
                representation = first;
        }
    // With a representation the part is already named by it, so the part step is left out of the
    // text.
    const String step = representation ? String() : partStep;
    const String text = kind == String("part") ? location_forms::PartTarget(step)
                        : dov                  ? location_forms::DOVTarget(step, kind, id)
                                               : location_forms::RynTarget(step, kind, id);
    if (representation)
        SetRepresentationEntityTarget(gde, view, text, type, id);
    else
    {
        varnel60::LocatorRef* locator = gde->AddEntityRef();
        locator->SetLocationURI(text);
        locator->SetType(varnel60::eLocatorRefFormatTypeVARNELPointer);
        if (context)
            locator->SetContextURI(varnel_api::ObjectHandle(context));
    }
    AttachLeaderReferences(entity, reference, owner, gde, representation != nullptr);
    return gde;
}

// Gives the same group for the same container on every call. `out` is passed back untouched, so a
// null group, which comes only from a null container, is the sign of failure to test for.
Result RYNReader::GetContainerGroup(Result& out, RynkPMIEntity* container, varnel60::GDEInstanceGroup*& group)
{
    group = nullptr;
    if (!container)
        return out;
    if (varnel60::GDEInstanceGroup** known = ContainerGroups.Find(container))
    {
        group = *known;
        return out;
    }
    group = new varnel60::GDEInstanceGroup(InstanceGraph);
    RynkString rynkName;
    String name;
    if (container->getName(rynkName))
        ToVARNELString(rynkName, name);
    if (!name.IsEmpty())
        group->SetName(name);
    if (container->isOfType(RynkPMIFolder::containerTypeID))
    {
        group->SetSubType(String("RYNPMIContainer"));
        AddPMIIdentifier(group, container);
    }
    // Stored only after name, subtype and identifier are set. Without this entry a second
    // reference to the container would make a second group.
    ContainerGroups.Add(container, group);
    return out;
}

// To be called when no more annotations will be converted, since a reference deleted here can no
// longer be given its target. Each one is reported with its key.
void RYNReader::RemoveUnansweredReferences(Result& out)
{
    for (auto& [key, waiting] : GDEReferencesByKey)
        {
            if (!waiting)
                continue;
            for (varnel60::GDEReference* reference : *waiting)
            {
                out.AddError(2, 1,
                             String("A reference to the PMI entity ") + key +
                                 String(", which the file does not hold, is left out"));
                // Detached first, so that the owner does not keep a pointer to the deleted
                // reference.
                reference->SetOwner(nullptr);
                delete reference;
            }
            // The list stays in the map but is emptied, so a second call finds no deleted pointers
            // in it.
            waiting->Clear();
        }
}

} // namespace rynadapter
