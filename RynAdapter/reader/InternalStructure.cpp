// The converting reader's Read and its structure walk: assemblies, parts and the node-by-node steps after
// each view (PMI folders, model views and the hand-over of the node's PMI).
#include <unordered_set>
#include <vector>

#include "common/EntityKeepAliveList.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "reader/NodeQueries.h"
#include "reader/ReaderOptions.h"
#include "reader/RYNReaderInternal.h"
#include "reader/Units.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkReference.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Goes by the view's type, not the node's: ConvertAssembly retypes an assembly without instances
// as solid, so such a view counts here too.
bool IsSolid(const varnel60::ProductRevisionView* view)
{
    return view->GetType() == varnel60::ePartTypeSolid;
}

// Restores the enclosing assembly's units and drops the file context entry an assembly pushed, on every
// way out of its conversion.
class AssemblyScope
{
public:
    // The enclosing units are copied here, so the scope has to be made before ConvertAssembly
    // overwrites ParentUnits.
    AssemblyScope(RYNReader& reader) : m_reader(reader), m_parentUnits(reader.ParentUnits) {}
    ~AssemblyScope()
    {
        m_reader.ParentUnits = m_parentUnits;
        // Scopes of nested assemblies end in reverse order, so the last entry is the one this
        // scope appended.
        if (m_pushed)
            m_reader.FileContext.RemoveAt(m_reader.FileContext.Count() - 1);
    }
    // To be called at most once per scope, since the destructor removes a single entry.
    void Push(const String& entry)
    {
        m_reader.FileContext.Append(entry);
        m_pushed = true;
    }
    // A copy would restore the units and remove a context entry a second time.
    AssemblyScope(const AssemblyScope&) = delete;
    AssemblyScope& operator=(const AssemblyScope&) = delete;

private:
    RYNReader& m_reader;
    RynkUnits m_parentUnits;
    bool m_pushed = false;
};
} // namespace

// Runs one conversion from set-up to finished document. The caller's document pointer is cleared
// before the first check, so an early return leaves null there. Host exceptions are turned into a
// reported result; exceptions of other types pass through to the caller.
Result RYNReaderInternal::Read(Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot,
                               varnel60::Document** document)
{
    if (document)
        *document = nullptr;
    if (!root || !sourceRoot)
        return Result();
    // Declared outside the try block, so it is still in force while the handler reports the error.
    const ReadScope scope(*this);
    try
    {
        if (!BeginRead(out, root, sourceRoot))
            return out;
        // Only remembered here; the reference map is built from it when References() is first
        // asked.
        m_referenceRoot = RynkEntityRef(root);
        out.Merge(CreateDocument(root, document));
        varnel60::ProductRevisionView* first = InstanceGraph ? InstanceGraph->GetPart(0) : nullptr;
        // The source file is attached to the first part of the graph alone, and only when neither
        // kind of representation already refers to the RYN data.
        if (first && Document && !FileRepresentations && !PartRepresentations)
            AttachSource(root, first);
        return out;
    }
    catch (const varnel_api::Exception& e)
    {
        out = Result(e.GetCode(), e.GetMessage());
        return ReportError(out, 1, "RynReader::Read");
    }
}

// Links the view to the hierarchy it came from through a chain: associated data set, data set,
// external file and, as the file's location, a handle on the root.
void RYNReaderInternal::AttachSource(RynkHierarchy* root, varnel60::ProductRevisionView* view)
{
    varnel60::AssociatedDataSet* associated = view->AddAssociatedDataSet();
    varnel60::DataSet* dataSet = Document->AddDataSet();
    varnel60::ExternalFile* file = Document->AddExternalFile();
    if (!associated || !dataSet || !file)
        return;
    associated->SetRole(String("source"));
    associated->SetDataSetURI(dataSet);
    dataSet->AddMemberURI(file);
    file->SetFormat(String("RYN"));
    // The root is kept alive only once the file has accepted the handle to it.
    if (file->SetLocationURI(varnel_api::Handle(root, String("RYN"))).Ok())
        KeepEntityAlive(root);
}

