// Location references: the texts by which the document names what lies in the RYN file or in the kernel
// bodies made from it, the DOV-form decision and representation-entity targets.
#include "pmi_reader/LocationForms.h"

#include "common/LocationEscaping.h"
#include "common/StringConversions.h"
#include "gelmorite/gk.h"
#include "reader/RYNReader.h"
#include "reader/RepresentationOptions.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::String;

namespace location_forms
{
// Only the value is escaped; name and key go in as given. Step("part", "name", "A") gives
// part[@name='A'].
String Step(const String& name, const char* key, const String& value)
{
    return name + String("[@") + String(key) + String("='") + EscapeLocationValue(value) + String("']");
}

namespace
{

String Number(int n)
{
    return String::Format("%d", n);
}

// "RYN-doc/" and the part step with its "/", when there is one.
String Document(const char* document, const String& partStep)
{
    // Opens a parenthesis that the caller must close with its last String(")"). The part step goes
    // in verbatim, so it has to come from PartStep, already escaped.
    return String("#VARNEL(") + String(document) + String("/") +
           (partStep.IsEmpty() ? String() : partStep + String("/"));
}
} // namespace

String PartStep(const String& name)
{
    return Step(String("part"), "name", name);
}

// With no part step, kind "face" and id 7 this gives #VARNEL(RYN-doc/face[@ID='7']).
String RynTarget(const String& partStep, const String& kind, int id)
{
    return Document("RYN-doc", partStep) + Step(kind, "ID", Number(id)) + String(")");
}

String DOVTarget(const String& partStep, const String& kind, int id)
{
    // A wire is tested first because its text starts in the RYN document and only then enters the
    // kernel one, where it is named as an edge. The other kinds start in DOV-doc directly.
    if (kind == String("wire"))
        return Document("RYN-doc", partStep) + Step(String("type"), "name", kind) + String("/DOV-doc/") +
               Step(String("edge"), "DOV_ENTITY_ID", Number(id)) + String(")");
    return Document("DOV-doc", partStep) +
           Step(kind, kind == String("body") ? "DOV_BODY_ID" : "DOV_ENTITY_ID", Number(id)) +
           String(")");
}

String PartTarget(const String& partStep)
{
    return Document("RYN-doc", partStep) + Step(String("type"), "name", String("RYN")) + String(")");
}

String ConstructionTarget(const String& partStep, const String& kind, int id, bool dov)
{
    // Document() can't serve here, since it drops the "/" of an empty part step. This form keeps
    // it: without a part, face 3 reads RYN-doc//face[@ID='3'].
    String text = String("#VARNEL(RYN-doc/") + partStep + String("/");
    if (!dov)
        return text + Step(kind, "ID", Number(id)) + String(")");
    // Only the kernel form renames a wire to an edge; the plain form above returns with "wire" as
    // its kind.
    const String name = kind == String("wire") ? String("edge") : kind;
    return text + String("DOV-doc/") +
           Step(name, kind == String("body") ? "DOV_BODY_ID" : "DOV_ENTITY_ID", Number(id)) +
           String(")");
}

String NGIDTarget(const String& externalId, const String& typeName, int id)
{
    return String("#VARNEL(VARNEL-doc/id=") + EscapeLocationValue(externalId) + String("/NGID-doc/RYN-doc/") +
           Step(typeName, "ID", Number(id)) + String(")");
}

String NGIDDocument(const String& externalId)
{
    return String("#VARNEL(VARNEL-doc/id=") + EscapeLocationValue(externalId) + String("/NGID-doc)");
}

String SameDocument(const String& objectId)
{
    return String("#") + objectId;
}

String TargetKind(int type)
{
    // Several codes share one kind, so the kind alone does not lead back to the code. Codes not
    // listed, such as 37 and 39, give an empty string although ReferenceTypeName has names for
    // them.
    switch (type)
    {
    case 19:
    case 26:
    case 28:
    case 29:
        return String("referenceGeometry");
    case 20:
    case 34:
    case 35:
    case 36:
    case 38:
    case 40:
    case 41:
    case 42:
    case 99:
        return String("pmi");
    case 27:
    case 52:
        return String("wire");
    case 48:
        return String("edge");
    case 49:
        return String("face");
    case 50:
        return String("vertex");
    case 102:
        return String("body");
    case 55:
        return String("part");
    case 98:
        return String("modelview");
    case 100:
        return String("container");
    case 101:
        return String("feature");
    default:
        return String();
    }
}
} // namespace location_forms

