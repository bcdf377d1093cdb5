// Assembly, part and instance nodes of structure objects.
#include "common/LocaleNumbers.h"
#include "common/PMIClassNames.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkReference.h"
#include "ryntk/RynkShape.h"
#include "writer/Appearance.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

// A null object is allowed and is reported as "null". Without an installed handler the warning is
// dropped, so callers must carry on with a result of their own, as IsAssembly does by answering
// false.
void WarnUnexpectedObject(const char* what, const Object* object)
{
    // The name is copied into a local string so that the pointer from c_str() stays valid for the
    // whole Warning call.
    const std::string name = object ? object->GetClassName().ToUTF8() : std::string("null");
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(RYNA_UNEXPECTED_OBJECT_TYPE, what, name.c_str());
}

// Text for messages: an object of class Part with id p7 gives "Part 'p7'", one with an empty id
// gives just "Part", and null gives "no object".
String ObjectLabel(const Object* object)
{
    if (!object)
        return String("no object");
    return object->GetId().IsEmpty() ? object->GetClassName()
                                     : object->GetClassName() + String(" '") + object->GetId() + String("'");
}

namespace
{
constexpr const char* kApplication = "RYNAdapter";

// Collects representations in the order first met. The same one can be reached as an owned child
// and again through a URI, and without the look-up its geometry would be converted twice.
void AppendOnce(Array<Representation*>& list, Object* object)
{
    // References may resolve to null or to another kind of object; the class is tested before the
    // cast, and whatever is no representation is left out silently.
    if (!object || !object->IsSubClass(varnelClassRepresentation))
        return;
    auto* representation = Representation::Cast(object);
    if (list.IndexOf(representation) < 0)
        list.Append(representation);
}

// The location is copied by attribute name. When the source has none, the target is left as it was
// instead of getting an empty value.
void CopyLocation(Object* from, Object* to)
{
    String text;
    if (from->GetAttributeValue(String("location"), text))
        to->SetAttributeValue(String("location"), text);
}

// True when the export shares geometry and the view carries the geometry-share value.
bool SharesGeometry(const RYNWriter& writer, Object* view)
{
    // The option must give exactly two names, the user data and the value in it. Any non-empty
    // text counts as a mark, so a value of "0" marks the view as well.
    const Array<String>& names = writer.GetGeometryShareNames();
    return writer.GetGeometryShareStack() && names.Count() == 2 &&
           !RYNWriter::GetUserValue(view, names[0], names[1]).IsEmpty();
}

// A new group of the kernel-body sharing manager; null while the toolkit has none.
RynkDOVSharingGroup* NewSharingGroup()
{
    RynkDOVSharingManager* manager = RynkDOVEntityFactory::getDOVSharingManager();
    return manager ? manager->createGroup() : nullptr;
}

// A part marked for sharing gets a group of its own; any other joins the group of the nearest marked
// assembly above it. An assembly node stands for the parts among its children.
void JoinSharingGroup(const RYNWriter& writer, Object* view, RynkHierarchy* node)
{
    // No stack means that the export does not share geometry, and the node then belongs to no
    // group.
    RynkEntityStack* stack = writer.GetGeometryShareStack();
    if (!stack)
        return;
    // A marked part's group is used here but never pushed, so it does not reach the parts
    // converted after it. An unmarked part takes the top of the stack, which may be null or
    // something other than a group; the type test below covers both and makes the later cast
    // valid.
    RynkEntity* target = SharesGeometry(writer, view) ? NewSharingGroup() : stack->top();
    if (!target || !target->isOfType(RynkTypeId::DOVSharingGroup))
        return;
    RynkEntityList* list = RynkEntityFactory::createEntityList(0);
    if (node->isOfType(RynkTypeId::Assembly))
    {
        // Only direct children are looked at, and child assemblies are passed over. The parts must
        // already hang below the node when this runs, since those added later are not in the list.
        int count = 0;
        node->numChildren(count);
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = nullptr;
            if (node->getChild(i, child) && child && child->isOfType(RynkTypeId::Part))
                list->add(child);
        }
    }
    else
        list->add(node);
    static_cast<RynkDOVSharingGroup*>(target)->add(list);
    // The list was created here, so its creation reference is given up once the group has taken
    // it.
    list->unref();
}
} // namespace

// A view counts as an assembly by its own flag or by having children: one instance reference is
// enough, even when the flag says otherwise. A null view is no assembly.
bool RYNWriter::IsViewAssembly(ProductRevisionView* view) const
{
    return view && (view->IsAssembly() || view->NumberOfInstanceRefs() > 0 || view->NumberOfPartRefs() > 0);
}

// An instance has no say of its own; the view it places decides. When its part is not a view, the
// answer is false.
bool RYNWriter::IsInstanceAssembly(Instance* instance) const
{
    return IsViewAssembly(AsView(GetInstancePart(instance)));
}

bool RYNWriter::IsOccurrenceAssembly(Occurrence* occurrence) const
{
    // Child occurrences make an assembly whatever the placed part says. Without any, the part
    // still decides, so an occurrence of an assembly view is an assembly even when it lists no
    // children.
    if (occurrence->NumberOfOccurrences() > 0)
        return true;
    return IsViewAssembly(AsView(GetOccurrencePart(occurrence)));
}