// Builds the map on first use, so a Read that never needs references does not pay for the walk.
// The result can be null, for instance when the toolkit makes no map.
const RynkReferenceMap* RYNReaderInternal::References()
{
    if (m_referenceRoot)
    {
        // The local reference holds the root during the walk, while the member is released first
        // so that the map is built, or fails to be built, only once.
        const RynkEntityRef root = m_referenceRoot;
        m_referenceRoot.release();
        if (RynkReferenceMap* map = RynkEntityFactory::createReferenceMap())
        {
            ReferenceMap.reset(map);
            AddToReferenceMap(static_cast<RynkHierarchy*>(root.get()), map);
        }
    }
    return static_cast<const RynkReferenceMap*>(ReferenceMap.get());
}

// Enters the node under each non-empty reference id, then goes down. Two sets bound the work:
// m_mappedNodes stops a node from being entered twice, m_mappedChildren stops a child list from
// being walked twice.
void RYNReaderInternal::AddToReferenceMap(RynkHierarchy* node, RynkReferenceMap* map, int depth)
{
    // An instance may place an assembly above it in a hierarchy built in memory: the walk stops at the
    // nesting that files allow.
    if (!node || !map || depth > kMaxNesting || !m_mappedNodes.insert(node).second)
        return;
    for (int kind : {6, 1, 3, 2, 4, 5})
    {
        RynkString id;
        if (node->getReferenceId(kind, id) && !id.isEmpty())
            map->add(id, node);
    }
    if (node->isOfType(RynkPart::classTypeID) == 1)
        return;
    // From here on the instanced assembly stands in for the instance, so that its children are
    // reached. Two instances of one assembly are each entered under their own ids, but the second
    // stops at the child list.
    if (node->isOfType(RynkInstance::classTypeID) == 1)
    {
        node = static_cast<RynkInstance*>(node)->getInstancedNode();
        if (!IsAssemblyNode(node))
            return;
    }
    if (!m_mappedChildren.insert(node).second)
        return;
    const int count = ChildCount(node);
    for (int i = 0; i < count; ++i)
        if (RynkHierarchy* child = ChildAt(node, i))
            AddToReferenceMap(child, map, depth + 1);
}

Result RYNReaderInternal::ConvertProductStructure(Result& out, RynkHierarchy* root,
                                                  varnel60::InstanceGraph** graph)
{
    if (!graph || !*graph)
        return out;
    // Kept in the member because the later steps, and Read after them, reach the graph through it.
    InstanceGraph = *graph;
    varnel60::Transform* transform = nullptr;
    MakeUnitTransform(out, CurrentUnits, &transform);
    if (out.Ok() && transform)
    {
        // The graph must accept the transform before it becomes current. It is also stored under
        // its units in UnitTransforms.
        out.Merge(InstanceGraph->AddTransform(transform));
        if (out.Ok())
        {
            CurrentUnitTransform = transform;
            UnitTransforms.Add(CurrentUnits, transform);
        }
    }
    varnel60::Instance* instance = nullptr;
    ConvertInstance(out, root, &instance);
    if (out.Ok() && instance)
        InstanceGraph->AddRootRef(instance);
    return out;
}

// Makes the node's view, then runs the finishing steps. With PartRepresentations a solid view gets
// those steps only if the PMI choice contains "PART": PART_ONLY and PART_AND_ASM go on, ASM_ONLY
// stops here.
Result RYNReaderInternal::ConvertNode(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    if (!StartNode(out, node, view))
        return out;
    const String choice = PMIChoice(m_options);
    if (PartRepresentations && IsSolid(*view) && choice.Find(String("PART")) < 0)
        return out;
    return FinishNode(out, node, *view, true);
}

