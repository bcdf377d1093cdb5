// The PMI of one node: the walk over its generic PMI entities and what each becomes.
#include <memory>

#include "pmi_reader/LocationForms.h"
#include "common/PMIClassNames.h"
#include "common/StringConversions.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Map;
using varnel_api::ObjectHandle;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Type codes for isOfType. User-defined symbols are sorted further in ConvertNodePMI by PMI type
// and type name, since one code covers several kinds.
constexpr int kUserDefinedSymbol = 116;
constexpr int kCompositeFCF = 138;
constexpr int kSection = 135;
constexpr int kSectionGroup = 180;

// Kinds that some conversion of the import takes up; an entity of any other type is reported.
bool IsKnownPMIType(const RynkEntity* entity)
{
    // Serves the report only: ConvertNodePMI still tries an entity of another type as reference
    // geometry.
    for (int type : {124, 125, 126, 127, 128, 229, 130, 131, 132, 133, 135, 138, 139, 140, 180})
        if (entity->isOfType(type))
            return true;
// Each row of the table becomes one test on its Id, the other columns being ignored. A kind added
// to the table is thus known here without a change.
#define KIND(Id, C, D, Fill, Args, Made, Reused)                                                             \
    if (entity->isOfType(Id))                                                                                \
        return true;
#include "pmi_reader/AnnotationKinds.def"
#undef KIND
    return false;
}

// Frees the polyline arrays the toolkit hands out, on every way out.
struct PolylineArrays
{
    // The toolkit allocates these arrays, so they go back through its deleteMemory, not through
    // delete. The struct must not be copied, or both copies would release the same arrays.
    int* ends = nullptr;
    int* runs = nullptr;
    double* points = nullptr;
    ~PolylineArrays()
    {
        RynkEntityFactory::deleteMemory(ends);
        RynkEntityFactory::deleteMemory(runs);
        RynkEntityFactory::deleteMemory(points);
    }
};
} // namespace

// Builds the location text of a reference's entity, led by a step with the node's name. Without a
// node, or when its id has no name on record, that step is empty.
String RYNReader::EntityLocation(const AssociationInfo& association, const String& kind)
{
    int nodeId = -1, entityId = -1;
    if (association.Node)
        association.Node->getId(nodeId);
    association.Reference.getEntityId(entityId);
    const String* name = association.Node && NodeNamesById ? NodeNamesById->Find(nodeId) : nullptr;
    return location_forms::ConstructionTarget(name ? location_forms::PartStep(*name) : String(), kind, entityId,
                                              association.Node && UsesDOVLocation(association.Node, kind));
}