// ConvertAssembly and ConvertPart both ask this, with opposite conditions, so that a non-null
// object is taken by just one of them. A change to the answer moves objects from one path to the
// other.
bool RYNWriter::IsAssembly(Object* object) const
{
    if (!object)
        return false;
    if (object->Is(varnelClassPart))
        return IsViewAssembly(ProductRevisionView::Cast(object));
    if (IsInstanceOrProductInstance(object))
        return IsInstanceAssembly(Instance::Cast(object));
    if (object->Is(varnelClassOccurrence))
        return IsOccurrenceAssembly(Occurrence::Cast(object));
    WarnUnexpectedObject("Object for IsAssembly", object);
    return false;
}

// Takes a reference for the writer on top of the caller's. The writer's maps keep plain node
// pointers, and callers such as ConvertAssemblyChildren drop their own reference after adding the
// node to its parent. Each entry in the list stands for one reference.
void RYNWriter::Hold(RynkHierarchy* node)
{
    if (!node)
        return;
    node->ref();
    m_heldNodes.Append(node);
}

// An object that is no assembly gives a successful result and a null node, so callers must test
// the node as well as the result.
Result RYNWriter::ConvertAssembly(Object* object, RynkHierarchy*& node)
{
    node = nullptr;
    if (!IsAssembly(object))
        return Result();
    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    // Run only for its result: a placement that cannot be resolved fails here, before a node is
    // made. ConvertRepsToAssembly works out the view, instance and occurrence again for itself.
    Result result = GetPartInstanceOccurrence(object, view, instance, occurrence);
    if (!result.Ok())
        return result;
    return ConvertRepsToAssembly(object, node);
}

// Units, property groups and application references of the view, onto its node.
void RYNWriter::ApplyViewSettings(ProductRevisionView* view, RynkHierarchy* node, Result& result)
{
    // Property groups are converted only onto a node that can carry units; on any other kind they
    // are passed over, while the application references below still apply.
    auto* unitNode =
        node->isOfSubType(RynkUnitHierarchy::classTypeID) ? static_cast<RynkUnitHierarchy*>(node) : nullptr;
    if (unitNode && (view->HasPropertyGroup() || view->HasDeterminedPropertyGroup()))
        result.Merge(ConvertPropertyGroups(view, unitNode));
    // References under the writer's own application name are skipped. Where several others are
    // present, each non-empty name or label is set over the one before, and empty ones leave the
    // earlier value standing.
    for (ApplicationRef* reference : view->GetApplicationRefs())
    {
        if (reference->GetApplication() == String(kApplication))
            continue;
        if (!reference->GetApplication().IsEmpty())
            node->setApplicationName(ToolkitText(reference->GetApplication()));
        if (!reference->GetLabel().IsEmpty())
            node->setApplicationLabel(ToolkitText(reference->GetLabel()));
    }
}

// The node must be a RynkUnitHierarchy, since the cast is not checked. A non-zero units option
// wins over the document. Otherwise a view without a property group is given metres, and one with
// a group is left to ApplyViewSettings, which both callers run next.
void RYNWriter::SetViewUnits(ProductRevisionView* view, RynkHierarchy* node)
{
    auto* unitNode = static_cast<RynkUnitHierarchy*>(node);
    if (m_unitsOption != 0)
    {
        unitNode->setUnits(static_cast<int>(m_unitsOption));
        m_currentUnits = m_unitsOption;
        // The old entry goes first, so that a view reached a second time has one entry with the
        // current value.
        m_viewUnits.Remove(view);
        m_viewUnits.Add(view, static_cast<int>(m_unitsOption));
    }
    else if (!view->HasPropertyGroup())
        unitNode->setUnits(RynkUnitsMeters);
}

// This function owns the array it gets back and one reference on each property. Both are released
// even when the conversion failed; in that case no property is added, so the node never carries
// half of its user data.
Result RYNWriter::AddUserDataProperties(Object* object, RynkHierarchy* node)
{
    Array<RynkProperty*>* properties = nullptr;
    Result result = ConvertUserDataProperties(object, properties, node);
    if (properties)
    {
        if (result.Ok())
            for (RynkProperty* property : *properties)
                node->addProperty(property);
        // This comes after addProperty, so that the node's own references keep the properties
        // alive.
        for (RynkProperty* property : *properties)
            property->unref();
        delete properties;
    }
    return result;
}

// Colours win over a material: the material is looked up only when there are no colours, and only
// then is the specification filled in. Callers choose the level by passing null for what must not
// count, as ConvertAssemblyChildren does to get a placement's own appearance.
NodeAppearance NodeAppearance::Of(Occurrence* occurrence, Instance* instance, ProductRevisionView* view)
{
    NodeAppearance appearance;
    appearance.colours = GetEffectiveColours(occurrence, instance, view);
    if (appearance.colours.IsEmpty())
        appearance.material = GetEffectiveMaterial(occurrence, instance, view, appearance.specification);
    return appearance;
}

Result RYNWriter::ApplyAppearance(const NodeAppearance& appearance, RynkHierarchy* node)
{
    Result result;
    if (appearance.colours.IsEmpty())
    {
        if (!appearance.material)
            return result;
        // Materials stay the writer's (its cache holds them); the node takes a reference of its own.
        RynkMaterial* made = nullptr;
        result.Merge(ConvertMaterial(appearance.material, made, appearance.specification));
        if (made)
            node->addAttrib(made);
        return result;
    }
    // The first colour that fails ends the loop. Colours added before it stay on the node, and so
    // does a material that the failing conversion still handed out.
    for (Colour* colour : appearance.colours)
    {
        RynkMaterial* made = nullptr;
        result.Merge(ConvertColour(colour, made, nullptr));
        if (made)
            node->addAttrib(made);
        if (!result.Ok())
            return result;
    }
    return result;
}

