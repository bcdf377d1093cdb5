// The walk from a document down to its structure objects, with transforms, occurrence overrides and the
// hand-over of each node's PMI.
#include <cstdint>
#include <cstring>
#include <functional>
#include <variant>

#include "common/PMIClassNames.h"
#include "common/RynkEntityRef.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkReference.h"
#include "writer/Appearance.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Transf;

namespace
{
// Turns a product structure into toolkit nodes. ConvertDocument, ConvertProductDef,
// ConvertInstanceGraph and ConvertProductView each gather child nodes in a callback and hand it to
// ConvertGroup, which wraps the children in an assembly or passes a single child through.
// Structure objects go through ConvertStructure, which guards depth and units, then
// ConvertStructureInUnits, which reuses or builds the node before adding overrides and the
// placement. Units, open views and stored transforms are shared members, so the order of steps
// matters. Failures travel up as a merged Result, and loops stop at the first one.
constexpr int kConverting = 15;
constexpr int kExportFailed = 2;
// The deepest nesting a RYN file holds.
constexpr int kMaxStructureDepth = 1000;
constexpr int kConverted = 16;
constexpr const char* kToolkitClass = "RynkUnitHierarchy";

// The PMI type numbers and names a node's "PMI_TYPE_TABLE" lists.
const char* const kPMITypeTable =
    "4.Spot Weld, 8.Line Weld, 10.Groove Weld,11.Fillet Weld,12.Plug/Slot Weld,"
    "\t\t\t\t\t 14.Edge Weld,\t\t\t\t\t 18.Arc Spot Weld,20.Resistance Spot Weld,"
    "21.Resistance Seam Weld,\t\t\t\t\t 22.Bead Weld,24.Tape Weld,28.Dollop Weld,"
    "40.Clinch Weld,42.Measurement Point,\t\t\t\t\t 44.Datum Locator,"
    "48.Certification Point,81.Feature Control Frame,\t\t\t\t\t 82.Dimension,"
    "84.Datum Feature Symbol,88.Datum Target,100.Note,\t\t\t\t\t "
    "101.Face Attribute,104.Coordinate System,114.User Defined Symbol,"
    "\t\t\t\t\t 118.Measurement Locator,120.Datum Point,121.Surface Vector,"
    "\t\t\t\t\t 122.Hole/Slot/Stud Vector,124.Trim Vector,128.Hem Vector";

// PMI types that the associative-update property names whether or not the node holds them.
bool IsViewKind(int type)
{
    return type == 124 || type == 125 || type == 128 || type == 135;
}

// Does nothing when the factory returns no property. The creation reference is dropped once the
// node has the property, so the caller has nothing to release.
void AddNodeProperty(RynkHierarchy* node, const char* key, const RynkString& value)
{
    if (RynkProperty* property = RynkEntityFactory::createProperty(RynkString(key), value, 1, 0))
    {
        node->addProperty(property);
        property->unref();
    }
}

// A group of one child is that child: it gets its file name and header properties once, from the
// innermost group.
bool NeedsFileName(RynkHierarchy* node)
{
    // A null node needs no name: a group without children ends with one, and ConvertGroup asks
    // without testing for it first.
    RynkString fileName;
    return node && !node->getFileName(fileName);
}
} // namespace

RynkString ToolkitText(String text)
{
    return RynkString(ToRynkStringData(text));
}

