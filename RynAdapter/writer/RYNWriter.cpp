/*
 * Turns a document object into a toolkit node tree and holds the state that the conversion steps
 * share. The constructor reads the options once, Export picks a conversion by the class of the
 * object, and the model views and folders are handed to the PMI writer after the nodes exist. The
 * other methods resolve instances, occurrences and parts to one another, index model views by
 * their context, and keep ids and file names as attributes on the source objects so that a later
 * export finds them again. The writer owns its maps and holds references on toolkit objects until
 * it is destroyed.
 */
#include "writer/RYNWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/OccurrenceResolution.h"
#include "common/PMIClassNames.h"
#include "common/RynkEntityRef.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr int kNoGeometryCode = 1;
constexpr int kModelViewError = 526;
constexpr int kProcessing = 13;
constexpr int kProcessed = 14;
constexpr const char* kApplication = "RYNAdapter";
constexpr const char* kFileNameData = "Ryn File Name";

// Accepts a null option list, so the constructor can treat a missing list and a missing option
// alike: both leave the default in place.
ConfigOption* FindOption(ConfigOptionList* options, const char* key)
{
    return options ? options->Find(String(key)) : nullptr;
}

// "id=" followed by a whole decimal number that fits an int.
bool ParseIdLabel(const String& label, int& id)
{
    const String prefix("id=");
    // A bare "id=" is refused here; the loop below would otherwise accept it as 0.
    if (!label.BeginsWith(prefix) || label.Length() == prefix.Length())
        return false;
    long long value = 0;
    for (std::size_t i = prefix.Length(); i < label.Length(); ++i)
    {
        char16_t c = label[i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Testing after each digit keeps value far below the range of long long, however long the
        // label is. "id=42" runs through 4 and 42, while "id=2147483648" is refused at its last
        // digit. On refusal, id is left untouched.
        if (value > INT_MAX)
            return false;
    }
    id = static_cast<int>(value);
    return true;
}

// For maps that own the objects they point to. Clearing afterwards leaves no dangling pointers
// behind in the map.
template <typename Map> void DeleteValues(Map& map)
{
    for (auto& entry : map)
        delete entry.second;
    map.Clear();
}
} // namespace