Result RYNReaderInternal::AddFileName(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView* view,
                                      const String& fileName)
{
    CurrentFileName = fileName;
    String context;
    // Entries run from the outermost assembly inwards: "a/" and "b/" give "a/b/".
    for (const String& entry : FileContext)
        context += entry;
    if (varnel60::UserData* data = MakeFileNameUserData(fileName, FileContext.IsEmpty() ? nullptr : &context))
        out.Merge(view->AddAttribute(data));
    // A top node without a parent gets the external reference only if it is a part.
    if (FileRepresentations && (node->getParent() || node->isOfType(RynkPart::classTypeID) == 1))
        if (varnel60::Representation* representation = view->AddRepresentation())
        {
            representation->SetFormat(varnel60::eRepresentationFormatTypeRYN);
            representation->SetExternalRefURI(fileName);
        }
    return out;
}

// A node's own units win; 0 means it has none, and then the resolved units are used if the map
// lists the node. Otherwise the current units stay. Only own units change the unit transform.
RynkUnits RYNReaderInternal::ApplyNodeUnits(Result& out, RynkHierarchy* node)
{
    const int units = OwnUnits(node);
    if (units != 0)
        CurrentUnits = static_cast<RynkUnits>(units);
    else if (ResolvedUnitsMap)
        if (const RynkUnits* resolved = ResolvedUnitsMap->Find(node))
            CurrentUnits = *resolved;
    if (units != 0)
        UseUnitTransform(out, static_cast<RynkUnits>(units));
    return CurrentUnits;
}

// Converts an assembly in a fixed order: view, file name, units, children, then validation,
// features and PMI. The children overwrite the reader's current file name and units, so these are
// put back before the last three steps.
Result RYNReaderInternal::ConvertAssembly(Result& out, RynkHierarchy* node,
                                          varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    if (!node || !view)
        return out;
    StartView(out, node, view, varnel60::ePartTypeAssembly, -1);
    if (!out.Ok() || !*view)
        return out;
    varnel60::ProductRevisionView* made = *view;
    AssemblyScope scope(*this);
    const String fileName = OwnFileName(node);
    if (!fileName.IsEmpty())
    {
        // Comes before Push, so the assembly's own name is recorded with the context of the
        // assemblies around it, while its children also see the folder pushed below.
        AddFileName(out, node, made, fileName);
        // Drops the last four characters, then keeps the text up to the last separator:
        // "sub/gear.asm" becomes "sub/gear" and pushes "sub/". A bare "gear.asm" has no separator
        // and pushes nothing.
        const String shortened = fileName.Substring(0, fileName.Length() > 4 ? fileName.Length() - 4 : 0);
        long cut = -1;
        // The index is signed so that the loop can end below 0, also for an empty text.
        for (long i = static_cast<long>(shortened.Length()) - 1; i >= 0 && cut < 0; --i)
            if (shortened[static_cast<std::size_t>(i)] == u'/' ||
                shortened[static_cast<std::size_t>(i)] == u'\\')
                cut = i;
        if (cut >= 0)
            scope.Push(shortened.Substring(0, static_cast<std::size_t>(cut) + 1));
    }
    const RynkUnits units = ApplyNodeUnits(out, node);
    if (!out.Ok())
        return out;
    // The node must have been paired with its source node beforehand; the child loop below does
    // this for each child before converting it.
    RynkHierarchy* const* source = SourceNodeMap.Find(node);
    if (!source)
        return ReportError(out, 6, __FILE__, __LINE__);
    RynkHierarchy* sourceNode = *source;
    ParentUnits = CurrentUnits;

    ConfigOption* option =
        m_options ? m_options->Find(String("adapters/RYN/import/SubNodeHierarchy")) : nullptr;
    const String treatment = option ? option->GetStringValue() : String("RETAIN");
    const int count = ChildCount(node);
    // Stays true for an assembly without children, and the loop ends at the first child that is
    // not a sub-node.
    bool allSubNodes = true;
    for (int i = 0; i < count && allSubNodes; ++i)
        allSubNodes = IsSubNode(ChildAt(node, i));
    const bool discard =
        treatment == String("DISCARD") || (treatment == String("DISCARD_IF_ALL") && allSubNodes);
    // Here the whole assembly becomes one representation and no child is converted. With DISCARD
    // and mixed children this is false, and the loop merges just the sub-node parts.
    const bool byReference = (treatment == String("DISCARD") || treatment == String("DISCARD_IF_ALL")) &&
                             allSubNodes && PartRepresentations;
    const RynkString hiddenKey("__PLM_PS_Hidden");
    if (byReference)
        RegisterSubtree(node, true, MakeNodeRepresentation(node, made, out));
    else
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = ChildAt(node, i);
            if (!child)
                continue;
            // Children are paired by position, so both hierarchies must list them in the same
            // order.
            SourceNodeMap.Add(child, ChildAt(sourceNode, i));
            // A sub-node that is not a part is still converted as an instance, even when
            // discarding.
            if (discard && IsSubNode(child) && child->isOfType(RynkPart::classTypeID) == 1)
            {
                MergeSubNodePart(out, child, made);
                if (!out.Ok())
                    return out;
                continue;
            }
            RynkProperty* hidden = nullptr;
            // Having the property is enough to skip the child; its value is not read.
            if (!HiddenNodes && child->getProperty(hiddenKey, hidden))
                continue;
            varnel60::Instance* instance = nullptr;
            {
                const PathScope path(*this, child);
                ConvertInstance(out, child, &instance);
            }
            if (!out.Ok())
                return out;
            if (instance)
                made->AddInstanceRef(instance);
        }
    // Holds for an empty assembly as well as for one whose children were all merged, skipped or
    // registered by reference. It must precede the PMI choice below, which asks IsSolid.
    if (made->NumberOfInstanceRefs() == 0)
        made->SetType(varnel60::ePartTypeSolid);
    if (!fileName.IsEmpty())
        CurrentFileName = fileName;
    CurrentUnits = units;

    ConvertNodeValidation(node, made, 1);
    if (!SwitchedOff(m_options, "adapters/RYN/general/Features"))
        ConvertNodeFeatures(out, node, made);
    const String choice = PMIChoice(m_options);
    if ((choice == String("PART_AND_ASM") ||
         (choice == String("ASM_ONLY") && (!PartRepresentations || !IsSolid(made)))) &&
        !Taken(node, TakenPMI))
        ConvertNodePMI(out, node, made);
    return out;
}