namespace
{
// The placement a transform holds, row by row where the transform keeps it (null without one). Sixteen
// finite numbers or an error naming it: nothing is taken for the identity but the absence of a transform.
// A zero matrix is kept, with a warning.
Result CheckedNumbers(Transform* transform, const double*& numbers)
{
    // The result points into the transform's own array, so it holds only while the transform lives
    // and its content is unchanged. It stays null for a missing transform and for each refused
    // one, so a caller must look at the Result to tell the two apart.
    numbers = nullptr;
    Result result;
    if (!transform)
        return result;
    // Read where it is: one per placement.
    const auto* held = std::get_if<Array<double>>(&transform->Content());
    // The variant may hold something other than an array of doubles. That case is reported as 0
    // numbers, through the same error as a wrong count.
    if (!held || held->Count() != 16)
        return result.AddError(kExportFailed, 3,
                               ObjectLabel(transform) + String::Format(" holds %zu numbers, not the 16 of a placement",
                                                                       held ? held->Count() : 0));
    const Array<double>& content = *held;
    // One pass over the numbers' bits, in whole words: every placement comes through here. An exponent of
    // all ones (infinity or NaN) carries into the top bit when one is added below it; a number is zero when
    // all its bits but the sign are.
    constexpr std::uint64_t kExponent = 0x7ff0000000000000ULL;
    // Infinity has the exponent bits 0x7ff0000000000000, and adding this gives 0x8000000000000000,
    // which sets the top bit. The largest finite exponent, 0x7fe0000000000000, gives
    // 0x7ff0000000000000 and leaves it clear.
    constexpr std::uint64_t kBelowExponent = 0x0010000000000000ULL;
    std::uint64_t words[16];
    // Copying the bytes is the defined way to see a double's bits; reading the array through an
    // integer pointer would break the aliasing rules.
    std::memcpy(words, content.Data(), sizeof words);
    std::uint64_t carries = 0, nonZero = 0;
    for (std::uint64_t bits : words)
    {
        carries |= (bits & kExponent) + kBelowExponent;
        // The shift drops the sign bit, so -0.0 (0x8000000000000000) counts as zero just as 0.0
        // does.
        nonZero |= bits << 1;
    }
    // Both flags gather over all sixteen words, so one bad number is enough to refuse the matrix,
    // while one non-zero number is enough to keep it from counting as a zero matrix.
    const bool finite = (carries >> 63) == 0, zero = nonZero == 0;
    if (!finite)
        return result.AddError(kExportFailed, 3,
                               ObjectLabel(transform) + String(" holds a number that is not finite"));
    if (zero)
        result.AddError(kExportFailed, 1, ObjectLabel(transform) + String(" is a zero matrix"));
    numbers = content.Data();
    return result;
}

// Leaves out untouched when there is no transform or it is refused. Callers that need a default
// set the identity first and read present to learn whether it was replaced.
Result TransformContent(Transform* transform, Transf& out, bool& present)
{
    const double* numbers = nullptr;
    Result result = CheckedNumbers(transform, numbers);
    present = numbers != nullptr;
    if (numbers)
        out = Transf::FromMatrix4x4(numbers);
    return result;
}
} // namespace

// Converts the representations that hang directly on the owner into one part and adds it to
// children. The new reference goes into the array, and ConvertGroup releases it.
Result RYNWriter::ConvertOwnRepresentations(Object* owner, Array<RynkHierarchy*>& children)
{
    RynkHierarchy* part = nullptr;
    int number = -1;
    Result result = ConvertRepsToPart(owner, part, String(), number);
    // The part is taken even when the conversion reported an error, because the array is what gets
    // it released.
    if (part)
    {
        String name;
        if (owner->IsSubClass(varnelClassDescriptionObject))
            name = DescriptionObject::Cast(owner)->GetName();
        // Only a positive instance number replaces the id the part already has.
        int id = GetInstanceNumber(owner, name);
        if (id > 0)
            part->setId(id);
        children.Append(part);
    }
    return result;
}

// Appends the child whether or not its step succeeded, so that ConvertGroup's release loop also
// covers a node made by a failed step. The return value tells whether the walk may go on.
bool RYNWriter::TakeChild(Result& result, const Result& step, RynkHierarchy* child,
                          Array<RynkHierarchy*>& children)
{
    result.Merge(step);
    if (child)
        children.Append(child);
    return result.Ok();
}

// The frame of the four top-level conversions: progress messages, the group over what `collect` made,
// and the group's file name.
Result RYNWriter::ConvertGroup(const char* kind, Object* owner, bool startsView,
                               const std::function<Result(Array<RynkHierarchy*>&)>& collect,
                               RynkHierarchy*& node)
{
    node = nullptr;
    Result result;
    const std::string display = GetObjectName(owner).ToUTF8();
    Info(kConverting, kind, kToolkitClass, display.c_str());
    // Instance graphs and product views start with a cleared registry; documents and product
    // definitions leave it alone. It has to be cleared before collect runs, since the nodes are
    // registered during that call.
    if (startsView)
        ClearViewRegistry();
    // The callbacks use the owner without testing it, so a null owner must end here. The result is
    // then a success with a null node.
    if (!owner)
        return result;
    Array<RynkHierarchy*> children;
    result.Merge(collect(children));
    // After a failed collect no group is made, but the children gathered so far are still released
    // below.
    if (result.Ok())
        result.Merge(MakeGroupNode(children, owner, node));
    // Drops the references collect handed over. The group keeps what it needs: MakeGroupNode adds
    // the children to an assembly or takes an extra reference on the single child it returns.
    for (RynkHierarchy* child : children)
        child->unref();
    if (!result.Ok())
        return result;
    if (NeedsFileName(node))
        AddFileHeaderProperties(node, MakeNodeFileName(node, owner));
    Info(kConverted, kind, kToolkitClass, owner->Is(varnelClassDocument) ? "" : display.c_str());
    return result;
}