// The meaning of n and m depends on the type: for "DOV" n is the body index and m is unused; for
// "PRIM" and "POLY" n is the level of detail and m the index within it. Any other type ends after
// the part step.
void RYNReader::MakeRepresentationLocationRef(String& out, const String& type, const String& fileName,
                                              const String& partName, int n, int m)
{
    // Values are escaped, so that a name cannot end its step or change what the reference names.
    const auto step = [](const char* name, const char* key, const String& value)
    { return String("/") + location_forms::Step(String(name), key, value); };
    // For type "DOV", file "a", part "P" and n = 0 the finished text is
    // a#VARNEL(RYN/type[@name='DOV']/part[@name='P']/body[@index='0']). The file name stands
    // before the "#" and is not escaped.
    out = fileName + String("#VARNEL(RYN") + step("type", "name", type) + step("part", "name", partName);
    if (type == String("DOV"))
        out += step("body", "index", String::Format("%d", n));
    else if (type == String("PRIM") || type == String("POLY"))
        out +=
            step("lod", "index", String::Format("%d", n)) + step("index", "index", String::Format("%d", m));
    out += String(")");
}

namespace
{
constexpr const char* kBrepType = "RYN_PROP_ORIGINATING_BREPTYPE";

// The property names the key exactly and says "DOVBrep".
bool SaysDOVBrep(RynkProperty* property)
{
    // The name is read back from the property, so one found through the "::" lookup counts only if
    // it reports the plain key.
    RynkString key, value;
    property->getName(key);
    property->getValueText(value);
    return key == RynkString(kBrepType) && value == RynkString("DOVBrep");
}

// Looks under the plain key first and, if alsoScoped is set, under the key with "::" in front. The
// node must not be null.
RynkProperty* BrepTypeProperty(RynkHierarchy* node, bool alsoScoped)
{
    RynkProperty* property = nullptr;
    if (node->getProperty(RynkString(kBrepType), property) && property)
        return property;
    // Cleared so that the second lookup starts from null, whatever the first one left behind.
    property = nullptr;
    if (alsoScoped && node->getProperty(RynkString((String("::") + String(kBrepType)).ToUTF8().c_str()), property) &&
        property)
        return property;
    return nullptr;
}
} // namespace

// Decides between the DOV and the RYN form of a location. The node's own evidence comes first,
// then the conversion option, which can only turn the answer to true.
bool RYNReader::UsesDOVLocation(RynkHierarchy* node, const String& kind)
{
    bool dov = false;
    if (node && kind != String("wire"))
    {
        // A brep type property on the node has the last word over its kernel flag: if it says
        // anything but "DOVBrep", the flag is not asked.
        if (RynkProperty* property = BrepTypeProperty(node, true))
            dov = SaysDOVBrep(property);
        else if (node->isOfType(RynkPart::classTypeID))
        {
            int flag = 0;
            static_cast<RynkPart*>(node)->getKernelBrepFlag(flag);
            dov = flag > 0;
        }
        else if (node->isOfType(RynkAssembly::classTypeID))
        {
            // Every part below says so; an assembly without children has no B-rep of any kind.
            int children = 0;
            node->numChildren(children);
            // Starts true and is knocked down by the first part that lacks the property or says
            // something else, which also ends the loop. Only direct children are visited, and
            // those that are not parts leave the answer as it is. With two parts of which one has
            // no property, the result is false.
            dov = children > 0;
            for (int i = 0; dov && i < children; ++i)
            {
                RynkHierarchy* child = nullptr;
                if (!node->getChild(i, child) || !child || !child->isOfType(RynkPart::classTypeID))
                    continue;
                RynkProperty* property = BrepTypeProperty(child, false);
                dov = property && SaysDOVBrep(property);
            }
        }
    }
    ConfigOption* option = m_options ? m_options->Find(String(kConvertRepresentations)) : nullptr;
    // "ALL" or "BREP" gives the DOV form even for a wire or a null node, which the block above
    // leaves at false.
    return dov || (option && Holds(option->GetStringArrayValue(), {"ALL", "BREP"}));
}