// The ends array holds point indices, and two neighbours enclose one segment. With dimension 3,
// ends {0, 1, 3, 7} give a point, a line and a polyline of 4 points or 12 numbers. The geometry is
// shared by all symbols of the node: the first that needs it creates it, and ConvertNodePMI
// attaches it to the view.
void RYNReader::ConvertSymbolPolylines(Result& out, RynkPMIGenericEntity* entity, AssociationInfoMap& associations,
                                       varnel60::ConstructionGeometry*& geometry)
{
    auto* visual = static_cast<RynkPMIVisualEntity*>(entity);
    int dimension = 0, endCount = 0, runCount = 0, pointCount = 0;
    PolylineArrays arrays;
    const double* stored = nullptr;
    // Points and ends are required, runs are not. Whatever was handed out before an early return
    // is still freed by arrays.
    if (!visual->getVisualPolylineData(dimension, endCount, runCount, arrays.ends, arrays.runs, arrays.points) ||
        !arrays.ends || !arrays.points || endCount == 0)
        return;
    int id = -1, cadType = 0;
    entity->getId(id);
    entity->getCadType(cadType);
    // Asked for the count alone. The check below compares it with next * d, so it counts single
    // numbers, not points.
    visual->getVisualPolylinePoints(pointCount, stored);
    if (dimension < 1)
    {
        out.AddError(2, 1, String::Format("The polylines of PMI symbol %d have the dimension %d; none is read",
                                          id, dimension));
        return;
    }
    RynkString rynkName, rynkTypeName;
    String name, typeName;
    int pmiType = 0;
    entity->getName(rynkName);
    entity->getPMIType(pmiType, rynkTypeName);
    ToVARNELString(rynkName, name);
    ToVARNELString(rynkTypeName, typeName);
    auto composition = std::make_unique<varnel60::GeometryComposition>();
    composition->SetName(name);
    double scale = 1.0;
    GetUnitFactor(out, CurrentUnits, scale);
    // Widened so that an index times the dimension is computed in 64 bits and cannot overflow an
    // int.
    const long long d = dimension;
    for (int k = 0; k + 1 < endCount; ++k)
    {
        const long long first = arrays.ends[k], next = arrays.ends[k + 1];
        // Rejects negative, falling and overlong ranges before anything is read. With dimension 3
        // and 21 numbers, an end of 8 needs 24 and is refused. Only that segment is lost; equal
        // ends pass and give a polyline without points.
        if (first < 0 || next < first || next * d > pointCount)
        {
            out.AddError(2, 1, String::Format("Polyline segment %d of PMI symbol %d has the bad indices %lld, %lld "
                                              "and is skipped",
                                              k, id, first, next));
            continue;
        }
        const double* p = arrays.points + first * d;
        const long long n = (next - first) * d;
        // Always reads three numbers in a row, hence the d >= 3 in the point and line branches. A
        // segment of lower dimension becomes a polyline, which records its own dimension.
        auto scaled = [p, scale](long long at) { return varnel_api::Vector(p[at] * scale, p[at + 1] * scale, p[at + 2] * scale); };
        if (n == d && d >= 3)
        {
            auto* point = new varnel60::RefPoint();
            point->SetPosition(scaled(0));
            composition->AddPoint(point);
        }
        else if (n == 2 * d && d >= 3)
        {
            // The second point starts d numbers after the first, not 3, so extra coordinates are
            // stepped over. The direction is the plain difference and keeps the length of the
            // line.
            const varnel_api::Vector p0 = scaled(0), p1 = scaled(d);
            auto* line = new varnel60::Line();
            line->SetOrigin(p0);
            line->SetDirection(varnel_api::Vector(p1.X() - p0.X(), p1.Y() - p0.Y(), p1.Z() - p0.Z()));
            // End points the line already has are reused, and missing ones are added.
            varnel60::ReferencePoint* start = line->GetStartPoint() ? line->GetStartPoint() : line->AddStartPoint();
            varnel60::ReferencePoint* end = line->GetEndPoint() ? line->GetEndPoint() : line->AddEndPoint();
            if (start)
                start->SetPosition(p0);
            if (end)
                end->SetPosition(p1);
            composition->AddCurve(line);
        }
        else
        {
            auto* polyline = new varnel60::PolyLine();
            polyline->SetType(typeName);
            polyline->SetName(name);
            polyline->SetDimension(dimension);
            Array<double> values;
            for (long long i = 0; i < n; ++i)
                values.Append(p[i] * scale);
            polyline->SetPoints(values);
            composition->AddCurve(polyline);
        }
    }
    // Made only when a symbol gets this far, so a node without symbol polylines is not given an
    // empty geometry on their account.
    if (!geometry)
        geometry = new varnel60::ConstructionGeometry(Document);
    // The geometry takes the composition over from the unique_ptr; the plain pointer is kept for
    // the URIs added next.
    varnel60::GeometryComposition* added = composition.release();
    geometry->AddGeometryComposition(added);

    AddAssociatedEntityURIs(associations, cadType, id, added);
}