// Hands the part's new representations to the view, which owns those it accepts. A refused one has
// its handles released and is deleted, but its pointer stays in the array, so callers must check
// the result before using the array.
Result RYNReaderInternal::AddPartRepresentations(Result& out, RynkHierarchy* part,
                                                 varnel60::ProductRevisionView* view,
                                                 Array<varnel60::Representation*>& representations)
{
    ConvertPartRepresentations(out, static_cast<RynkPart*>(part), representations);
    // What was made before a failed step stays with the view.
    for (std::size_t i = 0; i < representations.Count(); ++i)
    {
        Result added = view->AddRepresentation(representations[i]);
        if (!added.Ok())
        {
            ReleaseHandlesOf(*representations[i]);
            delete representations[i];
        }
        out.Merge(added);
    }
    return out;
}

// Puts a sub-node part into the assembly's view instead of making an instance for it.
Result RYNReaderInternal::MergeSubNodePart(Result& out, RynkHierarchy* child,
                                           varnel60::ProductRevisionView* view)
{
    // The part's representations come under its own name and units.
    UnitScope units(*this);
    const String assemblyName = CurrentNodeName;
    RynkString name;
    CurrentNodeName = String();
    if (child->getName(name) == 1)
        ToVARNELString(name, CurrentNodeName);
    ApplyNodeUnits(out, child);
    Array<varnel60::Representation*> representations;
    if (out.Ok())
        AddPartRepresentations(out, child, view, representations);
    // Put back before the result is checked, so a failed part does not leave its name behind.
    CurrentNodeName = assemblyName;
    if (!out.Ok())
        return out;
    varnel60::Representation* first = representations.IsEmpty() ? nullptr : representations[0];
    NodeRepresentationMap.Add(child, first);
    if (first)
    {
        // The view belongs to the assembly, so the part's attributes and mass properties go to its
        // first representation. A part without one loses neither its map entry, which is then
        // null, nor the merge's success.
        ConvertNodeAttributes(out, child, first);
        ConvertMassProperties(out, child, first);
    }
    return out;
}

