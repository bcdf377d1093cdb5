// GDE references of annotations and features into toolkit PMI references: the path of nodes, the entity
// type and the entity id, from the referenced object or from a location text.
#include "common/LocationEscaping.h"
#include "common/StringConversions.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkReference.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::String;
using namespace varnel60;

namespace
{
constexpr int kSolidType = 5001;
constexpr int kWireType = 52;
constexpr int kFileType = 55;

// A typed step name[@key='value']: false when the pieces do not fit.
bool ReadTypedStep(const String& step, String& name, String& key, String& value)
{
    // For face[@ID='12'] the brackets separate face from @ID='12', and the second split gives @ID
    // and 12. The key keeps its @, which callers include in their comparisons. The value is
    // unescaped after the cutting, so restored characters are not taken for separators.
    Array<String> pieces = step.Split(String("[]"));
    if (pieces.Count() < 2 || pieces[0].IsEmpty() || !pieces[1].BeginsWith(String("@")))
        return false;
    Array<String> test = pieces[1].Split(String("='"));
    if (test.Count() != 2)
        return false;
    name = pieces[0];
    key = test[0];
    return UnescapeLocationValue(test[1], value);
}

// The code for a type name, or -1 for an unknown one, which ReadLocationText takes as a sign to
// keep the type it has.
int TypeOfTypeName(const String& value)
{
    static const struct
    {
        const char* name;
        int code;
    } rows[] = {{"face", 49}, {"edge", 48}, {"vertex", 50}, {"wire", kWireType}, {"solid", kSolidType},
                {"RYN", kFileType}};
    for (const auto& row : rows)
        if (value == String(row.name))
            return row.code;
    return -1;
}

// A first filter by prefix, so longer words pass too; ReadTypedStep then has to parse the step,
// and the caller compares the exact name.
bool IsTypedStepName(const String& step)
{
    for (const char* name : {"type", "HierarchyID", "face", "edge", "vertex", "wire", "solid", "part"})
        if (step.BeginsWith(String(name)))
            return true;
    return false;
}

// The count is asked first so that the last link is not requested from a reference without links.
RynkHierarchy* LastLinkNode(const RynkReference& reference)
{
    int links = 0;
    reference.numLinks(links);
    return links > 0 ? reference.getLastLinkNode() : nullptr;
}

int LinkCount(const RynkReference& reference)
{
    int links = 0;
    reference.numLinks(links);
    return links;
}

// "RYN_PMI_CONTENT_HINT" = "none" on a file node without PMI of its own, so that readers of the file
// know that it has none.
void AddContentHint(RynkHierarchy* node)
{
    // An instance is replaced by the node it places, so the hint lands on that node and not on the
    // instance. The result is tested for null together with the argument.
    if (node && node->isOfType(RynkTypeId::Instance))
        node = static_cast<RynkInstance*>(node)->getInstancedNode();
    if (!node || !node->isOfSubType(RynkTypeId::UnitHierarchy))
        return;
    int pmiCount = 0;
    node->numAttribs(RynkTypeId::PMIGenericEntity, pmiCount);
    if (pmiCount != 0)
        return;
    if (node->isOfType(RynkTypeId::Part) || node->isOfType(RynkTypeId::Assembly))
        static_cast<RynkUnitHierarchy*>(node)->__addPMIDataManager();
    const RynkString key("RYN_PMI_CONTENT_HINT");
    // Removing an earlier hint first keeps a single one when several references lead to the same
    // node.
    node->removeProperty(key);
    RynkProperty* hint = RynkEntityFactory::createProperty(key, RynkString("none"), 0, 0);
    node->addProperty(hint);
    hint->unref();
}
} // namespace

// A null reference counts as converted, a reference without a locator as failed. The path must be
// added before the location is read, because the later steps build a path of their own only while
// out has no links. With full at zero the path is still added, but the result is false.
bool RYNWriter::ConvertGDEReference(GDEReference* reference, RynkPMIReference& out, int full,
                                    RynkUnitHierarchy*& target, int& groupCounter, int& entityCounter,
                                    int targetId)
{
    if (!reference)
        return true;
    LocatorRef* locator = nullptr;
    GetGDEReferenceLocator(reference, locator, full != 0);
    if (!locator)
        return false;
    if (!AddGDEReferencePath(reference, locator, out, target))
        return false;
    return ConvertLocatorRef(locator, out, target, full, groupCounter, entityCounter, targetId);
}