// Keeps one locator per view and location text. A null parent makes this a pure lookup, which
// SetRepresentationEntityTarget uses before it searches for a parent. For a known location the
// parent is ignored, so the first one given stays.
varnel60::LocatorRef* RYNReader::FindOrCreateLocatorRef(varnel60::ProductRevisionView* view, varnel_api::Object* parent,
                                                         const String& location)
{
    varnel_api::Map<String, varnel60::LocatorRef*>** inner = LocatorRefsByView.Find(view);
    if (inner && *inner)
        if (varnel60::LocatorRef** known = (*inner)->Find(location))
            return *known;
    if (!parent)
        return nullptr;
    auto* locator = new varnel60::LocatorRef(parent);
    locator->SetLocationURI(location);
    locator->SetType(varnel60::eLocatorRefFormatTypeVARNELPointer);
    // The view's inner map is made with its first locator. inner then points at the stored slot,
    // so the Add below reaches the map that later calls will find.
    if (!inner)
        inner = &LocatorRefsByView.Add(view, new varnel_api::Map<String, varnel60::LocatorRef*>())->second;
    (*inner)->Add(location, locator);
    return locator;
}

bool EntityHasAttributeId(gk_tag_t entity, gk_tag_t definition, int id)
{
    gk_tag_t attribute = 0;
    // Tag 0 stands for "none" here: a missing entity, definition or attribute means no match, not
    // an error.
    if (!entity || !definition || GK_ENTITY_ask_first_attrib(entity, definition, &attribute) != GK_OK || !attribute)
        return false;
    int value = -1;
    GK_ATTRIB_ask_nth_int(attribute, 0, 0, &value);
    return value == id;
}

bool HasEntityWithAttributeId(int count, const gk_tag_t* entities, gk_tag_t definition, int id)
{
    if (count < 1 || !entities || !definition)
        return false;
    for (int i = 0; i < count; ++i)
        if (EntityHasAttributeId(entities[i], definition, id))
            return true;
    return false;
}

namespace
{
// The body's edges or faces carry the id; the kernel's array is freed.
bool TopologyHasId(gk_tag_t body, bool faces, gk_tag_t definition, int id)
{
    // The kernel hands over an array that has to be freed, so the search result is kept in found
    // before the array is released.
    int count = 0;
    gk_tag_t* entities = nullptr;
    if ((faces ? GK_BODY_ask_faces(body, &count, &entities) : GK_BODY_ask_edges(body, &count, &entities)) != GK_OK)
        return false;
    const bool found = HasEntityWithAttributeId(count, entities, definition, id);
    GK_MEMORY_free(entities);
    return found;
}

// The compound representation of the view's kernel body that holds the entity, or null.
varnel60::CompoundRep* BodyHolding(varnel60::ProductRevisionView* view, int entityType, int entityId)
{
    // A definition that is not found leaves its tag at 0. The id helpers refuse a 0 definition, so
    // nothing matches and the result is null.
    gk_tag_t bodyId = 0, entityIdDefinition = 0;
    GK_ATTDEF_find("DOV_BODY_ID", &bodyId);
    GK_ATTDEF_find("DOV_ENTITY_ID", &entityIdDefinition);
    for (varnel60::Representation* representation : view->GetRepresentations())
    {
        if (!representation || representation->GetFormat() != varnel60::eRepresentationFormatTypeDOV)
            continue;
        for (varnel60::CompoundRep* compound : representation->GetCompoundReps())
        {
            if (!compound || compound->NumberOfHandles() == 0)
                continue;
            // Only the first handle of a compound is examined.
            const gk_tag_t body = compound->GetHandle(0).GetTag();
            gk_logical_t isEntity = 0;
            int entityClass = 0, bodyType = GK_BODY_TYPE_unset;
            // The tag must be a live kernel entity and of class body before its type is asked. The
            // order counts, because each test relies on the one before it.
            if (GK_ENTITY_is(body, &isEntity) != GK_OK || !isEntity ||
                GK_ENTITY_ask_class(body, &entityClass) != GK_OK || entityClass != GK_CLASS_body)
                continue;
            GK_BODY_ask_type(body, &bodyType);
            const bool wire = bodyType == GK_BODY_TYPE_wire;
            // Wire and empty bodies can't match a body, edge or face id; a wire body is considered
            // for type 52 alone.
            const bool skipped = wire || bodyType == GK_BODY_TYPE_empty;
            // Entity types other than 52, 102, 48 and 49 never match, so a vertex (50) yields null
            // and the caller falls back on the first body.
            bool match = false;
            if (entityType == 52)
                // A wire is the edge of the wire body that carries its id.
                match = wire && TopologyHasId(body, false, entityIdDefinition, entityId);
            else if (entityType == 102)
                match = !skipped && EntityHasAttributeId(body, bodyId, entityId);
            else if (entityType == 48 || entityType == 49)
                match = !skipped && TopologyHasId(body, entityType == 49, entityIdDefinition, entityId);
            if (match)
                return compound;
        }
    }
    return nullptr;
}
} // namespace