RYNWriter::RYNWriter(ConfigOptionList* options, MessageLog* log)
    : RYNBase(options, log), m_optionList(options), m_naming(ReadNamingOptions(options))
{
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/Units"))
    {
        int units = o->GetEnumValue();
        // A negative enum value leaves the units option at its default.
        if (units >= 0)
            m_unitsOption = static_cast<std::uint32_t>(units);
    }
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/general/HiddenPropertyString"))
        m_hiddenDataType = o->GetStringValue();
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/FilterMetadataKeys"))
        if (!o->GetStringValue().IsEmpty())
            m_metadataKeys = o->GetStringValue().Split(String(";"));
    // This comparison ignores case, unlike the one for EntityAttributes further down, which takes
    // "TRUE" in capitals alone.
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/general/FilterMetadata"))
        if (o->GetStringValue().UpperCase() == String("INCLUDE"))
            m_metadataFilterMode = 0;

    m_nodeIdsByName = new varnel_api::Map<String, int>;
    m_nodesByName = new varnel_api::Map<String, RynkHierarchy*>;

    ConfigOption* version = FindOption(m_optionList, "adapters/RYN/RynTk/exporter/RYNVersion");
    // A missing version option counts as an old target, just like a value below 25.
    PreVersion10Target = !version || version->GetEnumValue() < 25 ? 1 : 0;

    m_pmiWriter = new RYNPMIWriterNew(this, m_optionList, log);
    m_modelViewIndex = new varnel_api::Map<Object*, ObjectArray*>;

    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/PartAuthoringMode"))
    {
        int mode = o->GetEnumValue();
        // Values other than 1 and 2 are ignored and the default mode stays.
        if (mode == 1 || mode == 2)
            m_partAuthoringMode = mode;
    }
    // Sharing by name needs both the value 17 and a non-empty list of names. Otherwise no entity
    // stack is created, which is why the destructor tests the pointer.
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/DOVSharingOption"))
        if (o->GetEnumValue() == 17)
            if (ConfigOption* names =
                    FindOption(m_optionList, "adapters/RYN/export/GeometryShareNaming/UserDataNames"))
                if (!names->GetStringValue().IsEmpty())
                {
                    m_geometryShareNames = names->GetStringArrayValue();
                    m_geometryShareStack = RynkEntityFactory::createEntityStack();
                }
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/PMIAssociativeUpdateTypes"))
        for (const String& entry : o->GetStringArrayValue())
        {
            Array<String> parts = entry.Split(String(":"));
            // An entry must split into exactly two pieces at the colon: "A:B" is used, "A" and
            // "A:B:C" are skipped.
            if (parts.Count() != 2)
                continue;
            String typeName;
            int id = MapPMIClassName(parts[0], typeName, true);
            // The first entry for a class id wins, and names that map to id 0 are left out. The
            // stored text carries the mapped type name, not the spelling in the option.
            if (id != 0 && !m_associativeUpdateTypes.Contains(id))
                m_associativeUpdateTypes.Add(id, typeName + String(":") + parts[1]);
        }
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/InstanceNumber"))
    {
        // The flag records that the option exists, so an option with an empty list can be told
        // from a missing one.
        m_instanceNumberSet = true;
        m_instanceNumberNames = o->GetStringArrayValue();
    }
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/RynTk/exporter/Precision"))
        m_doublePrecision = o->GetEnumValue() != 31;
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/Nodenaming/Method"))
    {
        int method = o->GetEnumValue();
        // Methods outside 7 to 10 are ignored, leaving the word at its default.
        if (method >= 7 && method <= 10)
            m_optionWords.nodeNaming = static_cast<std::uint32_t>(method);
    }
    if (ConfigOption* o = FindOption(m_optionList, "adapters/RYN/export/EntityAttributes"))
        if (o->GetStringValue() == String("TRUE"))
        {
            m_optionWords.entityAttributes = 1;
            // The texture mode is read only when entity attributes are switched on. Any text other
            // than "EMBED" or "VERBATIM" gives 0.
            if (ConfigOption* textures = FindOption(m_optionList, "adapters/RYN/export/Textures"))
            {
                const String mode = textures->GetStringValue();
                m_optionWords.textureMode = mode == String("EMBED") ? 2 : mode == String("VERBATIM") ? 1 : 0;
            }
        }
}

// Objects of the writer and of the document library are deleted, while toolkit objects are
// reference-counted and get an unref instead. Deleting one of those directly would pull it from
// under other holders.
RYNWriter::~RYNWriter()
{
    DeleteValues(m_viewInstanceNodes);
    DeleteValues(m_viewOccurrenceNodes);
    DeleteValues(m_numberRegistry);
    DeleteValues(m_instanceNumbers);
    // The map's values must go before the map itself, and the null test is needed because the
    // pointer is dereferenced here.
    if (m_modelViewIndex)
        DeleteValues(*m_modelViewIndex);
    delete m_modelViewIndex;
    if (m_featureOwnerIndex)
        DeleteValues(*m_featureOwnerIndex);
    delete m_featureOwnerIndex;
    delete m_nodeIdsByName;
    delete m_nodesByName;
    delete m_pmiWriter;
    if (m_geometryShareStack)
        m_geometryShareStack->unref();
    DeleteValues(m_storedTransforms);
    DeleteValues(m_validationOwners);
    for (auto& entry : m_materialCache)
        entry.second->unref();
    // Entries of this map may be null and are tested, which the material cache above does not do;
    // a null must not be stored there.
    for (auto& entry : m_crosshatchPatterns)
        if (entry.second)
            entry.second->unref();
    for (ProductRevisionView* view : m_subViews)
        delete view;
    for (RynkHierarchy* node : m_heldNodes)
        node->unref();
}