// The document's own representations come first, then its product definitions in order. The first
// failure ends the loop.
Result RYNWriter::ConvertDocument(Document* document, RynkHierarchy*& node)
{
    auto collect = [this, document](Array<RynkHierarchy*>& children)
    {
        Result result = ConvertOwnRepresentations(document, children);
        for (std::size_t i = 0; result.Ok() && i < document->NumberOfProductDefs(); ++i)
        {
            RynkHierarchy* child = nullptr;
            Result step = ConvertProductDef(document->GetProductDef(i), child);
            TakeChild(result, step, child, children);
        }
        return result;
    };
    return ConvertGroup("Document", document, false, collect, node);
}

// Children are gathered in a fixed order: own representations, parts, instance graphs, product
// views. Each loop tests the result, so a failure in one also skips those after it.
Result RYNWriter::ConvertProductDef(ProductDef* definition, RynkHierarchy*& node)
{
    auto collect = [this, definition](Array<RynkHierarchy*>& children)
    {
        Result result = ConvertOwnRepresentations(definition, children);
        // The part list is read until GetPart returns null. A failure yields null as well, so both
        // the end of the list and an error leave the loop here.
        for (std::size_t i = 0; ProductRevisionView* part = result.Ok() ? definition->GetPart(i) : nullptr;
             ++i)
        {
            // Parts of the definition's instance graphs are reached through those graphs.
            if (part->GetOwner() != definition)
                continue;
            RynkHierarchy* child = nullptr;
            Result step = ConvertStructure(part, child);
            TakeChild(result, step, child, children);
        }
        for (std::size_t i = 0; result.Ok() && i < definition->NumberOfInstanceGraphs(); ++i)
        {
            RynkHierarchy* child = nullptr;
            Result step = ConvertInstanceGraph(definition->GetInstanceGraph(i), child);
            TakeChild(result, step, child, children);
        }
        for (std::size_t i = 0; result.Ok() && i < definition->NumberOfProductViews(); ++i)
        {
            ProductView* view = definition->GetProductView(i);
            // Views whose usage is that of a model view get no structure node here.
            if (IsModelViewUsage(view->GetUsage()))
                continue;
            RynkHierarchy* child = nullptr;
            Result step = ConvertProductView(view, child);
            TakeChild(result, step, child, children);
        }
        return result;
    };
    return ConvertGroup("ProductDef", definition, false, collect, node);
}

// Accepts instances, product instances and parts as roots. A reference that resolves to nothing is
// skipped silently, one to another kind of object with a warning, and neither fails the graph.
Result RYNWriter::ConvertInstanceGraph(InstanceGraph* graph, RynkHierarchy*& node)
{
    auto collect = [this, graph](Array<RynkHierarchy*>& children)
    {
        Result result;
        // The root instance is the first root reference; the others follow it.
        for (std::size_t i = 0; result.Ok() && i < graph->NumberOfRootRefs(); ++i)
        {
            Object* root = graph->ResolveRootRef(i);
            if (!root)
                continue;
            if (!IsInstanceOrProductInstance(root) && !root->Is(varnelClassPart))
            {
                WarnUnexpectedObject("Object for Material", root);
                continue;
            }
            RynkHierarchy* child = nullptr;
            Result step = ConvertStructure(root, child);
            // Parts after the first root get their file name from themselves here. A node that
            // already has a name keeps it, so the header properties are not added twice.
            if (child && i > 0 && root->Is(varnelClassPart) && NeedsFileName(child))
                AddFileHeaderProperties(child, MakeNodeFileName(child, root));
            TakeChild(result, step, child, children);
        }
        return result;
    };
    return ConvertGroup("InstanceGraph", graph, true, collect, node);
}

