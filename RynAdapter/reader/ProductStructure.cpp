// The product-structure steps that both readers share: instances of nodes, the mimic conversion that keeps
// a file's structure, the traversal tests, and the attributes and view properties of views.
#include "common/EntityKeepAliveList.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "reader/NodeQueries.h"
#include "reader/ReaderOptions.h"
#include "reader/RYNReader.h"
#include "reader/Units.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkReference.h"
#include "ryntk/RynkTraverser.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Whether getId succeeded is not asked: none comes back when it leaves id as it was. Instance
// steps pass -1 and read it as a node without an identifier.
int NodeId(RynkHierarchy* node, int none)
{
    int id = none;
    node->getId(id);
    return id;
}

bool HasOwnFile(RynkHierarchy* node)
{
    RynkString name;
    return node->getFileName(name) == 1;
}

int OwnFileOrRoot(RynkHierarchy* node, void*)
{
    return !HasOwnFile(node) || !node->getParent();
}
int Always(RynkHierarchy*, void*)
{
    return 1;
}
int NotAPartInTheFile(RynkHierarchy* node, void*)
{
    // Gives 0 only for a part without a file name of its own; assemblies and other nodes give 1
    // whatever they name.
    return node->isOfType(RynkPart::classTypeID) != 1 || HasOwnFile(node);
}
int FileOfItsOwnBelowTheRoot(RynkHierarchy* node, void*)
{
    return HasOwnFile(node) && node->getParent();
}

// False stands both for a traversal that did not end with 1 and for a traverser that could not be
// made. The traverser is given back with unref, not deleted.
bool Traverse(RynkHierarchy* node, RynkTraverser::Action pre, RynkTraverser::Action post)
{
    RynkTraverser* traverser = RynkEntityFactory::createTraverser();
    if (!traverser)
        return false;
    traverser->setPreActionCallback(pre);
    traverser->setPostActionCallback(post);
    const bool whole = traverser->traverse(node, nullptr) == 1;
    traverser->unref();
    return whole;
}
} // namespace

bool RYNReader::CanMimicFileStructure(RynkHierarchy* node)
{
    return Traverse(node, Always, OwnFileOrRoot);
}

bool RYNReader::IsShatteredStructure(RynkHierarchy* node)
{
    return Traverse(node, Always, NotAPartInTheFile);
}

bool RYNReader::CanMimicSubtree(RynkHierarchy* node)
{
    return Traverse(node, OwnFileOrRoot, FileOfItsOwnBelowTheRoot);
}

// The caller owns what is returned, which is null when it could not be allocated. The name
// "wheel.ryn" is stored as "wheel", and a name of four characters or fewer as an empty text. A
// context adds a second value to the same data.
varnel60::UserData* RYNReader::MakeFileNameUserData(const String& fileName, const String* context)
{
    auto* data = new varnel60::UserData;
    if (!data)
        return nullptr;
    data->SetType(String("RynFileName"));
    if (varnel60::UserValue* value = data->AddUserValue())
    {
        value->SetTitle(String("RynFileName"));
        // The extension ".ryn" is cut by its length, whatever the name ends in.
        value->SetValue(fileName.Length() > 4 ? fileName.Substring(0, fileName.Length() - 4) : String());
    }
    if (context)
        if (varnel60::UserValue* value = data->AddUserValue())
        {
            value->SetTitle(String("RynFileContext"));
            value->SetValue(*context);
        }
    return data;
}