// Converts one object and passes the resulting node to the caller through root, along with the
// reference held on it. Root stays null for a null object, for a class none of the branches takes,
// and for a node that is no unit hierarchy. Errors are gathered in the result rather than stopping
// the run, so root may be set although the result is not ok.
Result RYNWriter::Export(Object* object, RynkUnitHierarchy*& root)
{
    root = nullptr;
    Result result;
    if (!object)
        return result;
    const std::string className = object->GetClassName().ToUTF8();
    Info(kProcessing, className.c_str());

    // Kept as a member because BuildModelViewIndex searches from here, and that runs later, on the
    // first request for model views.
    m_documentRoot = object->GetRoot();
    if (m_documentRoot)
    {
        String author;
        if (m_documentRoot->GetAttributeValue(String("author"), author) &&
            author.BeginsWith(String("KAVO Adapter")))
            m_authorMode = 3;
    }
    result.Merge(CollectValidationProperties());

    RynkHierarchy* node = nullptr;
    bool testEmpty = false;
    if (object->Is(varnelClassDocument))
    {
        result.Merge(ConvertDocument(Document::Cast(object), node));
        // The test for missing geometry applies to whole documents; a single part or instance may
        // be exported empty without an error.
        testEmpty = true;
    }
    else if (object->Is(varnelClassProductDef))
        result.Merge(ConvertProductDef(ProductDef::Cast(object), node));
    else if (object->Is(varnelClassInstanceGraph))
        result.Merge(ConvertInstanceGraph(InstanceGraph::Cast(object), node));
    else if (object->Is(varnelClassProductView))
        result.Merge(ConvertProductView(ProductView::Cast(object), node));
    else if (object->Is(varnelClassPart))
    {
        result.Merge(ConvertNode(object, node));
        if (node)
        {
            RynkString ownName;
            node->getFileName(ownName);
            String fileName(ownName.units());
            // A node that brings a file name, as a reused one can, keeps it. A name is made for
            // the others alone.
            if (fileName.IsEmpty())
            {
                fileName = MakeNodeFileName(node, object);
                AddFileHeaderProperties(node, fileName);
                RynkString set;
                // The name is read back from the node, so that the user data written below matches
                // what the node really carries.
                node->getFileName(set);
                fileName = String(set.units());
            }
            SetRynFileNameUserData(object, fileName);
        }
    }
    else if (IsInstanceOrProductInstance(object) || object->Is(varnelClassOccurrence))
        result.Merge(ConvertNode(object, node));
    else if (object->Is(varnelClassRepresentation))
    {
        auto* representation = Representation::Cast(object);
        if (representation->GetFormat() == eRepresentationFormatTypeRYN)
        {
            Array<varnel_api::Handle> handles;
            result.Merge(GetRepresentationHandles(representation, eRepresentationFormatTypeRYN, handles));
            // Exactly one handle is required; with none or several the representation yields no
            // node.
            auto* entity = handles.Count() == 1 ? static_cast<RynkEntity*>(handles[0].GetPointer()) : nullptr;
            if (entity && entity->isOfSubType(RynkUnitHierarchy::classTypeID))
            {
                node = static_cast<RynkHierarchy*>(entity);
                // The loaded node is held elsewhere too. The extra reference pairs with the one
                // the caller receives through root.
                RynkEntityRef::ref(node);
            }
        }
    }

    if (node && node->isOfSubType(RynkUnitHierarchy::classTypeID))
        root = static_cast<RynkUnitHierarchy*>(node);
    else if (node)
        node->unref();
    if (testEmpty)
        TestEmptyModel(result, root);

    // This has to follow the conversion, since it goes through the views and nodes recorded while
    // the tree was built.
    result.Merge(HandOverViewsAndFolders());
    if (result.Ok())
        Info(kProcessed, className.c_str());
    return result;
}

// Adds an error when the root holds nothing to show. A null root counts as empty, while a root
// that is neither an assembly nor a part passes.
void RYNWriter::TestEmptyModel(Result& result, RynkHierarchy* root)
{
    bool empty = !root;
    if (root && root->isOfType(RynkTypeId::Assembly))
    {
        int children = 0;
        root->numChildren(children);
        // Looks at direct children only: an assembly whose sub-assemblies are all empty still
        // passes.
        empty = children == 0;
    }
    else if (root && root->isOfType(RynkTypeId::Part))
    {
        auto* part = static_cast<RynkPart*>(root);
        RynkBrep* brep = nullptr;
        RynkWireframe* wireframe = nullptr;
        int kernelBrep = 0;
        part->getKernelBrepFlag(kernelBrep);
        // If the part has a B-rep, its wires and faces alone decide. Shapes, primitives and a
        // wireframe are consulted only when there is none.
        if (part->getBrep(brep) == 1 && brep)
            empty = brep->numEntities(RynkTypeId::Wire) == 0 && brep->numEntities(RynkTypeId::Face) == 0;
        else
            empty = kernelBrep == 0 && part->getWireframe(wireframe) != 1 && part->numShapeLevels() == 0 &&
                    part->numPrimLevels() == 0;
    }
    if (empty)
        result.AddError(kNoGeometryCode, 2, String("Model does not contain any geometry"));
}