// The primary occurrence leads the list, so its node becomes the first child, followed by the root
// references in order. Unresolved references stay in the list as null and are passed over in the
// loop.
Result RYNWriter::ConvertProductView(ProductView* view, RynkHierarchy*& node)
{
    auto collect = [this, view](Array<RynkHierarchy*>& children)
    {
        Result result;
        Array<Object*> roots;
        roots.Append(view->ResolvePrimaryOccurrenceRef());
        for (std::size_t i = 0; i < view->NumberOfRootRefs(); ++i)
            roots.Append(view->ResolveRootRef(i));
        for (std::size_t i = 0; result.Ok() && i < roots.Count(); ++i)
        {
            if (!roots[i])
                continue;
            RynkHierarchy* child = nullptr;
            Result step = ConvertStructure(roots[i], child);
            TakeChild(result, step, child, children);
        }
        return result;
    };
    return ConvertGroup("ProductView", view, true, collect, node);
}

// Returns the group with one reference for the caller, and leaves the references in children to
// ConvertGroup. No children gives a null node and no error.
Result RYNWriter::MakeGroupNode(const Array<RynkHierarchy*>& children, Object* owner, RynkHierarchy*& node)
{
    node = nullptr;
    Result result;
    if (children.IsEmpty())
        return result;
    ConfigOption* option =
        m_optionList ? m_optionList->Find(String("adapters/RYN/export/ProductViewAsAssembly")) : nullptr;
    // Only a single child is affected by this option. With the default ALWAYS, a product view of
    // one child still gets its own assembly, while a document of one child returns that child;
    // with IF_REQUIRED the view returns its child too.
    const String wrap = option ? option->GetStringValue() : String("ALWAYS");
    const bool isProductView = owner && owner->Is(varnelClassProductView);
    if (children.Count() == 1 && (wrap == String("IF_REQUIRED") || !isProductView))
    {
        node = children[0];
        // The caller will release every entry of children, so the returned node needs a reference
        // of its own to outlive that.
        node->ref();
        return result;
    }
    const String name = GetNodeName(owner);
    RynkAssembly* assembly = RynkEntityFactory::createAssembly(ToolkitText(name), 0, -1);
    if (!assembly)
        return result;
    // The id is read back from the new assembly and noted under the node's name, so that the
    // numbering kept by the writer includes group nodes.
    int id = -1;
    assembly->getId(id);
    m_lastInstanceNumber = id;
    NoteInstanceNumber(name, m_lastInstanceNumber);

    // Stays null unless the owner is a product view whose primary occurrence is an occurrence with
    // a part that is a view. The units and view settings below depend on it.
    ProductRevisionView* view = nullptr;
    if (isProductView)
    {
        Object* primary = ProductView::Cast(owner)->ResolvePrimaryOccurrenceRef();
        if (primary && primary->Is(varnelClassOccurrence))
            view = AsView(GetOccurrencePart(Occurrence::Cast(primary)));
    }
    // A units option overrides whatever the view says: it goes on the assembly, becomes the
    // current unit and replaces the view's entry, which ConvertNodeTransforms later reads. Without
    // the option, metres are set only if there is no view or the view has no property group.
    if (m_unitsOption != 0)
    {
        assembly->setUnits(static_cast<int>(m_unitsOption));
        m_currentUnits = m_unitsOption;
        if (view)
        {
            m_viewUnits.Remove(view);
            m_viewUnits.Add(view, static_cast<int>(m_unitsOption));
        }
    }
    else if (!view || !view->HasPropertyGroup())
        assembly->setUnits(RynkUnitsMeters);
    if (view)
        ApplyViewSettings(view, assembly, result);
    result.Merge(AddUserDataProperties(owner, assembly));
    // The children join last, after units, settings and user data are on the assembly. A failure
    // in those steps is merged, yet the node is still returned complete with its children.
    for (RynkHierarchy* child : children)
        assembly->addChild(child);
    node = assembly;
    return result;
}