bool RYNWriter::AddGDEReferencePath(GDEReference* reference, LocatorRef* locator, RynkPMIReference& out,
                                    RynkUnitHierarchy*& target)
{
    // A context URI takes precedence: the path URIs are then not read, even if the context is no
    // external reference or its NGID does not convert.
    if (locator && locator->HasContextURI())
    {
        Object* context = locator->ResolveContextURI();
        if (context && context->IsSubClass(varnelClassExternalReference))
        {
            RynkString path;
            if (ToRynkPMIString(ExternalReference::Cast(context)->GetNGID(), path, this))
                out.setPath(path);
        }
        return true;
    }
    for (std::size_t i = 0; reference && i < reference->NumberOfPathURIs(); ++i)
    {
        RynkHierarchy* node = FindInstanceNode(reference->ResolvePathURI(i));
        // URIs that lead to no node, or to the target itself, add no link. If none is added, the
        // later steps find a link count of 0 and may build the path from the entity's own node.
        if (node && node != target)
        {
            RynkReferenceLink link;
            link.setNode(node);
            out.addLink(link);
        }
    }
    return true;
}

// Prefers the object that the location URI resolves to and reads the location as text only when
// there is none. Objects outside the description classes count as handled and leave out unchanged,
// while description objects of an unsupported class give false.
bool RYNWriter::ConvertLocatorRef(LocatorRef* locator, RynkPMIReference& out, RynkUnitHierarchy*& target,
                                  int full, int& groupCounter, int& entityCounter, int targetId)
{
    if (!full || !locator)
        return false;
    if (Object* object = locator->ResolveLocationURI())
    {
        if (!object->IsSubClass(varnelClassDescriptionObject))
            return true;
        int id = -1;
        bool hasId = true;
        RynkPMIEntity* const* entity = nullptr;
        if (object->IsSubClass(varnelClassGeometry) || object->IsSubClass(varnelClassAnn3DInstance))
            id = SetPMIEntityId(object, nullptr, groupCounter, entityCounter);
        else if (object->IsSubClass(varnelClassAnnotation3D) || object->Is(varnelClassAnn3DGroup))
        {
            // An annotation or group takes its id from an instance of it: first the one recorded
            // in GDEInstanceMap, then the first match in the document. Object id 7 gives the query
            // //Ann3DInstance[@instancedRef='#7'].
            Object* instance = nullptr;
            if (GDEInstance* const* known = GDEInstanceMap.Find(object))
                instance = *known;
            // An id is put into the query only when it cannot end the quoted value early.
            const String objectId = object->GetId();
            if (!instance && objectId.Find(u'\'') < 0)
            {
                Array<Object*> found = object->GetRoot()->SelectElements(
                    String("//Ann3DInstance[@instancedRef='#") + objectId + String("']"));
                if (!found.IsEmpty())
                    instance = found[0];
            }
            if (instance)
                id = SetPMIEntityId(instance, nullptr, groupCounter, entityCounter);
            else
                hasId = false;
        }
        else if (object->Is(varnelClassGDEInstanceGroup))
        {
            // Other instance groups are referenced by type alone.
            if (Managed::Cast(object)->GetSubType() == String("RYNPMIContainer"))
                id = SetPMIEntityId(object, nullptr, groupCounter, entityCounter);
            else
                hasId = false;
        }
        else
            return false;
        if (hasId)
            out.setEntityId(id);
        out.setEntityType(GetObjectEntityType(object));

        // Links taken from the path URIs win. Without them, the maps lead from the object to its
        // toolkit entity and from there to the node that holds it, so the entity must have been
        // entered in these maps before.
        if (LinkCount(out) == 0)
        {
            if (object->IsSubClass(varnelClassGeometry))
                entity = GeometryEntityMap.Find(Geometry::Cast(object));
            else if (object->IsSubClass(varnelClassAnnotation3D))
                entity = AnnotationEntityMap.Find(Annotation3D::Cast(object));
            else if (object->Is(varnelClassAnn3DGroup))
                entity = GroupEntityMap.Find(object);
            else if (object->IsSubClass(varnelClassAnn3DInstance))
            {
                // An instance has no entry of its own in these lookups, so the annotation it shows
                // is used.
                Object* instanced = Ann3DInstance::Cast(object)->ResolveInstancedURI();
                if (instanced && instanced->IsSubClass(varnelClassAnnotation3D))
                    entity = AnnotationEntityMap.Find(Annotation3D::Cast(instanced));
            }
            RynkUnitHierarchy* const* holder = entity && *entity ? EntityNodeMap.Find(*entity) : nullptr;
            int holderId = -1;
            if (holder && *holder)
                (*holder)->getId(holderId);
            // An entity held by the target node itself needs no path.
            if (holder && *holder && holderId != targetId)
                BuildReferencePath(target, *holder, out);
        }
        return true;
    }
    String text;
    locator->GetLocationURI(text);
    // An empty location is not a failure; out keeps whatever path was added before.
    if (text.IsEmpty())
        return true;
    return ReadLocationText(text, locator->GetRoot(), out, target);
}