// The caller chooses the property's first number and its inheritance setting: ConvertSubNodeParts
// passes 1 and 3, GetContentPartNode 0 and either 2 or 3. If the toolkit gives no property, the
// node simply goes without it.
void RYNWriter::AddSubNodeProperty(RynkHierarchy* node, int first, int setting)
{
    if (RynkProperty* property =
            RynkEntityFactory::createProperty(RynkString("SUBNODE"), RynkString("1"), first, 1))
    {
        property->setInheritance(setting);
        node->addProperty(property);
        property->unref();
    }
}

// Builds the node first and its children after, because the children need the units and sharing
// group set here. On success the caller owns one reference on the node, besides the one kept by
// Hold. A null node with a good result means that there was nothing to convert.
Result RYNWriter::ConvertRepsToAssembly(Object* object, RynkHierarchy*& node)
{
    node = nullptr;
    Result result;
    if (!object || !IsAssembly(object))
        return result;
    String name = GetNodeName(object);
    const int version = GetVersionNumber(object);
    const int number = GetInstanceNumber(object, name);

    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    if (object->Is(varnelClassPart))
        view = ProductRevisionView::Cast(object);
    else if (IsInstanceOrProductInstance(object))
    {
        instance = Instance::Cast(object);
        view = AsView(GetInstancePart(instance));
        if (!view)
            return result;
        if (name.IsEmpty())
            name = GetNodeName(view);
    }
    else
    {
        // IsAssembly is true only for parts, instances and occurrences, so what remains here is an
        // occurrence. Its name is sought on itself, then on its instance, then on its view.
        occurrence = Occurrence::Cast(object);
        instance = AsInstance(GetOccurrenceInstance(occurrence));
        view = AsView(GetOccurrencePart(occurrence));
        if (!view)
            return result;
        if (name.IsEmpty())
            name = GetNodeName(instance);
        if (name.IsEmpty())
            name = GetNodeName(view);
    }
    // A node made for a placement carries its view's appearance (a reader gives it to the view); the
    // placement's own goes along a path from its parent.
    const NodeAppearance appearance = NodeAppearance::Of(occurrence, nullptr, view);

    const RynkString toolkitName = ToolkitText(name);
    RynkAssembly* assembly = nullptr;
    // The wanted number is used only when it is still free under this name. If name Bolt already
    // has number 2, a second request for 2 goes to the call below with -1, and so does one that
    // the toolkit turned down.
    if (number >= 0 && !IsInstanceNumberUsed(name, number))
        assembly = RynkEntityFactory::createAssembly(toolkitName, version, number);
    if (!assembly)
        assembly = RynkEntityFactory::createAssembly(toolkitName, version, -1);
    if (!assembly)
        return result;
    Hold(assembly);
    RegisterViewNode(view, assembly);
    int id = -1;
    if (assembly->getId(id) && id >= 0)
        AddNodeName(name, id, assembly);
    // The number noted is the one read back from the node, which can differ from the one asked
    // for. It is -1 when the node gives no id.
    m_lastInstanceNumber = id;
    NoteInstanceNumber(name, m_lastInstanceNumber);
    // Units come before the view's settings, so that the metres given by default cannot overwrite
    // what the property groups set. Both come before the children, which take this assembly's
    // units as their parent's.
    SetViewUnits(view, assembly);
    ApplyViewSettings(view, assembly, result);
    result.Merge(AddUserDataProperties(object, assembly));
    // The caller gets no node here, so its reference is dropped. The node was already registered
    // under its view and name, and the reference taken by Hold keeps those pointers valid.
    if (!result.Ok())
    {
        assembly->unref();
        return result;
    }
    if (NodeGetsOwnFile(assembly))
        AddFileHeaderProperties(assembly, MakeNodeFileName(assembly, view));
    // The parts below an assembly marked for sharing share their kernel bodies.
    RynkDOVSharingGroup* group = SharesGeometry(*this, view) ? NewSharingGroup() : nullptr;
    // Pushed only when there is a group, and popped under the same condition. Nothing may return
    // between the two, or later siblings would join this group; errors of the children are
    // therefore merged and not returned at once.
    if (group)
        m_geometryShareStack->push(group);

    // Children overwrite the unit fields. With 5 as current and 3 as parent units here, the
    // children start from 5 and 5, and afterwards 5 and 3 are put back, whatever they left behind.
    const std::uint32_t savedCurrent = m_currentUnits, savedParent = m_parentUnits;
    m_parentUnits = m_currentUnits;
    result.Merge(ConvertSubNodeParts(view, assembly));
    result.Merge(ConvertAssemblyChildren(object, view, occurrence, assembly));
    m_currentUnits = savedCurrent;
    m_parentUnits = savedParent;
    if (group)
        m_geometryShareStack->pop();
    if (result.Ok())
        result.Merge(ApplyAppearance(appearance, assembly));
    // Set even when a child failed, so the caller must take over or release the node whatever the
    // result says.
    node = assembly;
    return result;
}