// Places the instance by the node's accumulated transform; a node that has none leaves the
// instance and the result as they were. With takeOff the node's transforms are marked as taken,
// which the mimic conversion does not ask for.
Result RYNReader::SetPlacement(Result& out, RynkHierarchy* node, varnel60::StructureUsage* instance,
                               bool takeOff)
{
    // A node placed again still has its transform attributes: they leave it when the Read ends.
    double elements[16];
    if (!AccumulatedElements(node, elements))
        return out;
    varnel60::Transform* converted = nullptr;
    Result conversion;
    // ConvertTransform may succeed and still leave converted null; the instance then simply has no
    // transform.
    out.Merge(ConvertTransform(conversion, node, elements, &converted));
    if (out.Ok() && converted)
        out.Merge(instance->SetTransform(converted));
    else if (!out.Ok())
        delete converted;
    if (out.Ok() && takeOff)
        Take(node, TakenTransforms);
    return out;
}

Result RYNReader::ConvertNodeAttributes(Result& out, RynkHierarchy* node, varnel60::AttribOwner* owner)
{
    if (!node || !owner)
        return out;
    varnel60::ApplicationRef* reference = nullptr;
    MakeApplicationRef(node, reference);
    if (reference)
        owner->AddApplicationRef(reference);
    AttachNodeProperties(out, node, owner);
    if (!out.Ok())
        return out;
    return AddOwnFileName(out, node, owner);
}

// The name also becomes CurrentFileName, which the locations of representations made afterwards
// carry. A node without a file name leaves the earlier one in force, so a part inside an
// assembly's file still points to that file.
Result RYNReader::AddOwnFileName(Result& out, RynkHierarchy* node, varnel60::AttribOwner* owner)
{
    const String fileName = OwnFileName(node);
    if (!fileName.IsEmpty())
    {
        CurrentFileName = fileName;
        if (varnel60::UserData* data = MakeFileNameUserData(fileName, nullptr))
            out.Merge(owner->AddAttribute(data));
    }
    return out;
}

// Makes and registers the view of a node that is not mimicked. An id that the node does not give
// is replaced by noId. On a failure before the type and the name are set, the caller's view stays
// as it was.
Result RYNReader::StartView(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view,
                            varnel60::ePartType type, int noId)
{
    RynkString rynkName;
    node->getName(rynkName);
    // CurrentNodeName must be set before RegisterNode, which files that name under the id.
    ToVARNELString(rynkName, CurrentNodeName);
    int id = noId;
    node->getId(id);
    RegisterNode(id, node);
    auto* made = new varnel60::ProductRevisionView;
    if (!made)
        return ReportError(out, 4, __FILE__, __LINE__);
    // Until AddPart succeeds nothing else owns the view, so it is deleted here. From then on the
    // instance graph has it, and later failures just return.
    if (!InstanceGraph || !InstanceGraph->AddPart(made).Ok())
    {
        delete made;
        return ReportError(out, 4, __FILE__, __LINE__);
    }
    out.Merge(made->SetType(type));
    if (out.Ok())
        out.Merge(made->SetName(CurrentNodeName));
    if (!out.Ok())
        return out;
    *view = made;
    RegisterProductRevisionView(node, made);
    varnel60::ApplicationRef* reference = nullptr;
    MakeApplicationRef(node, reference);
    if (reference)
        made->AddApplicationRef(reference);
    ConvertNodeValidation(node, made, 0);
    return AttachNodeProperties(out, node, made);
}


