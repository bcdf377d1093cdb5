// The reader that keeps geometry in the RYN files: its Read, structure walk, assemblies, parts and their
// one representation each.
#include "reader/RYNReaderExternal.h"

#include "common/EntityKeepAliveList.h"
#include "common/StringConversions.h"
#include "reader/NodeQueries.h"
#include "reader/ReaderOptions.h"
#include "reader/Units.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr const char* kProductStructure = "adapters/RYN/import/ProductStructure";

// Gives null both for a node that was never mapped and for one mapped to null. ConvertAssembly can
// store a null when the source tree has no child at that index, so callers treat the two alike and
// report error 6.
RynkHierarchy* SourceOf(const SourceNodeField& map, RynkHierarchy* node)
{
    RynkHierarchy* const* source = map.Find(node);
    return source ? *source : nullptr;
}
} // namespace

RYNReaderExternal::RYNReaderExternal(ConfigOptionList* options, MessageLog* log) : RYNReader(options, log) {}

// Clears the caller's document pointer before any check, so an early return can't leave a stale
// one. A missing root returns a default Result and leaves out as it was.
Result RYNReaderExternal::Read(Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot,
                               varnel60::Document** document)
{
    if (document)
        *document = nullptr;
    if (!root || !sourceRoot)
        return Result();
    // Declared outside the try block, so the scope is still open while the catch clause reports
    // the error.
    const ReadScope scope(*this);
    try
    {
        if (!BeginRead(out, root, sourceRoot))
            return out;
        return out.Merge(CreateDocument(root, document));
    }
    catch (const varnel_api::Exception& e)
    {
        // Replaces out instead of merging, so what was gathered before the exception is dropped
        // and the exception's code and message stand alone.
        out = Result(e.GetCode(), e.GetMessage());
        return ReportError(out, 1, "RynReader::Read");
    }
}

// The graph must already exist: a null graph is not created here, and the call returns with
// nothing converted.
Result RYNReaderExternal::ConvertProductStructure(Result& out, RynkHierarchy* root,
                                                  varnel60::InstanceGraph** graph)
{
    if (!graph || !*graph)
        return out;
    InstanceGraph = *graph;
    if (!UseUnitTransform(out, CurrentUnits))
        return out;
    if (OptionText(m_options, kProductStructure).UpperCase() == String("MIMIC"))
    {
        // Only PMI "NONE" together with ModelViews "false" makes this false. Any other ModelViews
        // text, "0" for example, counts as needing the full structure.
        const bool needed = PMIChoice(m_options) != String("NONE") ||
                            OptionText(m_options, "adapters/RYN/import/ModelViews").LowerCase() != String("false");
        if (needed)
        {
            if (!IsShatteredStructure(root))
            {
                out.AddError(6, 1,
                             String("Shattering file in order to fully expand file structure as required by "
                                    "PMIOption/ModelView options"));
                // The change goes into the option list itself, because ConvertPartRepresentations
                // reads the same option later and must then attach handles instead of file
                // references.
                if (ConfigOption* option = m_options ? m_options->Find(String(kProductStructure)) : nullptr)
                    option->SetValue("SHATTERED");
            }
        }
        else if (CanMimicFileStructure(root))
        {
            varnel60::ProductInstance* instance = nullptr;
            ConvertMimicNode(out, root, instance);
            // Only a node without a parent becomes a root of the graph. When the walk starts below
            // the top, the instance is made but not registered as a root.
            if (out.Ok() && instance && !root->getParent())
                InstanceGraph->AddRootRef(instance);
            return out;
        }
    }
    // The full walk also serves MIMIC requests that need PMI or model views, and those whose file
    // structure can't be mimicked.
    varnel60::ProductInstance* instance = nullptr;
    ConvertProductInstance(out, root, &instance);
    if (out.Ok() && instance && !root->getParent())
        InstanceGraph->AddRootRef(instance);
    return out;
}

Result RYNReaderExternal::ConvertNode(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    if (!StartNode(out, node, view))
        return out;
    return FinishNode(out, node, *view, false);
}

// Shared start of assemblies and parts. Callers must pass a non-null view. Besides units, it
// leaves CurrentUnits and CurrentUnitTransform set for whatever is converted next.
Result RYNReaderExternal::ConvertHead(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view,
                                      varnel60::ePartType type, RynkUnits& units)
{
    StartView(out, node, view, type, 0);
    if (!out.Ok() || !*view)
        return out;
    AddOwnFileName(out, node, *view);
    units = static_cast<RynkUnits>(OwnUnits(node));
    // The node's own units win, then its entry in ResolvedUnitsMap, then the CurrentUnits already
    // in force. A node with unknown units and no entry therefore inherits, and units stays unknown
    // only if CurrentUnits was.
    if (units == RynkUnitsUnknown)
    {
        if (const RynkUnits* resolved = ResolvedUnitsMap ? ResolvedUnitsMap->Find(node) : nullptr)
            CurrentUnits = *resolved;
        units = CurrentUnits;
    }
    else
        CurrentUnits = units;
    // Cleared first so that a node with unknown units doesn't keep the transform of the node
    // before it.
    CurrentUnitTransform = nullptr;
    if (units != RynkUnitsUnknown)
        UseUnitTransform(out, units);
    return out;
}