// Walks the steps from left to right, carrying type, id and node, and later steps refine earlier
// ones. For type[@name='wire']/edge[@ID='12'] the first step sets the wire type, and the second
// sets id 12 without replacing that type. Steps that do not parse are skipped, and failure is
// decided only at the end.
bool RYNWriter::ReadLocationText(const String& text, Object* root, RynkPMIReference& out,
                                 RynkUnitHierarchy*& target)
{
    int entityType = -1;
    int entityId = -1;
    int pendingId = -1;
    RynkHierarchy* current = nullptr;
    Array<String> steps = text.Split(String("/"));
    for (std::size_t i = 0; i < steps.Count(); ++i)
    {
        const String& step = steps[i];
        const bool last = i + 1 == steps.Count();
        // The last step may still carry the closing bracket of an enclosing expression.
        if (step == String("NGID-doc") || (last && step == String("NGID-doc)")))
        {
            // The step before names the document object ("id=" and its id) whose NGID is the path.
            if (i == 0)
                continue;
            // Substring(3) drops "id=", so "id=42" looks up object 42.
            Object* holder = root->ResolveId(steps[i - 1].Substring(3));
            RynkString path;
            if (holder && holder->IsSubClass(varnelClassExternalReference) &&
                ToRynkPMIString(ExternalReference::Cast(holder)->GetNGID(), path, this))
                out.setPath(path);
            continue;
        }
        String name, key, value;
        // The last step is parsed whatever its name; earlier ones need a known prefix.
        if (!(IsTypedStepName(step) || last) || !ReadTypedStep(step, name, key, value))
            continue;
        if (name == String("type"))
        {
            if (key == String("@name") && TypeOfTypeName(value) != -1)
                entityType = TypeOfTypeName(value);
            continue;
        }
        if (name == String("part"))
        {
            if (key != String("@name"))
                continue;
            // A path already in out decides the node. Otherwise the first part name found in
            // m_nodesByName is kept, and later part steps do not replace it.
            if (LinkCount(out) > 0)
                current = LastLinkNode(out);
            else if (!current && m_nodesByName)
                if (RynkHierarchy* const* named = m_nodesByName->Find(value))
                    current = *named;
            if (current)
            {
                // The node's id serves as the entity id until a later step brings a number; a
                // negative id is ignored.
                current->getId(pendingId);
                if (pendingId >= 0)
                    entityId = pendingId;
            }
            continue;
        }
        int number = 0;
        if ((key != String("@ID") && key != String("@DOV_ENTITY_ID")) || !ParseLocationNumber(value, number))
            continue;
        // The number of a hierarchy step must not replace the entity id.
        if (name == String("HierarchyID"))
            continue;
        if (name == String("solid") && entityType == kSolidType)
        {
            pendingId = number;
            continue;
        }
        // A wire is located through a step of another kind, such as an edge, so its type must not
        // be overwritten by that step's name.
        if (entityType != kWireType)
            entityType = GetReferenceEntityType(name);
        entityId = number;
    }
    // A type is required. A missing id is accepted for a solid alone, and -1 is then passed on. On
    // failure the id and type in out stay as they were.
    if (entityType == -1 || (entityId == -1 && entityType != kSolidType))
        return false;
    // No part step may have matched; AddContentHint accepts the null node.
    if (entityType == kFileType)
        AddContentHint(current);
    out.setEntityId(entityId);
    out.setEntityType(entityType);
    // The path is built only if the path URIs gave no links and the node found is not the target.
    if (current && current != target && LinkCount(out) == 0)
        BuildReferencePath(target, current, out);
    return true;
}

} // namespace rynadapter