// Adds materials, display units, mass and sort order to a view that exists already. The steps with
// a Result of their own do not see each other's failures, so one that goes wrong does not keep the
// next from running.
Result RYNReader::ConvertViewProperties(Result& out, RynkHierarchy* node,
                                        varnel60::ProductRevisionView** view)
{
    if (!node || !view || !*view)
        return out;
    varnel60::ProductRevisionView* target = *view;
    Result sub;
    out.Merge(ConvertNodeMaterials(sub, node, target));
    RynkUnits units = CurrentUnits;
    // With unitary scaling removed, the unit shown is the one resolved for this node, if the map
    // has one, rather than the unit the walk is in.
    if (RemoveUnitaryScaling && ResolvedUnitsMap)
        if (const RynkUnits* resolved = ResolvedUnitsMap->Find(node))
            units = *resolved;
    const String name = LengthUnitName(units);
    varnel60::PropertyGroup* group = target->GetPropertyGroup();
    if (!group)
        group = target->AddPropertyGroup();
    auto* preferences = group ? new varnel60::DisplayPreferences : nullptr;
    if (preferences)
    {
        out.Merge(group->AddProperty(preferences));
        // The document gets one unit for each name: the first view in millimetres adds it, and
        // later views in millimetres refer to the same one.
        varnel60::Unit** known = DisplayUnitsByName.Find(name);
        varnel60::Unit* unit = known ? *known : nullptr;
        if (!unit && Document && (unit = Document->AddUnit()))
        {
            if (varnel60::GeneralUnitComponent* component = unit->AddGeneralUnit())
                out.Merge(component->SetName(name));
            DisplayUnitsByName.Add(name, unit);
        }
        if (unit)
            out.Merge(preferences->SetUnitURI(unit));
    }
    Result mass, sort;
    out.Merge(ConvertMassProperties(mass, node, target));
    out.Merge(ConvertDefaultSortOrder(sort, node, target));
    return out;
}

// Finds or makes the instance that places a node. The view comes first, from the placed node for a
// toolkit instance and from the node itself otherwise, because the view decides whether a known
// instance can be used again. Part, name, placement and properties follow.
Result RYNReader::ConvertInstance(Result& out, RynkHierarchy* node, varnel60::Instance** instanceOut)
{
    if (instanceOut)
        *instanceOut = nullptr;
    if (!node)
        return out;
    const int id = NodeId(node, -1);
    const bool instanceNode = node->isOfType(RynkInstance::classTypeID) == 1;
    varnel60::ProductRevisionView* view = nullptr;
    if (instanceNode && !(view = PlacedNodeView(out, node)))
        return out;
    // The node's units hold for it and its placement, not for its later siblings.
    const UnitScope scope(*this);
    // An instance is in the units of the node it places, as that node's own placement would be.
    if (instanceNode)
        if (const int placedUnits = OwnUnits(FinalPlacedNode(node)))
            CurrentUnits = static_cast<RynkUnits>(placedUnits);
    if (!instanceNode)
    {
        Result sub;
        // This leaves CurrentUnits at the node's own units, in which its placement below is
        // converted; the scope puts the earlier units back at the return.
        out.Merge(ConvertNodeOnce(sub, node, &view));
        if (!out.Ok() || !view)
            return out;
    }
    varnel60::Instance** known = NodeInstanceMap.Find(node);
    // A node met again in the same context: its instance is placed already and is referenced again.
    if (known && (*known)->ResolvePartURI() == view)
    {
        if (instanceOut)
            *instanceOut = *known;
        return out;
    }
    // Placed in another context (other units or files), the node has a view of its own there and needs an
    // instance of its own: one instance cannot hold two placements.
    const bool firstInstance = !known;
    // What is still known after this line is an instance without a part as yet. It is completed
    // below instead of making a second one.
    if (known && (*known)->ResolvePartURI() && (*known)->ResolvePartURI() != view)
        known = nullptr;
    varnel60::Instance* instance = known ? *known : new varnel60::Instance;
    if (!instance)
        return ReportError(out, 4, __FILE__, __LINE__);
    // Only the first instance is entered, so the map keeps it when other contexts add more. A node
    // without an identifier is not entered, and meeting it again makes a new instance.
    if (firstInstance && id != -1)
        NodeInstanceMap.Add(node, instance);
    out.Merge(instance->SetPartURI(view));
    if (out.Ok())
        out.Merge(InstanceGraph->AddInstance(instance));
    if (!out.Ok())
    {
        // Only an instance made here that nothing owns is deleted. The map must forget it first,
        // or the next place of the node would find a pointer to freed memory.
        if (!known && !instance->GetOwner())
        {
            ForgetInstance(instance);
            delete instance;
        }
        return out;
    }
    // Set before the steps that may still fail, so the caller can receive an instance along with a
    // failed result.
    if (instanceOut)
        *instanceOut = instance;
    // An instance met again has its identifier already.
    varnel60::ApplicationRef* reference = nullptr;
    if (!known)
        MakeApplicationRef(node, reference);
    if (reference)
        instance->AddApplicationRef(reference);
    // A toolkit instance with a name of its own gives it to its instance.
    if (instanceNode && !known)
        if (RynkHierarchy* placed = FinalPlacedNode(node))
        {
            // A label made has read the node's name into NameBuffer already.
            if (!reference)
                node->getName(NameBuffer);
            placed->getName(OtherNameBuffer);
            // A toolkit instance "Wheel:1" of the node "Wheel" names its instance "Wheel:1"; when
            // both names are the same, no name is set.
            if (NameBuffer != OtherNameBuffer)
                out.Merge(instance->SetName(String(NameBuffer.units())));
        }
    if (!out.Ok())
        return out;
    SetPlacement(out, node, instance, true);
    if (!out.Ok())
        return out;
    // For other nodes the materials go to the view, in ConvertViewProperties. A toolkit instance
    // has no view of its own, so they go to the instance.
    if (instanceNode)
    {
        ConvertNodeMaterials(out, node, instance);
        if (!out.Ok())
            return out;
    }
    return AttachNodeProperties(out, node, instance);
}