// One part per own representation of an assembly view, made from a sub-view that carries only it.
Result RYNWriter::ConvertSubNodeParts(ProductRevisionView* view, RynkHierarchy* assembly)
{
    Result result;
    // Looks for the first display preferences that name a unit. The search ends there even if the
    // reference does not resolve to a unit; the parts then get preferences without one.
    String unitURI;
    Unit* unit = nullptr;
    if (PropertyGroup* group = view->GetPropertyGroup())
        for (Property* property : group->GetProperties())
            if (property->Is(varnelClassDisplayPreferences))
            {
                auto* preferences = DisplayPreferences::Cast(property);
                preferences->GetUnitURI(unitURI);
                if (!unitURI.IsEmpty())
                {
                    Object* target = preferences->ResolveUnitURI();
                    unit = target && target->Is(varnelClassUnit) ? Unit::Cast(target) : nullptr;
                    break;
                }
            }
    ConfigOption* numbering =
        m_optionList ? m_optionList->Find(String("adapters/RYN/export/InstanceNumber")) : nullptr;
    // The option gives the name of the user data and the title of the value to carry over. When it
    // is missing the array is empty, and the copying below is skipped.
    const Array<String> numberNames = numbering ? numbering->GetStringArrayValue() : Array<String>();
    const Array<Representation*> representations = view->GetRepresentations();
    for (std::size_t i = 0; i < representations.Count(); ++i)
    {
        Representation* source = representations[i];
        // Not added to the document: the writer frees it at its end.
        auto* subView = new ProductRevisionView();
        if (!subView)
            continue;
        m_subViews.Append(subView);
        // The sub-view must have a property group whenever the view has one, even without a unit:
        // SetViewUnits gives metres to a view that has none, which would override the document's
        // units on this part.
        if (view->HasPropertyGroup())
        {
            auto* preferences = new DisplayPreferences();
            if (preferences)
            {
                subView->AddPropertyGroup()->AddProperty(preferences);
                if (unit)
                    preferences->SetUnitURI(unit);
            }
        }
        // ConvertPart returns no node for what IsAssembly accepts, so the sub-view is typed as a
        // solid part and gets no instance or part references.
        subView->SetType(ePartTypeSolid);
        Representation* copy = subView->AddRepresentation();
        copy->SetFormat(source->GetFormat());
        copy->SetName(source->GetName());
        CopyLocation(source, copy);
        // Handles are copied as they are, so the copy leads to the same geometry as its source;
        // the bodies themselves are not duplicated.
        for (const varnel_api::Handle& handle : source->GetHandles())
            copy->AddHandle(handle);
        for (CompoundRep* compound : source->GetCompoundReps())
        {
            CompoundRep* compoundCopy = copy->AddCompoundRep();
            compoundCopy->SetFormat(compound->GetFormat());
            CopyLocation(compound, compoundCopy);
            for (const varnel_api::Handle& handle : compound->GetHandles())
                compoundCopy->AddHandle(handle);
        }
        // For a view named Frame, an unnamed representation at index 2 becomes "Frame_SUBNODE2",
        // and one named Body becomes "Frame_Body". The index counts named representations too, so
        // the numbers may have gaps.
        subView->SetName(source->GetName().IsEmpty()
                             ? view->GetName() + String::Format("_SUBNODE%d", static_cast<int>(i))
                             : view->GetName() + String("_") + source->GetName());
        if (numberNames.Count() == 2)
            for (Attribute* attribute : view->GetAttributes())
            {
                if (!attribute->IsSubClass(varnelClassUserData) ||
                    UserData::Cast(attribute)->GetName() != numberNames[0])
                    continue;
                for (UserValue* value : UserData::Cast(attribute)->GetUserValues())
                {
                    if (value->GetTitle() != numberNames[1])
                        continue;
                    // Each matching value goes into a user data object of its own on the sub-view,
                    // so that the part carries the number given on the assembly view. Other user
                    // data is not copied.
                    auto* data = new UserData();
                    if (!data)
                        continue;
                    data->SetName(numberNames[0]);
                    UserValue* copied = data->AddUserValue();
                    copied->SetTitle(numberNames[1]);
                    copied->SetValue(value->GetValue());
                    subView->AddAttribute(data);
                }
            }
        RynkHierarchy* part = nullptr;
        // An error is merged and the loop goes on, so one bad representation does not keep the
        // others from getting their parts.
        result.Merge(ConvertPart(subView, part));
        if (part)
        {
            AddSubNodeProperty(part, 1, 3);
            assembly->addChild(part);
            // The assembly holds the part from here on; only the reference handed out by
            // ConvertPart is given up.
            part->unref();
        }
    }
    return result;
}