// Gives an object the locations of the wires, edges, faces, vertices and bodies associated with an
// entity. The key "cadType_id" must have the form BuildAssociationMap uses; without an entry
// nothing is added.
void RYNReader::AddAssociatedEntityURIs(AssociationInfoMap& associations, int cadType, int id,
                                        varnel60::EntityObject* to)
{
    Array<AssociationInfo*>** found = associations.Find(String::Format("%d_%d", cadType, id));
    if (!found || !*found || !to)
        return;
    for (AssociationInfo* association : **found)
    {
        int entityType = -1;
        association->Reference.getEntityType(entityType);
        // Only geometry is named by an entity URI.
        const String kind = location_forms::TargetKind(entityType);
        if (kind != String("wire") && kind != String("edge") && kind != String("face") &&
            kind != String("vertex") && kind != String("body"))
            continue;
        to->AddEntityURI(EntityLocation(*association, kind));
    }
}

// Groups the node's associations by their first side: one from type 60, id 7 is filed under "60_7"
// with the second side as its value. The map holds plain pointers to lists and records, which
// ConvertNodePMI deletes when it is done.
Result RYNReader::BuildAssociationMap(RynkHierarchy* node, AssociationInfoMap& map)
{
    int count = 0;
    node->numPMIAssociations(count);
    for (int j = 0; j < count; ++j)
    {
        int type = 0;
        RynkPMIReference first, second;
        if (!node->getPMIAssociation(j, type, first, second,
                                     References()))
            continue;
        int firstType = 0, firstId = 0, secondType = 0;
        first.getEntityType(firstType);
        first.getEntityId(firstId);
        second.getEntityType(secondType);
        if (secondType == 98 || firstType == 31)
            continue;
        const String key = String::Format("%d_%d", firstType, firstId);
        // One entity may have several associations; they gather in one list in the order of the
        // node.
        Array<AssociationInfo*>** slot = map.Find(key);
        if (!slot)
            slot = &map.Add(key, new Array<AssociationInfo*>())->second;
        (*slot)->Append(new AssociationInfo(second, type, node));
    }
    return Result();
}

// Chooses the annotation class by the symbol's type name. A section only raises the flag, and an
// unlisted name changes nothing; both can leave annotation null, and the caller then goes on to
// sections or reference geometry.
Result RYNReader::CreateUserDefinedSymbolAnnotation(Result& out, RynkPMIEntity* entity,
                                                    varnel60::Annotation3D*& annotation,
                                                    varnel60::Ann3DDisplay*& display, bool& section)
{
    int type = 0;
    RynkString rynkName;
    static_cast<RynkPMIGenericEntity*>(entity)->getPMIType(type, rynkName);
    String name;
    ToVARNELString(rynkName, name);
    // Spaces and case are removed before comparing, so "Cutting Plane Symbol" and
    // "CuttingPlaneSymbol" are the same kind.
    name.Replace(String(" "), String(""));
    name = name.LowerCase();
    auto make = [&](auto* made, varnel60::Ann3DDisplay* madeDisplay)
    {
        // An annotation found earlier under the entity's key is kept, since other objects may
        // refer to it, and the new one is deleted. The display is new in either case.
        if (!annotation)
            annotation = made;
        else
            delete made;
        display = madeDisplay;
    };
    if (name == String("fastener"))
        make(new varnel60::Fastener(), new varnel60::FastenerDisplay());
    else if (name == String("crosshatch"))
        make(new varnel60::Crosshatch(), new varnel60::CrosshatchDisplay());
    else if (name == String("cuttingplanesymbol"))
        make(new varnel60::CuttingPlaneSymbol(), new varnel60::CuttingPlaneSymbolDisplay());
    else if (name == String("userdefinedsymbol"))
        make(new varnel60::UserDefinedSymbol(), new varnel60::UserDefinedSymbolDisplay());
    else if (name == String("section"))
        section = true;
    return out;
}

void RYNReader::ConvertReferenceSets(GenericAttributeMap& attributes, varnel60::Ann3DInstance* instance)
{
    const String* value = instance ? attributes.Find(String("RYNTK MULTICAD REFSET")) : nullptr;
    if (!value)
        return;
    // The value is a comma-separated list: "A,B" links the instance to the sets A and B, and
    // GetGeometrySet creates those not yet known.
    for (const String& name : value->Split(String(",")))
        instance->AddPropertyURI(ObjectHandle(GetGeometrySet(name)));
}