// Makes up to two blocks of data, the visible properties and the hidden identifiers, and hands
// each to the owner.
Result RYNReader::AttachNodeProperties(Result& out, RynkHierarchy* node, varnel60::AttribOwner* owner)
{
    varnel60::UserData* properties = nullptr;
    varnel60::UserData* hidden = nullptr;
    ConvertNodeProperties(out, node, owner, properties, hidden);
    ConvertHiddenIdentifiers(out, node, hidden);
    for (varnel60::UserData* data : {properties, hidden})
        if (data)
        {
            // Data that is not handed over after a failure has no owner and is deleted here. The
            // loop goes on so that the second block is dealt with too.
            if (!out.Ok())
            {
                delete data;
                continue;
            }
            out.Merge(owner->AddAttribute(data));
        }
    return out;
}

// Returns the view of the node that an instance ends in, converting that node if it has no view
// yet. Null always comes with an error in the result, also when the instance ends in nothing.
varnel60::ProductRevisionView* RYNReader::PlacedNodeView(Result& out, RynkHierarchy* node)
{
    RynkHierarchy* placed = FinalPlacedNode(node);
    varnel60::ProductRevisionView* view = FindProductRevisionView(placed);
    // A node that only instances place, or that an instance places before it comes as a child, is
    // converted where it is first placed, as a child there would be.
    if (!view && placed)
    {
        // Later steps look up the source of the placed node and report an error when there is
        // none. It is the node that the instance's own source places.
        RynkHierarchy* const* source = SourceNodeMap.Find(node);
        if (source && !SourceNodeMap.Find(placed))
            if (RynkHierarchy* placedSource = FinalPlacedNode(*source))
                SourceNodeMap.Add(placed, placedSource);
        // Keeps the units of the placed node from staying in force for whoever asked for the view.
        const UnitScope scope(*this);
        Result sub;
        out.Merge(ConvertNodeOnce(sub, placed, &view));
        if (!out.Ok())
            return nullptr;
    }
    if (!view)
        ReportError(out, 5, __FILE__, __LINE__);
    return view;
}