Result RYNWriter::ConvertAssemblyChildren(Object* object, ProductRevisionView* view, Occurrence* occurrence,
                                          RynkHierarchy* assembly)
{
    Result result;
    // A reference that names nothing, or no structure object, is refused by the walk: leaving its placement
    // out of the file would lose it unsaid.
    auto convert = [&](Object* child)
    {
        RynkHierarchy* made = nullptr;
        // The child is added below even when its conversion failed, and the lambda then answers
        // false. The result is shared by all children, so the first failure ends the walk at this
        // level.
        MergeInto(result, ConvertStructure(child, made));
        if (made)
        {
            assembly->addChild(made);
            // The first placement of a part is the part's own node: its own colours apply along the path
            // to it.
            Instance* placement = !made->isOfType(RynkTypeId::Instance) && IsInstanceOrProductInstance(child)
                                      ? Instance::Cast(child)
                                      : nullptr;
            // Only a child that is not an instance node is handled here: MakeInstanceNode has
            // already put a placement's own appearance on the instance node it makes.
            if (placement && HasOwnAppearance(placement))
            {
                RynkReference path;
                // The path has a single link, from this assembly to the child, so the colours hold
                // for this placement and not for other uses of the same node.
                path.addLink(RynkReferenceLink(made));
                const NodeAppearance own = NodeAppearance::Of(nullptr, placement, nullptr);
                Array<Material*> materials;
                if (own.material)
                    materials.Append(own.material);
                AddPathMaterials(own, materials, own.specification, path, assembly);
            }
            made->unref();
        }
        return result.Ok();
    };
    // With an occurrence, its child occurrences alone make up the children; the references of the
    // view are followed only when there is none.
    if (occurrence)
    {
        for (Occurrence* child : occurrence->GetOccurrences())
        {
            // The parent is recorded before the child is converted, so that it can be found during
            // that conversion. Removing first leaves one entry, with the latest parent.
            m_parentOccurrences.Remove(child);
            m_parentOccurrences.Add(child, occurrence);
            if (!convert(child))
                return result;
        }
        return result;
    }
    for (std::size_t i = 0; i < view->NumberOfInstanceRefs(); ++i)
    {
        Object* child = view->ResolveInstanceRef(i);
        // The parent stored is the object being converted, which may be an instance and not the
        // view itself. An instance reached again under another parent takes that one, since the
        // map's last value wins.
        if (Instance* instance = AsInstance(child))
            m_parentViews.Set(instance, object);
        if (!convert(child))
            return result;
    }
    // Part references follow the instance references, and this fixes the order of the children in
    // the node.
    for (std::size_t i = 0; i < view->NumberOfPartRefs(); ++i)
        if (!convert(view->ResolvePartRef(i)))
            return result;
    return result;
}

// Tries the occurrence, then its instance, then the view, and keeps the first node made. An
// assembly gives a null node with a good result, as ConvertAssembly does for a part.
Result RYNWriter::ConvertPart(Object* object, RynkHierarchy*& node)
{
    node = nullptr;
    Result result;
    if (!object || IsAssembly(object))
        return result;
    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    result = GetPartInstanceOccurrence(object, view, instance, occurrence);
    if (!result.Ok())
        return result;
    // A node made for a placement carries its view's appearance (a reader gives it to the view); the
    // placement's own goes along a path from its parent.
    const NodeAppearance appearance = NodeAppearance::Of(occurrence, nullptr, view);
    String name;
    // In this naming mode the name is settled here, from the placement down to the view. In the
    // others it stays empty, and ConvertRepsToPart takes it from the object it is given.
    if (m_optionWords.nodeNaming == 10)
    {
        name = GetNodeName(occurrence);
        if (name.IsEmpty())
            name = GetNodeName(instance);
        if (name.IsEmpty())
            name = GetNodeName(view);
    }
    // Shared by the attempts below. The first one replaces -1 with a number, and later ones keep
    // it: if the occurrence settles on 0 but gives no node, the view's attempt asks for 0 too.
    int number = -1;
    if (occurrence)
        result.Merge(ConvertRepsToPart(occurrence, node, name, number));
    if (!node && instance && result.Ok())
        result.Merge(ConvertRepsToPart(instance, node, name, number));
    if (!node && view && result.Ok())
        result.Merge(ConvertRepsToPart(view, node, name, number));
    if (!result.Ok() || !node)
        return result;
    Hold(node);
    result.Merge(ApplyAppearance(appearance, node));
    if (result.Ok())
        result.Merge(AddUserDataProperties(object, node));
    // The marks that give a part a file of its own come with its user data, after the node was made.
    RynkString fileName;
    if (result.Ok() && !node->getFileName(fileName) && NodeGetsOwnFile(node))
        AddFileHeaderProperties(node, MakeNodeFileName(node, object));
    // Comes last because an assembly node joins through its child parts, which have to be there by
    // now.
    if (result.Ok())
        JoinSharingGroup(*this, view, node);
    return result;
}