Result RYNReaderInternal::ConvertPart(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    if (!node || !view)
        return out;
    StartView(out, node, view, varnel60::ePartTypeSolid, -1);
    if (!out.Ok() || !*view)
        return out;
    varnel60::ProductRevisionView* made = *view;
    const String fileName = OwnFileName(node);
    if (!fileName.IsEmpty())
        AddFileName(out, node, made, fileName);
    else if (FileRepresentations)
    {
        RynkString location;
        if (node->isOfType(RynkPart::classTypeID) == 1 &&
            static_cast<RynkPart*>(node)->getFileLocation(location) == 1 && !location.isEmpty())
            if (varnel60::Representation* representation = made->AddRepresentation())
            {
                String text;
                ToVARNELString(location, text);
                representation->SetFormat(varnel60::eRepresentationFormatTypeRYN);
                representation->SetExternalRefURI(text);
            }
    }
    ApplyNodeUnits(out, node);
    if (!out.Ok())
        return out;
    // A view that arrives again, as for a part used twice, gets its representations only the first
    // time; the steps after this block still run.
    if (ConvertedPartViews.insert(made).second)
    {
        if (PartRepresentations && !FileRepresentations)
            MakeNodeRepresentation(node, made, out);
        else
        {
            Array<varnel60::Representation*> representations;
            AddPartRepresentations(out, node, made, representations);
            if (!out.Ok())
                return out;
        }
    }
    ConvertNodeValidation(node, made, 1);
    if (!SwitchedOff(m_options, "adapters/RYN/general/Features"))
        ConvertNodeFeatures(out, node, made);
    const String choice = PMIChoice(m_options);
    if ((choice == String("PART_ONLY") || choice == String("PART_AND_ASM")) && !Taken(node, TakenPMI))
        ConvertNodePMI(out, node, made);
    return out;
}

// Makes a representation that carries a handle to the node instead of converted geometry. The
// returned pointer is for lookup only, as the view has been given the representation; failures are
// merged into collected.
varnel60::Representation* RYNReaderInternal::MakeNodeRepresentation(RynkHierarchy* node,
                                                                    varnel60::ProductRevisionView* view,
                                                                    Result& collected)
{
    auto* representation = new varnel60::Representation;
    if (!representation)
        return nullptr;
    const bool assembly = node->isOfSubType(RynkAssembly::classTypeID) == 1;
    collected.Merge(representation->SetName(String(assembly ? "RynkAssembly" : "RynkPart")));
    collected.Merge(representation->SetFormat(varnel60::eRepresentationFormatTypeRYN));
    Result handed = representation->AddHandle(varnel_api::Handle(node, String("RYN")));
    handed.Merge(view->AddRepresentation(representation));
    // Kept only when the document holds the handle, so that the host's Release finds every listing.
    if (handed.Ok())
        KeepEntityAlive(node);
    collected.Merge(handed);
    const String fileName = OwnFileName(node);
    if (!fileName.IsEmpty())
        representation->SetExternalRefURI(fileName);
    return representation;
}

// Maps every node below the assembly to the one representation that stands for them all. An
// explicit stack replaces recursion, and the assembly passed in gets no entry unless it turns up
// as a child.
void RYNReaderInternal::RegisterSubtree(RynkHierarchy* assembly, bool clear,
                                        varnel60::Representation* representation)
{
    // Each node once: a subtree that shares its levels has twice the paths a level down.
    std::vector<RynkHierarchy*> pending{assembly};
    std::unordered_set<const RynkHierarchy*> registered;
    while (!pending.empty())
    {
        RynkHierarchy* node = pending.back();
        pending.pop_back();
        const int count = ChildCount(node);
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = ChildAt(node, i);
            if (!child || !registered.insert(child).second)
                continue;
            // File names are cleared only on a hierarchy of this Read's own.
            if (clear && OwnHierarchy)
                child->setFileName(RynkString());
            NodeRepresentationMap.Add(child, representation);
            if (IsAssemblyNode(child))
                pending.push_back(child);
        }
    }
}
} // namespace rynadapter