// Converts a node once for each combination of node, units and file context. A part met twice
// under the same files in the same units shares one view; met under another file, it gets a second
// one.
Result RYNReader::ConvertNodeOnce(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    std::u16string context;
    for (const String& entry : FileContext)
        context += entry.Str();
    // The key is built before the conversion, since ConvertNode may change CurrentUnits and the
    // next lookup will come with the units from outside.
    auto key = std::make_tuple(node, static_cast<int>(CurrentUnits), std::move(context));
    auto found = ConvertedNodes.find(key);
    const ConvertedNode* known = found != ConvertedNodes.end() ? &found->second : nullptr;
    const std::pair<RynkHierarchy*, int> nodeInUnits(node, static_cast<int>(CurrentUnits));
    // Past the bound, a node that has been converted in these units gives its first view again.
    // One that has not is still converted, so each node gets a view.
    if (!known && ContextConversions >= MaxContextConversions)
    {
        auto first = FirstConversions.find(nodeInUnits);
        if (first != FirstConversions.end())
        {
            known = &first->second;
            // Reported once in a Read, however many places reuse a view.
            if (!ContextsBounded)
                out.AddError(2, 2, String("Shared nodes are converted again in more than ") +
                                       String::Format("%zu", MaxContextConversions) +
                                       String(" file contexts: later places reuse the node's first view and "
                                              "its \"RynFileContext\""));
            ContextsBounded = true;
        }
    }
    if (known)
    {
        *view = known->view;
        // Units and unit transform are left as a real conversion would leave them, because the
        // caller places the node by them.
        CurrentUnits = known->units;
        CurrentUnitTransform = known->unitTransform;
        return out;
    }
    Result sub;
    out.Merge(ConvertNode(sub, node, view));
    // A conversion that failed or made no view is not remembered, so the next place of the node
    // tries again.
    if (out.Ok() && *view)
    {
        const ConvertedNode converted{*view, CurrentUnits, CurrentUnitTransform};
        ConvertedNodes.emplace(std::move(key), converted);
        // The insertion fails when the node already has a conversion in these units, which makes
        // this one an extra context; only those count towards the bound.
        if (!FirstConversions.emplace(nodeInUnits, converted).second)
            ++ContextConversions;
    }
    return out;
}

// Files the node and CurrentNodeName under the id, so the name must be the node's own by now. The
// cast is not checked: the node has to be a RynkUnitHierarchy.
void RYNReader::RegisterNode(int id, RynkHierarchy* node)
{
    // The owned maps are null only when they could not be allocated.
    if (NodeNamesById)
        NodeNamesById->Add(id, CurrentNodeName);
    if (UnitNodesById)
        UnitNodesById->Add(id, static_cast<RynkUnitHierarchy*>(node));
}

void RYNReader::ForgetInstance(varnel60::Instance* instance)
{
    NodeInstanceMap.RemoveValue(instance);
}

// Does for product instances what ConvertInstance does for plain ones, but keeps a single instance
// for each node with an identifier: a later place sets its part, name and placement anew.
Result RYNReader::ConvertProductInstance(Result& out, RynkHierarchy* node,
                                         varnel60::ProductInstance** instanceOut)
{
    if (instanceOut)
        *instanceOut = nullptr;
    if (!node)
        return out;
    const int id = NodeId(node, -1);
    varnel60::Instance** known = NodeInstanceMap.Find(node);
    // A known instance of another kind gives null here and is reported as an error, not replaced.
    varnel60::ProductInstance* instance =
        known ? dynamic_cast<varnel60::ProductInstance*>(*known) : new varnel60::ProductInstance;
    if (!instance)
        return ReportError(out, 4, __FILE__, __LINE__);
    if (!known && id != -1)
        NodeInstanceMap.Add(node, instance);
    out.Merge(InstanceGraph->AddInstance(instance));
    if (!out.Ok())
    {
        if (!instance->GetOwner())
        {
            ForgetInstance(instance);
            delete instance;
        }
        return out;
    }
    if (instanceOut)
        *instanceOut = instance;
    varnel60::ProductRevisionView* view = nullptr;
    const bool instanceNode = node->isOfType(RynkInstance::classTypeID) == 1;
    if (instanceNode && !(view = PlacedNodeView(out, node)))
        return out;
    // The node's units hold for it and its placement, not for its later siblings.
    const UnitScope scope(*this);
    if (!instanceNode)
    {
        if (IsAssemblyNode(node) &&
            OptionText(m_options, "adapters/RYN/import/ProductStructure").UpperCase() == String("MIMIC") &&
            CanMimicSubtree(node))
        {
            varnel60::ProductInstance* mimicked = instance;
            ConvertMimicNode(out, node, mimicked);
            // ConvertMimicNode deletes the instance and sets the pointer to null when it fails.
            // Without this line the caller would keep the address stored above.
            if (instanceOut)
                *instanceOut = mimicked;
            // A node without a parent is the top of the structure, so its instance becomes a root
            // of the graph.
            if (out.Ok() && mimicked && !node->getParent())
                InstanceGraph->AddRootRef(mimicked);
            return out;
        }
        // The node's view entered the instance graph's parts when it was made.
        ConvertNodeOnce(out, node, &view);
        if (!out.Ok() || !view)
            return out;
    }
    out.Merge(instance->SetPartURI(view));
    if (out.Ok())
        out.Merge(instance->SetName(NodeName(node)));
    if (!out.Ok())
        return out;
    SetPlacement(out, node, instance, true);
    if (out.Ok() && instanceNode)
        ConvertNodeMaterials(out, node, instance);
    return out;
}