Result RYNWriter::HandOverViewsAndFolders()
{
    Result result;
    if (!m_pmiWriter)
        return result;
    // In the order the walk made the nodes, so that model view ids and names are the same on every run.
    for (ProductRevisionView* view : m_prvOrder)
    {
        // The lookup is dereferenced without a test, so a view put into m_prvOrder must have its
        // entry in m_prvNodes too. The target has to be set before the two conversions, which work
        // on it.
        m_pmiWriter->SetTarget(view, *m_prvNodes.Find(view), nullptr);
        result.Merge(m_pmiWriter->ConvertProductViews());
        result.Merge(m_pmiWriter->ConvertFolders());
    }
    return result;
}

// Returns the node made for an instance, or null if the object is no instance or was not
// converted. No reference is added for the caller.
RynkHierarchy* RYNWriter::FindInstanceNode(Object* instance) const
{
    if (!instance || !instance->IsSubClass(varnelClassInstance))
        return nullptr;
    RynkHierarchy* const* node = m_instanceNodes.Find(Instance::Cast(instance));
    return node ? *node : nullptr;
}

// Splits an object into the parts of its placement. A part fills view alone, an instance fills
// instance and view, and an occurrence can fill all three. The outputs are nulled first, so what
// could not be resolved reads as null.
Result RYNWriter::GetPartInstanceOccurrence(Object* object, ProductRevisionView*& view, Instance*& instance,
                                            Occurrence*& occurrence)
{
    view = nullptr;
    instance = nullptr;
    occurrence = nullptr;
    Result result;
    auto asView = [](Object* o)
    { return o && o->IsSubClass(varnelClassProductRevisionView) ? ProductRevisionView::Cast(o) : nullptr; };
    if (object && object->Is(varnelClassPart))
        view = ProductRevisionView::Cast(object);
    else if (IsInstanceOrProductInstance(object))
    {
        instance = Instance::Cast(object);
        Object* part = GetInstancePart(instance);
        view = asView(part);
        // Reports a part that resolves to the wrong class. A part that does not resolve at all
        // leaves view null without an error, so callers must test view even on an ok result.
        if (part && !view)
            result.AddError(2, 3,
                            ObjectLabel(instance) + String(" places ") + ObjectLabel(part) +
                                String(", which is not a product revision view"));
    }
    else if (object && object->Is(varnelClassOccurrence))
    {
        occurrence = Occurrence::Cast(object);
        Object* usage = GetOccurrenceInstance(occurrence);
        instance = usage && usage->IsSubClass(varnelClassInstance) ? Instance::Cast(usage) : nullptr;
        view = asView(GetOccurrencePart(occurrence));
    }
    else
    {
        WarnUnexpectedObject("Object for GetPartInstanceOccurrence", object);
        result.AddError(524, 3,
                        String("Unable to locate Occurrence, ProductInstance or ProductRevisionView"));
    }
    return result;
}

Object* RYNWriter::GetInstancePart(StructureUsage* usage) const
{
    return usage ? usage->ResolvePartURI() : nullptr;
}

Object* RYNWriter::GetOccurrenceInstance(Occurrence* occurrence) const
{
    if (!occurrence || occurrence->NumberOfInstanceURIs() == 0)
        return nullptr;
    // The last URI names the instance meant: with three of them, index 2 is resolved. The early
    // return keeps the subtraction from running on a count of zero.
    return occurrence->ResolveInstanceURI(occurrence->NumberOfInstanceURIs() - 1);
}