// Gathers the object's representations, then finds or makes the node and converts the geometry
// into it. A placement without representations of its own gives no node and no error, which sends
// ConvertPart on to the next level. The number is both input and output, with -1 for not yet
// chosen.
Result RYNWriter::ConvertRepsToPart(Object* object, RynkHierarchy*& node, String name, int& instanceNumber)
{
    node = nullptr;
    Result result;
    if (!object)
        return result;
    std::uint32_t version = static_cast<std::uint32_t>(GetVersionNumber(object));
    if (name.IsEmpty())
        name = GetNodeName(object);
    if (instanceNumber == -1)
    {
        instanceNumber = GetInstanceNumber(object, name);
        // An object without a number asks for 0. If 0 is taken under this name, CreatePartNode
        // lets the toolkit choose.
        if (instanceNumber == -1)
            instanceNumber = 0;
    }

    Array<Representation*> representations;
    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    auto addURIs = [&](StructureUsage* usage)
    {
        for (std::size_t i = 0; i < usage->NumberOfRepresentationURIs(); ++i)
        {
            // An unresolved reference of a placement ends the conversion with an error that names
            // it. Those of a view, gathered further down, are only left out, because AppendOnce
            // ignores null.
            if (!usage->ResolveRepresentationURI(i))
            {
                String text;
                usage->GetRepresentationURI(i, text);
                result.AddError(
                    1, 3, String("The representation reference '") + text + String("' does not resolve"));
                return false;
            }
            AppendOnce(representations, usage->ResolveRepresentationURI(i));
        }
        return true;
    };
    // A document's or definition's own representations: those of its parts come with the parts.
    if (object->Is(varnelClassDocument) || object->Is(varnelClassProductDef))
    {
        const Array<Representation*> all = object->Is(varnelClassDocument)
                                               ? Document::Cast(object)->GetRepresentations()
                                               : ProductDef::Cast(object)->GetRepresentations();
        for (Representation* r : all)
            if (r->GetOwner() == object)
                AppendOnce(representations, r);
    }
    else if (object->Is(varnelClassPart))
    {
        view = ProductRevisionView::Cast(object);
        for (Representation* r : view->GetRepresentations())
            AppendOnce(representations, r);
        for (std::size_t i = 0; i < view->NumberOfRepresentationURIs(); ++i)
            AppendOnce(representations, view->ResolveRepresentationURI(i));
    }
    else if (IsInstanceOrProductInstance(object))
    {
        instance = Instance::Cast(object);
        view = AsView(GetInstancePart(instance));
        // A placement whose part is no view gives no node, and no error is raised here.
        if (!view)
            return result;
        if (!addURIs(instance))
            return result;
    }
    else if (object->Is(varnelClassOccurrence))
    {
        occurrence = Occurrence::Cast(object);
        view = AsView(GetOccurrencePart(occurrence));
        if (!view)
            return result;
        for (Representation* r : occurrence->GetRepresentations())
            AppendOnce(representations, r);
        if (!addURIs(occurrence))
            return result;
    }
    else
        WarnUnexpectedObject("Object for Convert Reps to Part", object);
    // The node stands for the placed part, so its version is the view's and replaces the
    // placement's read at the top.
    if (instance || occurrence)
        version = static_cast<std::uint32_t>(GetVersionNumber(view));

    const bool leafView = view && !IsViewAssembly(view);
    // A leaf view gets a node without representations; its instances and occurrences only when they
    // carry representations of their own.
    if (representations.IsEmpty() && !(leafView && object == view))
        return result;
    // Reached when the object has no name. An instance borrows its view's name; an occurrence
    // tries its instance first and then its view.
    if (name.IsEmpty())
    {
        if (instance)
            name = GetNodeName(view);
        else if (occurrence)
        {
            name = GetNodeName(AsInstance(GetOccurrenceInstance(occurrence)));
            if (name.IsEmpty())
                name = GetNodeName(view);
        }
    }
    NodeRequest request;
    request.name = name;
    request.version = version;
    request.instanceNumber = instanceNumber;
    String existingFile;

    ConfigOption* target =
        m_optionList ? m_optionList->Find(String("adapters/RYN/RynTk/exporter/TargetType")) : nullptr;
    // The searches' errors do not stop the part: they are kept as warnings.
    const auto keepAsWarnings = [&result](const Result& search)
    {
        for (const varnel_api::Error& error : search.Errors())
            result.AddError(error.code, 1, error.text);
    };
    // In this mode the node only refers to a file: no geometry is converted, and a plain part is
    // forced whatever the part authoring mode says. If no earlier file is found, the file name is
    // settled further down like that of other nodes.
    if (target && target->GetEnumValue() == 1)
    {
        keepAsWarnings(FindReusedRYNFile(representations, existingFile));
        node = CreatePartNode(request, view, true, result);
        if (node && !existingFile.IsEmpty())
            AddFileHeaderProperties(node, existingFile);
    }
    else
    {
        keepAsWarnings(FindExistingPartNode(representations, node));
        // A node found for the same representations is used again. It was made for another view
        // perhaps, so it is registered for this one and its name here; CreatePartNode does the
        // same for a new node.
        if (node)
        {
            RegisterViewNode(view, node);
            if (view)
                m_nodesByName->Add(view->GetName(), node);
        }
        else
            node = CreatePartNode(request, view, false, result);
        if (node)
        {
            // The node stays whatever its geometry gave; a failed conversion is recorded, and the
            // export goes on.
            Result shapes = ConvertPartShapes(node, representations, request);
            // Severity 1 stays a warning and everything else becomes 2, so a conversion error of
            // severity 3 is recorded as 2.
            for (const varnel_api::Error& error : shapes.Errors())
                result.AddError(error.code, error.severity == 1 ? 1 : 2, error.text);
        }
    }
    if (!node)
        return result;
    RynkAttrib* attributes = nullptr;
    // Asking for the first attribute is just a test that the node has any. For a metadata key
    // Author, the attribute removed is the one named "Author::"; empty keys are skipped, as they
    // would ask for "::" alone.
    if (node->getAttrib(0, attributes))
        for (const String& key : m_metadataKeys)
            if (!key.IsEmpty())
                node->removeAttribByName(ToolkitText(key + String("::")));
    // A node that refers to an existing file has its header properties already, and a second name
    // must not be set over it.
    if (existingFile.IsEmpty() && NodeGetsOwnFile(node))
        AddFileHeaderProperties(node, MakeNodeFileName(node, object));
    int id = -1;
    node->getId(id);
    m_lastInstanceNumber = id;
    NoteInstanceNumber(name, m_lastInstanceNumber);
    return result;
}