// Converts a node into an instance whose view refers to the node's own file. The instance may come
// from the caller or is made when null. On failure it is deleted in either case and the caller's
// pointer is set to null.
Result RYNReader::ConvertMimicNode(Result& out, RynkHierarchy* node, varnel60::ProductInstance*& instance)
{
    if (!node)
        return out;
    const int id = NodeId(node, -1);
    if (!instance)
    {
        instance = new varnel60::ProductInstance;
        if (!instance)
            return ReportError(out, 4, __FILE__, __LINE__);
        out.Merge(InstanceGraph->AddInstance(instance));
        if (!out.Ok())
        {
            delete instance;
            instance = nullptr;
            return out;
        }
    }
    if (id != -1 && !NodeInstanceMap.Find(node))
        NodeInstanceMap.Add(node, instance);
    // The node's units hold for it alone, not for its later siblings.
    const UnitScope scope(*this);
    const bool assembly = IsAssemblyNode(node);
    varnel60::ProductRevisionView* view = nullptr;
    if (assembly)
        ConvertMimicAssembly(out, node, &view);
    else
        ConvertMimicPart(out, node, &view);
    if (view)
    {
        if (varnel60::Representation* representation = view->AddRepresentation())
        {
            representation->SetName(String(assembly ? "RynkAssembly" : "RynkPart"));
            representation->SetFormat(varnel60::eRepresentationFormatTypeRYN);
            SetFileReference(out, node, representation, OwnFileName(node));
        }
        // The properties report straight into out here, not as warnings as in StartNode, so a
        // failure among them discards the node below.
        ConvertViewProperties(out, node, &view);
    }
    if (out.Ok() && view)
    {
        // The view joins the graph only now that everything on it has succeeded. Until this point
        // nothing owns it, which is why the failure path below may delete it.
        InstanceGraph->AddPart(view);
        out.Merge(instance->SetPartURI(view));
        if (out.Ok())
            out.Merge(instance->SetName(NodeName(node)));
        if (out.Ok())
            SetPlacement(out, node, instance, false);
        return out;
    }
    // No map may keep what goes: the instance, and a view that nothing owns.
    if (view && !view->GetOwner())
    {
        // The entry is removed only if it is this view; the node may be registered with another
        // one.
        if (varnel60::ProductRevisionView* const* registered = NodeViewMap.Find(node); registered && *registered == view)
            NodeViewMap.Remove(node);
        // Has to come before the delete, since it goes through the view itself.
        ReleaseHandlesOf(*view);
        delete view;
    }
    ForgetInstance(instance);
    InstanceGraph->DeleteInstance(instance);
    instance = nullptr;
    return out;
}