Object* RYNWriter::GetOccurrencePart(Occurrence* occurrence) const
{
    if (!occurrence)
        return nullptr;
    // The occurrence's own part reference comes first; the part of its instance is the fallback.
    if (Object* part = occurrence->ResolvePartURI())
        return part;
    Object* instance = GetOccurrenceInstance(occurrence);
    return instance && instance->IsSubClass(varnelClassStructureUsage)
               ? GetInstancePart(StructureUsage::Cast(instance))
               : nullptr;
}

// Writes locator only when the reference leads to a LocatorRef. In the other cases it keeps its
// old value, so the caller must initialise it.
void RYNWriter::GetGDEReferenceLocator(GDEReference* reference, LocatorRef*& locator, bool follow) const
{
    if (!reference)
        return;
    // A directly held entity takes precedence, and the follow step then does not apply; the target
    // URI is resolved only without one.
    Object* kept = reference->GetEntityRef();
    if (!kept)
    {
        if (!reference->HasTargetURI())
            return;
        kept = reference->ResolveTargetURI();
        if (follow && kept && kept->IsSubClass(varnelClassRepresentationEntity))
        {
            auto* entity = RepresentationEntity::Cast(kept);
            if (entity->NumberOfEntityURIs() > 0)
                for (std::size_t i = 0; i < entity->NumberOfEntityURIs(); ++i)
                    kept = entity->ResolveEntityURI(i);
        }
        if (!kept)
            return;
    }
    if (kept->IsSubClass(varnelClassLocatorRef))
        locator = LocatorRef::Cast(kept);
}

namespace
{
// The first descendant of the class or a subclass in document order (the first that GetElementsByClass
// lists), without walking the rest of the document.
Object* FirstDescendantOfClass(Object* root, int classId)
{
    // A stack of owners, each with the index of its next child, replaces recursion. For a root
    // with children A and B, where A holds C, the order is A, C, B. The root itself is not tested.
    std::vector<std::pair<Object*, std::size_t>> path{{root, 0}};
    while (!path.empty())
    {
        Object* owner = path.back().first;
        // The index is advanced before the child is pushed, so the owner resumes behind that child
        // once it is popped.
        const std::size_t next = path.back().second++;
        if (next >= owner->NumberOfElements())
        {
            path.pop_back();
            continue;
        }
        Object* child = owner->GetElement(next);
        if (child->IsSubClass(classId))
            return child;
        path.emplace_back(child, 0);
    }
    return nullptr;
}
} // namespace

Result RYNWriter::BuildModelViewIndex()
{
    Result result;
    if (!m_documentRoot || !m_documentRoot->Is(varnelClassDocument))
        return result.AddError(kModelViewError, String("Failed to find the document root."));
    Array<Object*> views;
    // Only the first product definition in the document supplies views.
    if (Object* definition = FirstDescendantOfClass(m_documentRoot, varnelClassProductDef))
        views = definition->GetElementsByClass(String("ProductView"));
    if (views.IsEmpty())
        return result.AddError(kModelViewError, String("Failed to find any ProductViews in the document."));
    for (Object* object : views)
    {
        // The list can include objects of a derived class; such an object is reported and skipped,
        // and the remaining views are still indexed.
        if (!object->Is(varnelClassProductView))
        {
            result.AddError(kModelViewError, String("Invalid ProductView."));
            continue;
        }
        auto* view = ProductView::Cast(object);
        if (!IsModelViewUsage(view->GetUsage()))
            continue;
        Object* context = nullptr;
        ResolveProductViewOccurrences(result, view, context);
        if (!context)
        {
            result.AddError(kModelViewError, String("Failed to establish ProductView context/PRV."));
            continue;
        }
        ObjectArray** entry = m_modelViewIndex->Find(context);
        // The list for a context is made when its first view arrives. The index owns it, and the
        // destructor deletes it.
        if (!entry)
            entry = &m_modelViewIndex->Add(context, new ObjectArray)->second;
        (*entry)->Append(view);
    }
    return result;
}

// Looks up the model views of a product revision view, building the index on first use. Without an
// entry, views keeps the value the caller gave it. The list returned still belongs to the index
// and must not be deleted.
Result RYNWriter::GetModelViews(ProductRevisionView* view, ObjectArray*& views)
{
    Result result;
    if (!m_modelViewIndex)
        return result;
    if (!m_modelViewIndexBuilt)
    {
        // Set before the build, so a failed attempt is not repeated and its errors are reported
        // once.
        m_modelViewIndexBuilt = true;
        result.Merge(BuildModelViewIndex());
    }
    if (ObjectArray** entry = m_modelViewIndex->Find(view))
        views = *entry;
    return result;
}