// Entry point for each structure object. It bounds the nesting and keeps unit changes local to the
// object, while ConvertStructureInUnits does the conversion.
Result RYNWriter::ConvertStructure(Object* object, RynkHierarchy*& node)
{
    // Making the node and its placement set the walk's units to this object's; its later siblings start
    // from the units that held before it.
    node = nullptr;
    // Every level of the structure is at least one level of the file, which the toolkit bounds.
    if (m_structureDepth >= kMaxStructureDepth)
        return Result().AddError(kExportFailed, 3,
                                 String("The product structure is nested deeper than ") +
                                     String::Format("%d", kMaxStructureDepth) + String(" levels at ") +
                                     ObjectLabel(object));
    // The test above lets depths 0 to 999 in and refuses the call that finds 1000 already open.
    // Count and units are put back after a failed conversion as well, since errors come back as a
    // Result and not as an early exit.
    const std::uint32_t savedCurrent = m_currentUnits, savedParent = m_parentUnits;
    ++m_structureDepth;
    Result result = ConvertStructureInUnits(object, node);
    --m_structureDepth;
    m_currentUnits = savedCurrent;
    m_parentUnits = savedParent;
    return result;
}

// Finds or builds the node, then adds what belongs to this placement. The order is fixed: the
// stored transform must exist before the node's children are converted, and overrides and
// placement need a finished node.
Result RYNWriter::ConvertStructureInUnits(Object* object, RynkHierarchy*& node)
{
    node = nullptr;
    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    Result result = GetPartInstanceOccurrence(object, view, instance, occurrence);
    if (!result.Ok())
        return result;
    // False only for an occurrence without a transform. Its placement then comes from the
    // instance, and the combined transform is stored so that occurrences below it can be made
    // relative to it.
    const bool ownTransform = !occurrence || GetTransformObject(occurrence) != nullptr;
    if (!ownTransform && instance)
    {
        result.Merge(StoreOccurrenceTransform(occurrence, GetTransformObject(instance)));
        if (!result.Ok())
            return result;
    }
    // A view is open only while ConvertNode runs for it. Meeting it again in that time means it
    // lies inside itself, and without this test the recursion would go on until the depth limit.
    // Two placements side by side are fine, because the first has closed the view before the
    // second starts.
    if (view && m_openViews.Contains(view))
        return result.AddError(kExportFailed, 3,
                               ObjectLabel(object) + String(" places ") + ObjectLabel(view) +
                                   String(", which contains it: the structure would contain itself"));
    // A view converted before is not converted again: its node is the basis for an instance node.
    // ConvertNode, and with it the PMI, therefore runs only when no earlier node is found.
    RynkHierarchy* shared = nullptr;
    if (FindConvertedNode(view, instance, occurrence, shared))
        MergeInto(result, MakeInstanceNode(object, shared, view, instance, occurrence, node));
    else
    {
        if (view)
            m_openViews.Add(view, true);
        result.Merge(ConvertNode(object, node));
        // Closed before the result is looked at, so a failed conversion does not leave the view
        // marked as open.
        if (view)
            m_openViews.Remove(view);
        if (node)
            RegisterNode(object, node, result);
    }
    if (!result.Ok())
        return result;
    if (!node)
        return result;
    if (instance)
    {
        m_instanceNodes.Set(instance, node);
    }
    if (view)
        ConvertOccurrenceOverrides(view, node);
    // An object that is neither placed by an instance nor an occurrence, such as a part reached
    // directly, gets no transform.
    if (occurrence || instance)
        MergeInto(result, ConvertNodeTransforms(instance, occurrence, ownTransform, view, node));
    return result;
}