Result RYNReader::ConvertMimicAssembly(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    return ConvertMimicView(out, node, view, true);
}

Result RYNReader::ConvertMimicPart(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    return ConvertMimicView(out, node, view, false);
}

// Makes the view for both mimic kinds; an assembly differs in its type, in needing a known source
// node and in getting no bound. Once the view is handed out, a later failure leaves it to
// ConvertMimicNode to discard.
Result RYNReader::ConvertMimicView(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view,
                                   bool assembly)
{
    *view = nullptr;
    CurrentNodeName = NodeName(node);
    const int id = NodeId(node, 0);
    RegisterNode(id, node);
    auto* made = new varnel60::ProductRevisionView;
    if (!made)
        return ReportError(out, 4, __FILE__, __LINE__);
    out.Merge(made->SetType(assembly ? varnel60::ePartTypeAssembly : varnel60::ePartTypeSolid));
    if (out.Ok())
        out.Merge(made->SetName(CurrentNodeName));
    if (!out.Ok())
    {
        delete made;
        return out;
    }
    *view = made;
    RegisterProductRevisionView(node, made);
    ConvertNodeAttributes(out, node, made);
    // The node's own units win and become the current ones; without them it takes over those in
    // force around it.
    int units = OwnUnits(node);
    if (units == 0)
        units = CurrentUnits;
    else
        CurrentUnits = static_cast<RynkUnits>(units);
    // Cleared first, so that a node without any units does not keep the transform of the node
    // before it.
    CurrentUnitTransform = nullptr;
    if (units != 0)
    {
        if (!UseUnitTransform(out, static_cast<RynkUnits>(units)))
            return out;
    }
    if (assembly)
    {
        if (!SourceNodeMap.Find(node))
            return ReportError(out, 6, __FILE__, __LINE__);
        return out;
    }
    double factor = 1.0;
    Result sub;
    GetUnitFactor(sub, static_cast<RynkUnits>(units), factor);
    AddPartBound(node, made, factor);
    return out;
}

// Each unit has one transform, shared by all nodes in that unit. False is returned only with a
// failure in out; a unit that needs no transform gives true and a null CurrentUnitTransform.
bool RYNReader::UseUnitTransform(Result& out, RynkUnits units)
{
    varnel60::Transform** known = UnitTransforms.Find(units);
    if (known)
    {
        CurrentUnitTransform = *known;
        return true;
    }
    varnel60::Transform* transform = nullptr;
    MakeUnitTransform(out, units, &transform);
    if (!out.Ok())
        return false;
    if (transform)
    {
        // The graph takes the transform before the map remembers it, so the map holds only
        // transforms that have an owner.
        out.Merge(InstanceGraph->AddTransform(transform));
        if (!out.Ok())
            return false;
        UnitTransforms.Add(units, transform);
    }
    CurrentUnitTransform = transform;
    return true;
}

// The answer tells whether there is a view to go on with, not whether all went well: a view can
// come back along with an error in out.
bool RYNReader::StartNode(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    if (!node || !view)
        return false;
    if (IsAssemblyNode(node))
        ConvertAssembly(out, node, view);
    else
        ConvertPart(out, node, view);
    if (!*view)
        return false;
    // Materials, mass and sort order never stop the node, but what they report reaches the request.
    Result properties;
    MergeAsWarnings(out, ConvertViewProperties(properties, node, view));
    return true;
}