// Gives an object its PMI id and copies it to the toolkit entity if there is one. An id stored on
// the object by an earlier call is used again; otherwise the next one is drawn from a counter. A
// null object gives -1 and leaves both counters alone.
int RYNWriter::SetPMIEntityId(Object* object, RynkPMIEntity* entity, int& groupCounter, int& entityCounter)
{
    if (!object)
        return -1;
    int id = -1;
    if (!GetIdFromApplicationRef(object, id))
    {
        bool group = object->Is(varnelClassGDEInstanceGroup) || object->Is(varnelClassFolder);
        // Bound by reference, so the increment reaches the caller's counter. Groups and folders
        // are numbered apart from other objects, and an id can therefore occur once in each
        // series.
        int& counter = group ? groupCounter : entityCounter;
        id = counter++;
        if (object->IsSubClass(varnelClassAttribOwner))
        {
            ApplicationRef* reference = AttribOwner::Cast(object)->AddApplicationRef();
            reference->SetApplication(String(kApplication));
            // The label has the form ParseIdLabel reads, for example "id=7", which is how the next
            // call finds the number. Objects that cannot own attributes have nowhere to store it
            // and draw a new id each time.
            reference->SetLabel(String::Format("id=%d", id));
        }
        if (m_typeSet)
        {
            if (!entity)
                return id;
            m_typeSet->Remove(entity->typeID());
        }
    }
    if (entity)
        entity->setId(id);
    return id;
}

bool RYNWriter::GetIdFromApplicationRef(Object* object, int& id)
{
    id = -1;
    if (!object || !object->IsSubClass(varnelClassAttribOwner))
        return false;
    // Both the application name and the label must match, so references written by other
    // applications, and malformed labels, are passed over. The first valid one wins.
    for (ApplicationRef* reference : AttribOwner::Cast(object)->GetApplicationRefs())
        if (reference->GetApplication() == String(kApplication) && ParseIdLabel(reference->GetLabel(), id))
            return true;
    id = -1;
    return false;
}

// Returns the first value with this title in user data of this name. The search goes on through
// further blocks of the same name if one lacks the title. An empty string can mean an absent value
// or one that is empty.
String RYNWriter::GetUserValue(Object* object, const String& dataName, const String& valueTitle)
{
    if (!object || !object->IsSubClass(varnelClassAttribOwner))
        return String();
    for (Attribute* attribute : AttribOwner::Cast(object)->GetAttributes())
    {
        if (!attribute->IsSubClass(varnelClassUserData))
            continue;
        auto* data = UserData::Cast(attribute);
        if (data->GetName() != dataName)
            continue;
        for (UserValue* value : data->GetUserValues())
            if (value->GetTitle() == valueTitle)
                return value->GetValue();
    }
    return String();
}

void RYNWriter::SetRynFileNameUserData(Object* part, const String& fileName)
{
    if (!part || !part->IsSubClass(varnelClassAttribOwner))
        return;
    const String name(kFileNameData);
    auto* owner = AttribOwner::Cast(part);
    for (Attribute* attribute : owner->GetAttributes())
    {
        if (!attribute->IsSubClass(varnelClassUserData) || UserData::Cast(attribute)->GetName() != name)
            continue;
        // A second export of the same document updates the value it wrote the first time.
        auto* data = UserData::Cast(attribute);
        for (UserValue* value : data->GetUserValues())
            if (value->GetTitle() == name)
            {
                value->SetValue(fileName);
                return;
            }
        // The block exists but has no value with this title, so one is added to it rather than
        // creating a second block of the same name.
        UserValue* value = data->AddUserValue();
        value->SetTitle(name);
        value->SetValue(fileName);
        return;
    }
    auto* data = new UserData();
    if (!data)
        return;
    data->SetName(name);
    UserValue* value = data->AddUserValue();
    value->SetTitle(name);
    value->SetValue(fileName);
    // Attached last, when the name and value are already filled in.
    owner->AddAttribute(data);
}

} // namespace rynadapter