// Colours and materials of the view's occurrences, each tied to the instance path it overrides.
void RYNWriter::ConvertOccurrenceOverrides(ProductRevisionView* view, RynkHierarchy* node)
{
    // By index: every placement of the view comes through here, and most views have no occurrences.
    for (std::size_t i = 0; i < view->NumberOfOccurrences(); ++i)
    {
        Occurrence* occurrence = view->GetOccurrence(i);
        Array<Colour*> colours = GetColours(occurrence);
        if ((colours.IsEmpty() && occurrence->NumberOfMaterials() == 0) ||
            occurrence->NumberOfInstanceURIs() == 0)
            continue;
        RynkReference reference;
        String first;
        occurrence->GetInstanceURI(0, first);
        const String marker("id=");
        const long at = first.Find(marker);
        // Without the marker, each URI of the occurrence is resolved and becomes one link of the
        // reference, in order.
        if (at < 0)
        {
            for (std::size_t u = 0; u < occurrence->NumberOfInstanceURIs(); ++u)
                reference.addLink(RynkReferenceLink(FindInstanceNode(occurrence->ResolveInstanceURI(u))));
        }
        else if (at > 0 && m_documentRoot)
        {
            // Cuts the id out of the first URI. In "part.x#id=b7/c" the marker is at 7, the rest
            // from 10 is "b7/c", the slash is at 2, and "b7" is what gets resolved.
            String rest = first.Substring(static_cast<std::size_t>(at) + marker.Length());
            const long slash = rest.Find(String("/"));
            if (slash >= 0)
                rest = rest.Substring(0, static_cast<std::size_t>(slash));
            Object* target = m_documentRoot->ResolveId(rest);
            if (target && target->Is(varnelClassExternalReference))
            {
                const String ngid = ExternalReference::Cast(target)->GetNGID();
                if (!ngid.IsEmpty())
                    reference.setPath(ToolkitText(ngid));
            }
        }
        // A reference with neither a link nor a path names no instance. The override is dropped
        // then, instead of going onto the node without saying what it applies to.
        int links = 0;
        RynkString path;
        reference.numLinks(links);
        reference.getPath(path);
        if (links == 0 && path.isEmpty())
            continue;
        NodeAppearance appearance;
        appearance.colours = colours;
        AddPathMaterials(appearance, occurrence->GetMaterials(), GetMaterialSpecification(occurrence),
                         reference, node);
    }
}

// Colours take precedence: if there are any, the materials are not looked at. Sources that convert
// to no material are passed over.
void RYNWriter::AddPathMaterials(const NodeAppearance& appearance, const Array<Material*>& materials,
                                 MaterialSpecification* specification, const RynkReference& reference,
                                 RynkHierarchy* node)
{
    Array<RynkMaterial*> made;
    if (!appearance.colours.IsEmpty())
        for (Colour* colour : appearance.colours)
        {
            RynkMaterial* material = nullptr;
            ConvertColour(colour, material, nullptr);
            if (material)
                made.Append(material);
        }
    else
        for (Material* source : materials)
        {
            RynkMaterial* material = nullptr;
            ConvertMaterial(source, material, specification);
            if (material)
                made.Append(material);
        }
    // Cached materials are shared by every node of that colour: the path goes on a copy.
    for (RynkMaterial* material : made)
        if (RynkMaterial* own = CopyMaterial(material))
        {
            // The node holds the copy after addAttrib, so the creation reference is released.
            // Setting the reference on the shared material instead would give this path to its
            // other users.
            own->setReference(reference);
            node->addAttrib(own);
            own->unref();
        }
}

// Adds at most two transforms: the placement, from the occurrence or else from the instance, and
// after it the authored one. The unit members it changes are put back by ConvertStructure.
Result RYNWriter::ConvertNodeTransforms(Instance* instance, Occurrence* occurrence, bool ownTransform,
                                        ProductRevisionView* view, RynkHierarchy* node)
{
    Result result;
    RynkTransform* authored = nullptr;
    // Only in author mode 3, and only for an occurrence with exactly one representation whose
    // transform reference resolves to a transform. The inverse of that transform is what gets
    // attached.
    if (m_authorMode == 3 && occurrence && occurrence->NumberOfRepresentations() == 1)
        if (Object* target = occurrence->GetRepresentation(0)->ResolveTransformRef())
            if (target->Is(varnelClassTransform))
            {
                Transf content;
                bool present = false;
                result.Merge(TransformContent(Transform::Cast(target), content, present));
                if (!result.Ok())
                    return result;
                if (present)
                    result.Merge(ConvertTransform(content.Inverse(), authored, target));
            }
    // Hands the transform to the node and drops the creation reference. Null is allowed, so
    // callers need not test whether a transform was made.
    auto attach = [node](RynkTransform* transform)
    {
        if (!transform)
            return;
        node->addAttrib(transform);
        transform->unref();
    };
    // A placement without a parent that has units (the root's) stays in its own units, as the reader
    // takes it.
    auto parentOrOwn = [this]
    {
        // For example, parent units 0 and current units 2 become 2 and 2, so the placement is not
        // scaled. It must run after the current units are settled, which is why the instance
        // branch calls it only after its lookups.
        if (m_parentUnits == 0)
            m_parentUnits = m_currentUnits;
    };
    // Stays false when the occurrence has no transform of its own or its conversion gave none; the
    // instance's placement is used in both cases.
    bool made = false;
    if (occurrence && ownTransform)
    {
        Transf content;
        parentOrOwn();
        result.Merge(GetOccurrenceTransform(occurrence, content, true));
        RynkTransform* transform = nullptr;
        if (result.Ok())
            result.Merge(ConvertTransform(content, transform, occurrence));
        if (!result.Ok())
        {
            // The authored transform is not attached yet, so an early return has to release it
            // here or its reference would be lost.
            if (authored)
                authored->unref();
            return result;
        }
        made = transform != nullptr;
        attach(transform);
    }
    if (!made && instance)
    {
        // The instance's placement is scaled between its part's units and its parent's. An occurrence's
        // view is the occurrence's part, not the instance's: looked up only here, where it is needed.
        Object* instancePart = occurrence ? GetInstancePart(instance) : view;
        if (const int* units = m_viewUnits.Find(instancePart))
            m_currentUnits = static_cast<std::uint32_t>(*units);
        if (Object* const* parent = m_parentViews.Find(instance))
            if (const int* units = m_viewUnits.Find(*parent))
                m_parentUnits = static_cast<std::uint32_t>(*units);
        parentOrOwn();
        RynkTransform* transform = nullptr;
        MergeInto(result, ConvertUsageTransform(GetTransformObject(instance), transform));
        if (!result.Ok())
        {
            if (authored)
                authored->unref();
            return result;
        }
        attach(transform);
    }
    // Attached last, so that it follows the placement among the node's attributes.
    attach(authored);
    return result;
}