// Converts what belongs to a node after its view exists: PMI folders, model views and their list.
// The maps by id serve this one node and are emptied at the end, so entries of one node cannot be
// found from the next.
Result RYNReader::FinishNode(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                             bool foldersWithoutModelViews)
{
    const String choice = PMIChoice(m_options);
    // A node whose PMI an earlier place of it took has none left to give.
    if (!Taken(node, TakenPMI))
    {
        int folders = 0;
        node->numAttribs(RynkPMIFolder::classTypeID, folders);
        for (int i = 0; i < folders; ++i)
        {
            RynkAttrib* attrib = nullptr;
            int id = -1;
            if (PMIEntitiesById && node->getAttrib(RynkPMIFolder::classTypeID, i, attrib) == 1 && attrib &&
                static_cast<RynkPMIEntity*>(attrib)->getId(id) == 1 && id != -1)
                PMIEntitiesById->Add(id, static_cast<RynkPMIEntity*>(attrib));
        }
        const bool modelViews = !SwitchedOff(m_options, "adapters/RYN/import/ModelViews");
        varnel_api::Map<String, varnel60::ProductView*> viewsByKey;
        varnel_api::Map<RynkPMIModelView*, varnel60::ProductView*> viewsByModelView;
        const RynkReferenceMap* map = AssociationReferences(node);
        // Model views and folders never end the Read; what went wrong in them reaches it as warnings.
        if (modelViews)
        {
            // Model views come first because they are given both view maps while these are empty,
            // and the folder and list steps take them afterwards. With model views switched off
            // the folders work with an empty map.
            IntArrayMap associations;
            CollectModelViewAssociations(associations, node, map);
            Result step;
            MergeAsWarnings(out, ConvertModelView(step, node, view, associations, viewsByKey, viewsByModelView));
        }
        if (modelViews || foldersWithoutModelViews)
        {
            Result folders, containers;
            MergeAsWarnings(out, ConvertPMIFolders(folders, node, view, viewsByKey, 126));
            if (PMIContainers)
                MergeAsWarnings(out, ConvertPMIFolders(containers, node, view, viewsByKey, 229));
        }
        if (modelViews)
            ConvertModelViewList(out, node, view, viewsByModelView);
    }
    if (ModelViewsById)
        ModelViewsById->Clear();
    if (PMIEntitiesById)
        PMIEntitiesById->Clear();
    if (PartTransforms)
    {
        // The map owns its transforms, so they are deleted before the entries go.
        for (auto& entry : *PartTransforms)
            delete entry.second;
        PartTransforms->Clear();
    }
    // From now on a later place of this node skips the block above. With the choice NONE the PMI
    // is not marked and stays with the node.
    if (choice != String("NONE"))
        Take(node, TakenPMI);
    return out;
}

namespace
{
// Accepts only relative names whose steps all lead downwards. The name "sub/part.ryn" passes,
// while "/part.ryn", "../part.ryn", "sub//part.ryn" and any name with a backslash or a null
// character do not.
bool StaysBelow(const String& name)
{
    if (name.IsEmpty() || name[0] == u'/' || name.Find(u'\\') >= 0 || name.Find(u'\0') >= 0)
        return false;
    std::size_t start = 0;
    // The end counts as a start too: in "sub/" the second step begins at 4, the length, is empty
    // and refuses the name.
    while (start <= name.Length())
    {
        long slash = name.Find(u'/', start);
        const std::size_t end = slash < 0 ? name.Length() : static_cast<std::size_t>(slash);
        const String step = name.Substring(start, end - start);
        if (step.IsEmpty() || step == String(".") || step == String(".."))
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

// Points the representation at the node's file under BasePath. An empty name sets nothing and
// reports nothing. The two texts are joined without a separator, so BasePath has to bring its own.
void RYNReader::SetFileReference(Result& out, RynkHierarchy* node, varnel60::Representation* representation,
                                 const String& fileName)
{
    if (fileName.IsEmpty())
        return;
    if (StaysBelow(fileName))
    {
        out.Merge(representation->SetExternalRefURI(BasePath + fileName));
        return;
    }
    out.AddError(2, 2,
                 String("The file name \"") + fileName + String("\" of \"") + NodeName(node) +
                     String("\" leaves the directory of the RYN file: the part gets no file reference"));
}

} // namespace rynadapter