// With a part authoring mode set, the node for a part is an assembly, and GetContentPartNode later
// hangs the real parts below it. Those pass forcePart, since otherwise they would become
// assemblies too. The result is null when the toolkit makes no node even with a number of its own
// choice.
RynkHierarchy* RYNWriter::CreatePartNode(const NodeRequest& request, ProductRevisionView* view,
                                         bool forcePart, Result& result)
{
    const bool assembly = m_partAuthoringMode != 0 && !forcePart;
    const RynkString name = ToolkitText(request.name);
    const int version = static_cast<int>(request.version);
    auto create = [&](int number) -> RynkHierarchy*
    {
        if (assembly)
            return RynkEntityFactory::createAssembly(name, version, number);
        return RynkEntityFactory::createPart(name, version, number);
    };
    RynkHierarchy* node = nullptr;
    if (request.instanceNumber >= 0 && !IsInstanceNumberUsed(request.name, request.instanceNumber))
        node = create(request.instanceNumber);
    if (!node)
        node = create(-1);
    if (!node)
        return nullptr;
    // Content parts come without a view: they are not registered under one, and their units are
    // set by GetContentPartNode.
    if (view)
    {
        RegisterViewNode(view, node);
        SetViewUnits(view, node);
        Result settings;
        ApplyViewSettings(view, node, settings);
        // The part is made whatever its settings say; their warnings are kept.
        for (const varnel_api::Error& error : settings.Errors())
            if (error.severity == 1)
                result.AddError(error.code, 1, error.text);
    }
    int id = -1;
    if (node->getId(id) && id >= 0)
        AddNodeName(request.name, id, node);

    // The labels are the same for each node, so the options are read once and kept. The flag, not
    // an empty list, tells that this was done, because there may be no labels at all.
    if (!m_levelLabelsRead)
    {
        m_levelLabelsRead = true;
        ConfigOption* levels =
            m_optionList ? m_optionList->Find(String("adapters/RYN/RynTk/exporter/NumLODs")) : nullptr;
        // Zero without an option list, so the loop below never uses a null list. Each text is
        // stored with its level: if label 1 of 3 is missing, levels 0 and 2 keep their own
        // numbers.
        const int count = levels ? levels->GetIntValue() : 0;
        // No more levels than the toolkit keeps, as the set-ups read them.
        for (int i = 0; i < count && i < RynkCADExporter::maxLevelsOfDetail; ++i)
            if (ConfigOption* label =
                    m_optionList->Find(String::Format("adapters/RYN/RynTk/exporter/LOD/%d/Label", i)))
                m_levelLabels.emplace_back(i, TrimWhiteSpace(label->GetStringValue()));
    }
    for (const auto& [i, text] : m_levelLabels)
    {
        if (RynkProperty* property = RynkEntityFactory::createProperty(
                RynkString(String::Format("LODLabel%d", i).Str()), ToolkitText(text), 0, 0))
        {
            property->setInheritance(0);
            node->addProperty(property);
            property->unref();
        }
    }
    return node;
}

// A part node is its own content. For an assembly node, each call adds a new child part, so it is
// to be called once per representation. The part returned is borrowed: the parent holds it, and
// the caller must not release it.
RynkPart* RYNWriter::GetContentPartNode(RynkHierarchy* node, const NodeRequest& request,
                                        Representation* representation)
{
    if (!node)
        return nullptr;
    if (node->isOfType(RynkTypeId::Part))
        return static_cast<RynkPart*>(node);
    if (!node->isOfType(RynkTypeId::Assembly) || !representation)
        return nullptr;
    int children = 0;
    // Counted before the new part is added, so it is the new part's index. With two children
    // present, the third asks for instance number 2 and its representation is labelled "id=2".
    node->numChildren(children);
    String name = representation->GetName();
    if (name.IsEmpty())
    {
        name = request.name + String("_") + representation->GetId();
        // The made-up name, such as Bracket_r5 for request Bracket and id r5, is written back to
        // the document's representation, so that both carry the same one.
        representation->SetName(name);
    }
    NodeRequest sub;
    sub.name = name;
    sub.version = request.version;
    sub.instanceNumber = children;
    Result ignored;
    RynkHierarchy* made = CreatePartNode(sub, nullptr, true, ignored);
    if (!made)
        return nullptr;
    auto* part = static_cast<RynkPart*>(made);
    // CreatePartNode sets units only from a view, and none was passed, so the part takes those of
    // the assembly being written.
    part->setUnits(static_cast<int>(m_currentUnits));
    ConfigOption* format =
        m_optionList ? m_optionList->Find(String("adapters/RYN/RynTk/exporter/FileFormat")) : nullptr;
    const int value = format ? format->GetEnumValue() : -1;
    // FileFormat values 4 and 6 give an inheritance of 3. All others give 2, and so does a missing
    // option, which is read as -1.
    AddSubNodeProperty(part, 0, value == 4 || value == 6 ? 3 : 2);
    node->addChild(part);
    part->unref();
    ApplicationRef* reference = representation->AddApplicationRef();
    reference->SetApplication(String(kApplication));
    reference->SetLabel(String::Format("id=%d", children));
    return part;
}