// Builds a new node as an assembly or a part and adds its PMI. A null node without an error is
// possible and is passed on as it is.
Result RYNWriter::ConvertNode(Object* object, RynkHierarchy*& node)
{
    node = nullptr;
    ProductRevisionView* view = nullptr;
    Instance* instance = nullptr;
    Occurrence* occurrence = nullptr;
    Result result = GetPartInstanceOccurrence(object, view, instance, occurrence);
    if (!result.Ok())
        return result;
    result.Merge(IsAssembly(object) ? ConvertAssembly(object, node) : ConvertPart(object, node));
    if (!result.Ok() || !node)
        return result;
    // The type test makes the cast valid: a node of another kind is returned without PMI.
    if (node->isOfSubType(RynkUnitHierarchy::classTypeID))
        result.Merge(ConvertNodePMI(view, static_cast<RynkUnitHierarchy*>(node)));
    return result;
}

// Features are converted first, then the PMI writer runs if there is one. The associative-update
// property comes last, because it depends on which attributes the node holds by then.
Result RYNWriter::ConvertNodePMI(ProductRevisionView* view, RynkUnitHierarchy* node)
{
    Result result;
    String choice;
    if (m_optionList)
        GetPMIOption(*m_optionList, choice);
    if (choice == String("NONE"))
        return result;
    // PART_ONLY turns away nodes that are not parts and ASM_ONLY those that are not assemblies. A
    // choice other than these and NONE lets both through.
    if (choice == String("PART_ONLY") && !node->isOfType(RynkTypeId::Part))
        return result;
    if (choice == String("ASM_ONLY") && !node->isOfType(RynkTypeId::Assembly))
        return result;
    AddNodeProperty(node, "PMI_TYPE_TABLE", RynkString(kPMITypeTable));
    result.Merge(ConvertFeatures(view, node));
    if (!m_pmiWriter)
        return result;
    // The PMI writer gets the address of this local copy, so the member's list stays unchanged. An
    // empty list is passed as null, and no update property is written for it.
    IdTypeMap types = m_associativeUpdateTypes;
    m_pmiWriter->SetTarget(view, node, types.IsEmpty() ? nullptr : &types);
    AddValidationCounts(view, node);
    result.Merge(m_pmiWriter->ConvertNodePMI());
    if (!types.IsEmpty())
    {
        String joined;
        for (auto& entry : types)
        {
            int held = 0;
            if (!IsViewKind(entry.first))
                node->numAttribs(entry.first, held);
            // A type is left out when the node has no attribute of it, except for the types
            // IsViewKind accepts. If the node holds type 82 but not 100, only the entry for 82 is
            // joined.
            if (!IsViewKind(entry.first) && held < 1)
                continue;
            if (!joined.IsEmpty())
                joined += String(",");
            joined += entry.second;
        }
        if (!joined.IsEmpty())
            AddNodeProperty(node, "PMI_ASSOCIATIVE_UPDATE_TYPES", ToolkitText(joined));
    }
    m_typeSet = nullptr;
    return result;
}