// Completes references that were read before their target existed: each gets a locator with the
// target's id. The list is emptied but stays in the map, so a second instance under the same key
// does not add a second locator to them.
void RYNReader::AnswerWaitingReferences(Map<String, Array<varnel60::GDEReference*>*>& waiting, const String& key,
                                        varnel_api::Object* target)
{
    Array<varnel60::GDEReference*>** found = waiting.Find(key);
    if (!found || !*found)
        return;
    for (varnel60::GDEReference* reference : **found)
        if (varnel60::LocatorRef* locator = reference->AddEntityRef())
            locator->SetLocationURI(location_forms::SameDocument(target->GetId()));
    (*found)->Clear();
}

// Returns the one set of that name, creating it on first use. The product definition's document
// owns it if there is a definition, else the reader's; the set is remembered even when there is no
// document.
varnel60::GeometrySet* RYNReader::GetGeometrySet(const String& name)
{
    if (varnel60::GeometrySet** known = GeometrySetsByKey.Find(name))
        return *known;
    auto* set = new varnel60::GeometrySet();
    set->SetName(name);
    varnel60::Document* document = ProductDef ? varnel60::Document::Cast(ProductDef->GetDocument()) : Document;
    if (document)
        document->AddAttribOwner(set);
    GeometrySetsByKey.Add(name, set);
    return set;
}

// Reads entries of the form class:value or class:value:all, separated by commas. In
// "A:1,B:2:all,C:3:some" the third is skipped for its ending, and A and B count if their class
// names are known. The types go into AssociativeUpdateTypes, the values into user data on the
// view.
void RYNReader::ReadAssociativeUpdateTypes(RynkHierarchy* node, varnel60::ProductRevisionView* view)
{
    // Cleared before the property is looked up, so a node without it does not inherit the list of
    // the node before.
    AssociativeUpdateTypes.Clear();
    RynkProperty* property = nullptr;
    if (!node->getProperty(RynkString("PMI_ASSOCIATIVE_UPDATE_TYPES"), property) || !property)
        return;
    RynkString rynkValue;
    property->getValueText(rynkValue);
    String value;
    ToVARNELString(rynkValue, value);
    auto* data = new varnel60::UserData(view);
    data->SetType(String("PMI_ASSOCIATIVE_UPDATE_TYPES"));
    for (const String& item : value.Split(String(",")))
    {
        const Array<String> parts = item.Split(String(":"));
        if (!(parts.Count() == 2 || (parts.Count() == 3 && parts[2] == String("all"))))
            continue;
        String className;
        const int type = MapPMIClassName(parts[0], className, false);
        if (!type)
            continue;
        // The type is recorded even if no user value can be added for it.
        AssociativeUpdateTypes.Append(type);
        if (varnel60::UserValue* added = data->AddUserValue())
        {
            added->SetTitle(className);
            added->SetValue(parts[1]);
        }
    }
}