// Points the reference at a representation entity for the location, in three steps: find or make
// the locator, find or make its entity, set the target. If no locator can be had, the reference is
// left unchanged.
void RYNReader::SetRepresentationEntityTarget(varnel60::GDEReference* reference, varnel60::ProductRevisionView* view,
                                              const String& location, int entityType, int entityId)
{
    if (!reference || !view)
        return;
    varnel60::Representation* first = view->GetRepresentation(0);
    // Looking up without a parent first spares the walk through the kernel bodies when the
    // location is already known.
    varnel60::LocatorRef* locator = FindOrCreateLocatorRef(view, nullptr, location);
    // With an external first representation the locator hangs on the representation itself, and
    // its bodies are not searched.
    if (!locator && first && first->HasExternalRefURI())
        locator = FindOrCreateLocatorRef(view, first, location);
    else if (!locator)
    {
        varnel_api::Object* parent = BodyHolding(view, entityType, entityId);
        // An id that no body holds still names the view's first body.
        if (!parent && first)
            parent = first->GetCompoundRep(0);
        // The parent may still be null here, in a view without representations for instance; then
        // no locator is made and the function returns below.
        locator = FindOrCreateLocatorRef(view, parent, location);
    }
    if (!locator)
        return;
    // References with the same view and location share one locator and therefore one entity.
    varnel60::RepresentationEntity** known = LocatorEntities.Find(locator);
    varnel60::RepresentationEntity* entity = known ? *known : nullptr;
    if (!entity)
    {
        entity = new varnel60::RepresentationEntity(view);
        entity->AddEntityURI(varnel_api::ObjectHandle(locator));
        LocatorEntities.Add(locator, entity);
    }
    reference->SetTargetURI(varnel_api::ObjectHandle(entity));
}

String RYNReader::ReferenceTypeName(int type)
{
    static const struct
    {
        int code;
        const char* name;
    } kNames[] = {{19, "CoordinateSystem"},   {20, "Dimension"},     {26, "Line"},
                  {28, "Plane"},              {29, "RefPoint"},      {34, "DatumFeatureSymbol"},
                  {35, "DatumTarget"},        {36, "FeatureControlFrame"}, {37, "Locator"},
                  {38, "LineWeld"},           {39, "MeasurementPoint"},    {40, "Note"},
                  {41, "SurfaceFinish"},      {42, "SpotWeld"},      {99, "PMI"},
                  {55, "Part"}};
    for (const auto& row : kNames)
        if (row.code == type)
            return String(row.name);
    // A code outside the table stays visible in the text: 48 gives "UnknownType(48)".
    return String::Format("UnknownType(%d)", type);
}

} // namespace rynadapter