// A transform held by the usage itself wins over a referenced one. Null covers a null usage, an
// unresolved reference and a reference to another kind of object.
Transform* RYNWriter::GetTransformObject(StructureUsage* usage) const
{
    if (!usage)
        return nullptr;
    if (Transform* own = usage->GetTransform())
        return own;
    Object* target = usage->ResolveTransformRef();
    return target && target->Is(varnelClassTransform) ? Transform::Cast(target) : nullptr;
}

// Reads the usage's own or referenced transform, and on request falls back to the one
// StoreOccurrenceTransform kept. With neither, the result is the identity and no error.
Result RYNWriter::GetUsageTransformContent(StructureUsage* usage, Transf& out, bool useStored) const
{
    out = Transf::Identity();
    bool present = false;
    Result result = TransformContent(GetTransformObject(usage), out, present);
    // A refused transform returns its error here and is not replaced by a stored one.
    if (present || !result.Ok())
        return result;
    if (useStored && usage && usage->IsSubClass(varnelClassOccurrence))
        if (Transform* const* stored = m_storedTransforms.Find(Occurrence::Cast(usage)))
            result.Merge(TransformContent(*stored, out, present));
    return result;
}

Result RYNWriter::GetInstanceTransformContent(Instance* instance, Transf& out) const
{
    out = Transf::Identity();
    bool present = false;
    return TransformContent(GetTransformObject(instance), out, present);
}

// Gives the placement relative to the parent occurrence. If the parent is moved by 10 in x and
// this one by 12, the inverse of the parent times its own leaves a move of 2. Without a recorded
// parent the content is returned as it is.
Result RYNWriter::GetOccurrenceTransform(Occurrence* occurrence, Transf& out, bool useStored) const
{
    Occurrence* const* parent = m_parentOccurrences.Find(occurrence);
    if (!parent)
        return GetUsageTransformContent(occurrence, out, useStored);
    Transf parentContent, own;
    Result result = GetUsageTransformContent(*parent, parentContent, useStored);
    if (!result.Ok())
        return result;
    result.Merge(GetUsageTransformContent(occurrence, own, useStored));
    if (!result.Ok())
        return result;
    out = parentContent.Inverse() * own;
    return result;
}

// The counterpart of GetOccurrenceTransform: it multiplies the parent's content by the instance's,
// so a parent moved by 10 and an instance by 2 store 12. An occurrence without a recorded parent
// stores nothing.
Result RYNWriter::StoreOccurrenceTransform(Occurrence* occurrence, Transform* transform)
{
    Occurrence* const* parent = m_parentOccurrences.Find(occurrence);
    if (!parent)
        return Result();
    Transf parentContent, instanceContent;
    Result result = GetUsageTransformContent(*parent, parentContent, false);
    bool present = false;
    result.Merge(TransformContent(transform, instanceContent, present));
    if (!result.Ok())
        return result;
    const Transf combined = parentContent * instanceContent;
    double elements[16];
    combined.ToMatrix4x4(elements);
    auto* stored = new Transform();
    if (!stored)
        return result;
    Array<double> content;
    for (double e : elements)
        content.Append(e);
    stored->SetContent(content);
    // The map holds the raw pointer to the new transform, so one stored earlier for the same
    // occurrence is deleted before its slot is reused.
    if (Transform** previous = m_storedTransforms.Find(occurrence))
    {
        delete *previous;
        *previous = stored;
    }
    else
        m_storedTransforms.Add(occurrence, stored);
    return result;
}

// No transform gives a null out without an error, and the node then gets no placement attribute.
// The numbers are used directly, without going through Transf.
Result RYNWriter::ConvertUsageTransform(Transform* transform, RynkTransform*& out)
{
    // Straight from the numbers the transform holds: every placement comes through here.
    out = nullptr;
    const double* numbers = nullptr;
    Result result = CheckedNumbers(transform, numbers);
    if (numbers && result.Ok())
        MergeInto(result, ConvertMatrix(numbers, out, transform));
    return result;
}

} // namespace rynadapter