// Places a node that exists already; without it or its view there is nothing to do. The caller
// gets the only reference taken here, as instance nodes are not passed to Hold.
Result RYNWriter::MakeInstanceNode(Object* object, RynkHierarchy* shared, ProductRevisionView* view,
                                   Instance* instance, Occurrence* occurrence, RynkHierarchy*& node)
{
    node = nullptr;
    Result result;
    if (!shared || !view)
        return result;
    String ownName;
    if (m_optionWords.nodeNaming == 10 && occurrence)
        ownName = GetNodeName(occurrence);
    if (m_optionWords.nodeNaming == 10 && ownName.IsEmpty() && instance)
        ownName = GetNodeName(instance);
    // An instance that carries a name of its own keeps it, whatever names the nodes.
    if (ownName.IsEmpty() && instance && instance->HasName())
        ownName = instance->GetName();
    // The placed node carries its view's appearance; an instance node only what is its own, which a
    // reader gives to the placement. Most placements have neither.
    NodeAppearance appearance;
    if (occurrence || !instance || instance->HasPropertyGroup() || instance->HasPropertyURIs() ||
        instance->HasMaterialRef())
        appearance = NodeAppearance::Of(occurrence, instance, nullptr);

    RynkString sharedName;
    shared->getName(sharedName);
    const String name(sharedName.units());
    const int number = GetInstanceNumber(object, name);
    NumberRecord* record = nullptr;
    // The number record is cached per shared node, which saves a search by name for each
    // placement. The node can have been renamed since, so the cached record is used only while its
    // name still matches; otherwise it is replaced.
    NumberRecord** known = m_placedNumbers.Find(shared);
    if (known && *(*known)->name == name.Str())
        record = *known;
    else if ((record = NumberRecordFor(name)))
    {
        if (known)
            *known = record;
        else
            m_placedNumbers.Add(shared, record);
    }
    RynkInstance* made = nullptr;
    // If two placements ask for 5, the first gets it and it is inserted in the record below. The
    // second finds it there and is created with -1.
    if (number >= 0 && !(record && record->Contains(number)))
        made = RynkEntityFactory::createInstance(shared, number);
    if (!made)
        made = RynkEntityFactory::createInstance(shared, -1);
    if (!made)
        return result;
    int id = -1;
    made->getId(id);
    m_lastInstanceNumber = id;
    // The instance is given a name only when it differs from the shared node's name.
    if (!ownName.IsEmpty() && ownName != name)
        made->setName(ToolkitText(ownName));
    if (record)
        record->Insert(m_lastInstanceNumber);
    node = made;
    if (!appearance.colours.IsEmpty() || appearance.material)
        MergeInto(result, ApplyAppearance(appearance, made));
    // An instance placed alone has user data only from its own attributes and its part's.
    const bool mayHaveUserData =
        occurrence || !instance || instance->NumberOfAttributes() > 0 || view->NumberOfAttributes() > 0;
    if (result.Ok() && mayHaveUserData)
        result.Merge(AddUserDataProperties(object, made));
    return result;
}

// Works in two ways by format: kernel bodies are gathered through locations, other formats from
// the handles carried in memory. The list is cleared first, so a failure never leaves handles from
// an earlier call.
Result RYNWriter::GetRepresentationHandles(Representation* representation, const eRepresentationFormatType& format,
                                           Array<varnel_api::Handle>& handles)
{
    handles.Clear();
    if (!representation)
        return Result();
    if (format == eRepresentationFormatTypeDOV)
    {
        // Kernel bodies: the elements' own locations, and once more through their external references
        // when those give none. A reference that fails leaves the others to be gathered.
        Result result;
        // The first pass leaves external references alone, and the second follows them. If the
        // first finds even one handle, the second does not run, so a body is not gathered twice.
        for (bool resolve : {false, true})
        {
            result.Merge(GetRepresentationLocationHandles(representation, format, handles, resolve));
            for (CompoundRep* compound : representation->GetCompoundReps())
                result.Merge(GetCompoundRepLocationHandles(compound, format, handles, resolve));
            if (!handles.IsEmpty())
                break;
        }
        return result;
    }
    // A RYN element's "location" is its handle list. Handles of other kinds (kernel tags) are no toolkit
    // entities and are left out.
    auto take = [&handles](const Array<varnel_api::Handle>& carried)
    {
        // GetRepresentationEntities casts these pointers to toolkit entities, so the type test is
        // what makes that cast valid for these formats.
        for (const varnel_api::Handle& handle : carried)
            if (!handle.IsNull() &&
                (handle.GetType() == String("RYN") || handle.GetType().BeginsWith(String("Rynk"))))
                handles.Append(handle);
    };
    take(representation->GetHandles());
    for (CompoundRep* compound : representation->GetCompoundReps())
        take(compound->GetHandles());
    return Result();
}

// The entities are borrowed from the handles: no reference is added, and callers must not release
// them. A failed look-up leaves the list empty, even if some handles were found.
Result RYNWriter::GetRepresentationEntities(Representation* representation, Array<RynkEntity*>& entities)
{
    entities.Clear();
    Array<varnel_api::Handle> handles;
    Result result = GetRepresentationHandles(representation, representation->GetFormat(), handles);
    if (result.Ok())
        for (const varnel_api::Handle& handle : handles)
            entities.Append(static_cast<RynkEntity*>(handle.GetPointer()));
    return result;
}

// The first compound decides for the whole representation, and the representation's own format
// counts only when there is no compound or the first one's format is unset.
eRepresentationFormatType RYNWriter::GetRepresentationFormat(Representation* representation)
{
    if (representation->NumberOfCompoundReps() == 0)
        return representation->GetFormat();
    eRepresentationFormatType first = representation->GetCompoundRep(0)->GetFormat();
    return first == eRepresentationFormatTypeUnset ? representation->GetFormat() : first;
}

// Fills the id and node maps together. Callers come here only with an id of 0 or more, so a node
// without an id is not entered through this function.
void RYNWriter::AddNodeName(const String& name, int id, RynkHierarchy* node)
{
    m_nodeIdsByName->Add(name, id);
    m_nodesByName->Add(name, node);
}

} // namespace rynadapter