Result RYNReaderExternal::ConvertAssembly(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    if (!node || !view)
        return out;
    RynkUnits units = RynkUnitsUnknown;
    ConvertHead(out, node, view, varnel60::ePartTypeAssembly, units);
    if (!out.Ok() || !*view)
        return out;
    varnel60::ProductRevisionView* made = *view;
    RynkHierarchy* source = SourceOf(SourceNodeMap, node);
    // Children are paired with those of the source node by index, so the walk can't go on without
    // it.
    if (!source)
        return ReportError(out, 6, __FILE__, __LINE__);
    const RynkUnits parentUnits = ParentUnits;
    // Children see this assembly's units as their parent's. The old value is put back after the
    // loop, also when a child fails.
    ParentUnits = CurrentUnits;
    const int count = ChildCount(node);
    for (int i = 0; i < count && out.Ok(); ++i)
    {
        RynkHierarchy* child = ChildAt(node, i);
        if (!child)
            continue;
        // Must come before the child is converted, since both ConvertAssembly and
        // ConvertPartRepresentations look their node up here. A skipped null child still advances
        // i, so the later pairs stay aligned.
        SourceNodeMap.Add(child, ChildAt(source, i));
        varnel60::ProductInstance* instance = nullptr;
        {
            const PathScope path(*this, child);
            ConvertProductInstance(out, child, &instance);
        }
        if (out.Ok() && instance)
            made->AddInstanceRef(instance);
    }
    ParentUnits = parentUnits;
    if (!out.Ok())
        return out;
    // A nested assembly leaves its own file name in CurrentFileName, so this node's name is set
    // again after the children.
    const String fileName = OwnFileName(node);
    if (!fileName.IsEmpty())
        CurrentFileName = fileName;
    // Each child's ConvertHead may have changed CurrentUnits; the steps below belong to this
    // assembly.
    CurrentUnits = units;

    ConvertNodeValidation(node, made, 1);
    if (!SwitchedOff(m_options, "adapters/RYN/general/Features"))
        ConvertNodeFeatures(out, node, made);
    const String choice = PMIChoice(m_options);
    if (choice != String("NONE") && choice != String("PART_ONLY") && !Taken(node, TakenPMI))
        ConvertNodePMI(out, node, made);
    return out;
}

Result RYNReaderExternal::ConvertPart(Result& out, RynkHierarchy* node, varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    if (!node || !view)
        return out;
    // A part's own file is not the file of the parts after it: they are in their assembly's.
    struct FileNameScope
    {
        String& name;
        const String kept;
        // Runs on every way out of ConvertPart, early returns included.
        ~FileNameScope() { name = kept; }
    } fileScope{CurrentFileName, CurrentFileName};
    RynkUnits units = RynkUnitsUnknown;
    ConvertHead(out, node, view, varnel60::ePartTypeSolid, units);
    if (!out.Ok() || !*view)
        return out;
    varnel60::ProductRevisionView* made = *view;
    // A view that comes back a second time gets no second representation, but the steps after this
    // block still run for it.
    if (ConvertedPartViews.insert(made).second)
    {
        Array<varnel60::Representation*> representations;
        ConvertPartRepresentations(out, static_cast<RynkPart*>(node), representations);
        for (std::size_t i = 0; i < representations.Count(); ++i)
        {
            if (out.Ok())
                out.Merge(made->AddRepresentation(representations[i]));
            // After a failure, representations that no view has taken are deleted here; one with
            // an owner is left to it.
            if (!out.Ok() && !representations[i]->GetOwner())
                delete representations[i];
        }
        if (!out.Ok())
            return out;
    }
    double factor = 1.0;
    if (units != RynkUnitsUnknown)
    {
        // A failed factor lookup is kept out of the part's result, so it doesn't fail the
        // conversion.
        Result ignored;
        GetUnitFactor(ignored, units, factor);
    }
    AddPartBound(node, made, factor);
    ConvertNodeValidation(node, made, 1);
    if (!SwitchedOff(m_options, "adapters/RYN/general/Features"))
        ConvertNodeFeatures(out, node, made);
    const String choice = PMIChoice(m_options);
    // Mirror of the test in ConvertAssembly: "ASM_ONLY" skips parts, "PART_ONLY" skips assemblies,
    // and "NONE" skips both.
    if (choice != String("NONE") && choice != String("ASM_ONLY") && !Taken(node, TakenPMI))
        ConvertNodePMI(out, node, made);
    return out;
}

Result RYNReaderExternal::ConvertPartRepresentations(Result& out, RynkPart* part,
                                                     Array<varnel60::Representation*>& reps)
{
    if (!part)
        return out;
    if (!SourceOf(SourceNodeMap, part))
        return ReportError(out, 6, __FILE__, __LINE__);
    const String structure = OptionText(m_options, kProductStructure).UpperCase();
    auto* representation = new varnel60::Representation;
    if (!representation)
        return ReportError(out, 4, __FILE__, __LINE__);
    out.Merge(representation->SetName(String("RynkPart")));
    if (out.Ok())
        out.Merge(representation->SetFormat(varnel60::eRepresentationFormatTypeRYN));
    // Unless the structure is SHATTERED, the representation points to a file: the part's own if it
    // has one, otherwise CurrentFileName.
    if (out.Ok() && structure != String("SHATTERED"))
    {
        const String own = OwnFileName(part);
        SetFileReference(out, part, representation, own.IsEmpty() ? CurrentFileName : own);
    }
    else if (out.Ok())
    {
        out.Merge(representation->AddHandle(varnel_api::Handle(part, String("RYN"))));
        // The handle refers to the part entity itself, so the entity is kept alive once the handle
        // has been added.
        if (out.Ok())
            KeepEntityAlive(part);
    }
    if (!out.Ok())
    {
        // Not yet in reps, so the caller could not free it.
        delete representation;
        return out;
    }
    // From here the caller must free the representation until a view owns it.
    reps.Append(representation);
    return out;
}

} // namespace rynadapter