// Converts the node's generic PMI entities in one walk. Symbols are sorted out first; the rest
// become an annotation with an instance, a section or reference geometry, and are registered under
// keys that model views and waiting references use. Association records live for this call only
// and are freed at the end.
Result RYNReader::ConvertNodePMI(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view)
{
    // Taken comes last so that it is asked only about a usable node and view.
    if (!node || !view || Taken(node, TakenPMI))
        return out;
    ReadAssociativeUpdateTypes(node, view);
    CurrentPMINode = node;
    // Taken in one pass over the node's attributes: fetching the i-th generic entity by its type walks
    // the attributes before it.
    int attributeCount = 0;
    node->numAttribs(attributeCount);
    AssociationInfoMap associations;
    BuildAssociationMap(node, associations);
    // Both are shared by all entities of the node and start empty; they are made when an entity
    // first needs them.
    varnel60::ConstructionGeometry* geometry = nullptr;
    varnel60::Ann3DInstanceGroup* group = nullptr;
    RynkString rynkNodeName;
    node->getName(rynkNodeName);
    String nodeName;
    ToVARNELString(rynkNodeName, nodeName);

    // at counts all attributes, i only the generic PMI entities. In the order generic, other,
    // generic, the last has at = 2 and i = 1. The composite frame conversion takes i, so it must
    // advance before any entity is skipped.
    for (int at = 0, i = -1; at < attributeCount; ++at)
    {
        RynkAttrib* attrib = nullptr;
        if (!node->getAttrib(at, attrib) || !attrib || !attrib->isOfSubType(RynkPMIGenericEntity::classTypeID))
            continue;
        ++i; // the entity's place among the node's generic entities
        auto* entity = static_cast<RynkPMIGenericEntity*>(attrib);
        int entityId = -1, cadType = 0;
        entity->getId(entityId);
        entity->getCadType(cadType);
        // A symbol goes one of four ways: PMI type 264 gives only polylines, "Part Transform" is
        // collected for the model views, 276 continues as an annotation, and any other is left
        // out.
        if (entity->isOfType(kUserDefinedSymbol))
        {
            int pmiType = 0;
            RynkString typeName;
            entity->getPMIType(pmiType, typeName);
            if (pmiType == 264)
            {
                RynkString name;
                entity->getName(name);
                const bool centre = typeName == RynkString("Center Point") || typeName == RynkString("Center Line");
                // find() returning 0 means that the name begins with "CP". Such centre points and
                // centre lines yield no polylines, nor do symbols of CAD type 60.
                if (!(name.find(RynkString("CP")) == 0 && centre) && cadType != 60)
                    ConvertSymbolPolylines(out, entity, associations, geometry);
                continue;
            }
            if (typeName == RynkString("Part Transform"))
            {
                CollectPartTransforms(entity, associations, entityId);
                continue;
            }
            if (pmiType != 276)
                continue;
        }
        int nodeId = -1;
        node->getId(nodeId);
        // The same "node_type_id" form that ConvertModelViewReferences builds, so the two must
        // change together. For a node "Arm" with id 5, the key "5_60_12" finds instances and
        // sections, and "Arm5_60_12" finds annotations.
        const String pmiKey = String::Format("%d_%d_%d", nodeId, cadType, entityId);
        const String entityKey = nodeName + pmiKey;
        GenericAttributeMap attributes;
        ValidationAttributeMap validation;
        BuildGenericAttributeMap(entity, attributes, validation);

        varnel60::Annotation3D* annotation = nullptr;
        varnel60::Ann3DDisplay* display = nullptr;
        bool section = false;
        bool reused = false;
        // An annotation can exist already, for instance through an earlier reference. It counts as
        // reused only if its class matches the entity, and a reused one is not registered again
        // below.
        if (varnel60::Annotation3D** known = Annotations3DByKey.Find(entityKey))
        {
            annotation = *known;
            reused = MatchPMIObjectClass(entity, annotation) == 1;
        }
        if (entity->isOfType(kUserDefinedSymbol))
        {
            Result dropped;
            MergeAsWarnings(out, CreateUserDefinedSymbolAnnotation(dropped, entity, annotation, display, section));
        }
        else if (entity->isOfType(kCompositeFCF))
        {
            // A composite frame does all its own work, so the steps below are skipped. It receives
            // group and can share or create it.
            MergeAsWarnings(out, ConvertCompositeFeatureControlFrame(i, node, entity, group, view, associations));
            continue;
        }
        else
            CreateAnnotation(entity, annotation, display);
        // A reused annotation (or one made ahead by a reference to it) may have its place already.
        if (annotation && !annotation->GetOwner())
            Document->AddAttribOwner(annotation);
        if (display)
            Document->AddAttribOwner(display);

        if (!annotation)
        {
            // The flag covers sections that arrive as user-defined symbols and so have another
            // type code.
            if (entity->isOfType(kSection) || entity->isOfType(kSectionGroup) || section)
            {
                varnel60::Section* made = nullptr;
                MergeAsWarnings(out, ConvertSection(node, entity, attributes, made));
                // Registered even when made is null; the model view conversion tests the entry
                // before using it.
                if (SectionsByKey)
                    SectionsByKey->Add(pmiKey, made);
                continue;
            }
            // An unknown type is only reported. The entity still gets its chance as reference
            // geometry.
            if (!IsKnownPMIType(entity))
                out.AddError(2, 1, String::Format("A PMI entity of the unknown type %d (id %d) is not converted",
                                                  entity->typeID(), entityId));
            MergeAsWarnings(out, ConvertReferenceGeometry(entity, attributes, associations, geometry, pmiKey));
            continue;
        }

        if (!reused)
            Annotations3DByKey.Add(entityKey, annotation);
        // Made with the first instance and linked to the view at once, so a node without
        // annotations gets no empty group.
        if (!group)
        {
            group = new varnel60::Ann3DInstanceGroup(InstanceGraph);
            view->AddGdeInstanceURI(ObjectHandle(group));
        }
        varnel60::Ann3DInstance* instance = annotation->Is(varnelClassCalloutDimension)
                                                ? new varnel60::CalloutDimensionInstance(group)
                                                : new varnel60::Ann3DInstance(group);
        instance->SetInstancedURI(annotation);
        if (display)
            instance->SetDisplayURI(display);
        MergeAsWarnings(out, ConvertAnnotation(entity, attributes, annotation, display, instance));
        int valid = -1;
        if (entity->isOfSubType(RynkPMIAnnotation::classTypeID) &&
            static_cast<RynkPMIAnnotation*>(static_cast<RynkPMIEntity*>(entity))->getValid(valid))
        {
            // The toolkit's numbers run against the usual sense: 0 means valid, 1 invalid, 2
            // unknown. Any other value leaves the state unset.
            if (valid == 0)
                instance->SetValid(varnel60::eTriStateBooleanEnumTrue);
            else if (valid == 1)
                instance->SetValid(varnel60::eTriStateBooleanEnumFalse);
            else if (valid == 2)
                instance->SetValid(varnel60::eTriStateBooleanEnumUnknown);
        }
        ConvertReferenceSets(attributes, instance);
        // Possible only now, because the waiting references are answered with the instance's id.
        AnswerWaitingReferences(GDEReferencesByKey, pmiKey, instance);
        if (GDEInstancesByKey)
        {
            // The first instance under a key stays the one that lookups find; a later one is not
            // registered. An empty entry is filled.
            varnel60::GDEInstance** first = GDEInstancesByKey->Find(pmiKey);
            if (!first || !*first)
                GDEInstancesByKey->Add(pmiKey, instance);
        }
        AddPMIIdentifier(instance, entity);
        if (entity->isOfSubType(RynkPMIAnnotation::classTypeID))
            ConvertAnnotationValidation(instance, entity, validation);
        // Sections met before their cutting plane wait in a list under its key and now receive it
        // as their geometry. The list is deleted and its entry removed together, so no dead
        // pointer stays in the map.
        if (annotation->Is(varnelClassCuttingPlaneSymbol))
            if (Array<varnel60::Section*>** sections = SectionListsByKey.Find(pmiKey))
            {
                for (varnel60::Section* waiting : **sections)
                    waiting->SetGeometryURI(ObjectHandle(annotation));
                delete *sections;
                SectionListsByKey.Remove(pmiKey);
            }
        MergeAsWarnings(out, ConvertAnnotationReferences(node, entity, associations, instance));
    }

    // Releases what BuildAssociationMap allocated. It must follow the loop, since the steps for
    // each entity read these records, and the map is not used again afterwards.
    for (auto& [key, records] : associations)
    {
        for (AssociationInfo* record : *records)
            delete record;
        delete records;
    }
    // Attached once at the end, when all symbols and reference geometry of the node have been
    // added, and only if there were some.
    if (geometry)
        view->AddGeometryURI(ObjectHandle(geometry));
    // A coordinate note waits only for a system of its own node: what waits now waits in vain, and the
    // node's entities may not outlive its conversion.
    CoordinateSystemNotes.Clear();
    CoordinateSystemsNode = nullptr;
    CoordinateSystemsById.clear();
    return out;
}

} // namespace rynadapter
