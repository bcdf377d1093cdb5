// A part's representations: which kinds of its data appear (IncludeRepresentations) and which of them are
// converted into kernel bodies (ConvertRepresentations); what is included but not converted stays in the
// RYN file behind a location reference. The representations of a part refer to each other in a ring.
#include <memory>

#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "gelmorite/gk.h"
#include "reader/RYNReaderInternal.h"
#include "reader/RepresentationOptions.h"
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// A representation of the reader's until it is handed to the list.
struct Pending
{
    varnel60::Representation* rep = nullptr;
    ~Pending() { delete rep; }
    // Leaves null behind, so that the destructor does not delete what the list now holds.
    varnel60::Representation* Release()
    {
        varnel60::Representation* r = rep;
        rep = nullptr;
        return r;
    }
};
} // namespace

// Collects kernel data in one main representation, while the other steps append their own to the
// list. A failing step ends the conversion; main is then deleted by Pending, and what the list
// already holds stays there.
Result RYNReaderInternal::ConvertPartRepresentations(Result& out, RynkPart* part,
                                                     Array<varnel60::Representation*>& representations)
{
    if (!part)
        return out;
    RynkHierarchy* const* found = SourceNodeMap.Find(part);
    if (!found)
        return ReportError(out, 6, __FILE__, __LINE__);
    // The brep, the kernel bodies and the wireframes are read from the part itself, the primitive,
    // point set and polygon steps from its source. A source that is not a part is replaced by the
    // part.
    RynkPart* source = *found && (*found)->isOfType(RynkPart::classTypeID) == 1 ? static_cast<RynkPart*>(*found)
                                                                                : part;
    // With either of these set, the part gets no representations here and the list stays as it
    // was.
    if (FileRepresentations || PartRepresentations)
        return out;

    Pending main;
    main.rep = new varnel60::Representation;
    if (!main.rep)
        return ReportError(out, 4, __FILE__, __LINE__);
    Array<String> include = ListOption(m_options, kIncludeRepresentations, "ALL");
    // One kind of polygon set is enough to run the polygon step: asking for POINTSET alone adds
    // SOMEPOLY, which the test before ConvertPolygonStep looks for.
    if (Holds(include, {"TRISTRIPSET", "POINTSET", "LINESTRIPSET", "POLYGONSET"}))
        include.Append(String("SOMEPOLY"));
    if (Holds(include, {"BOXSET", "CYLINDERSET", "PYRAMIDSET", "SPHERESET", "TRIPRISMSET"}))
        include.Append(String("SOMEPRIM"));
    const Array<String> convert = ListOption(m_options, kConvertRepresentations, "");

    // The ring is made whatever step ends the conversion.
    struct Ring
    {
        Array<varnel60::Representation*>& list;
        // Runs at each return below. Three representations refer to each other as 0 to 1, 1 to 2
        // and 2 to 0; a single one gets no reference, as it would point at itself.
        ~Ring()
        {
            const std::size_t n = list.Count();
            if (n >= 2)
                for (std::size_t i = 0; i < n; ++i)
                    list[i]->SetEquivalentRef(list[(i + 1) % n]);
        }
    } ring{representations};

    int topologyMesh = 0;
    RynkBrep* brep = nullptr;
    if (Holds(include, {"ALL", "BREP"}) && part->getBrep(brep) == 1 && brep)
    {
        // ConvertBrep either fills main or puts a new representation in current. A new one goes to
        // the list before the result is checked, so that it has an owner even when the step
        // failed, and main stays free for the kernel bodies.
        varnel60::Representation* current = main.rep;
        ConvertBrep(out, part, current, topologyMesh);
        if (current != main.rep)
            representations.Append(current);
        if (!out.Ok())
            return out;
    }

    int meshBodies = 0;
    if (Holds(include, {"ALL", "DOV"}))
    {
        Array<int> tags;
        int tag = 0;
        // The bodies end at the first index the part refuses or answers with tag 0.
        for (int i = 0; part->getKernelBody(i, tag) == 1 && tag != 0; ++i)
            tags.Append(tag);
        if (TopomeshWanted(m_options))
            for (int body : tags)
            {
                // Only solid and sheet bodies count; the number is passed on to the polygon step.
                int type = 0;
                if (GK_BODY_ask_type(body, &type) == GK_OK &&
                    (type == GK_BODY_TYPE_solid || type == GK_BODY_TYPE_sheet))
                    ++meshBodies;
            }
        if (!tags.IsEmpty() && !ConvertDOVBodies(out, tags, main.rep).Ok())
            return out;
    }
    if (Holds(include, {"ALL", "WREP"}) && !ConvertWireframeStep(out, part, representations).Ok())
        return out;
    if (Holds(include, {"ALL", "PRIM", "SOMEPRIM"}) && !ConvertPrimitiveStep(out, source, representations).Ok())
        return out;
    // This step goes by the convert option, the others by the include option.
    if (Holds(convert, {"ALL", "POINTSET"}) && !ConvertPointSetStep(out, source, main.rep).Ok())
        return out;
    // A main representation without a compound is not listed; Pending deletes it at the return.
    // After the release main.rep is null, so no later step may use it.
    if (main.rep->NumberOfCompoundReps() > 0 && main.rep->GetCompoundRep(0))
        representations.Append(main.Release());
    if (Holds(include, {"ALL", "POLY", "SOMEPOLY"}))
        ConvertPolygonStep(out, source, topologyMesh, meshBodies, representations);
    return out;
}

// When breps are to be converted, the wire goes into the given main. Otherwise main is replaced by
// a new representation that holds only a location in the file and a handle to the part, and the
// caller owns it.
Result RYNReaderInternal::ConvertBrep(Result& out, RynkPart* part, varnel60::Representation*& main,
                                      int& topologyMesh)
{
    topologyMesh = 0;
    if (!part)
        return out;
    const Array<String> convert = ListOption(m_options, kConvertRepresentations, "");
    if (Holds(convert, {"ALL", "BREP"}))
    {
        RynkBrep* brep = nullptr;
        if (part->getBrep(brep) == 1 && brep)
            ConvertWire(out, brep, main, part);
        if (out.Ok() && brep && brep->numEntities(RynkTypeId::Face) > 0)
        {
            int flag = 0;
            part->getKernelBrepFlag(flag);
            // The mesh is wanted only for a brep with faces whose kernel flag is 0 and which the
            // part calls meshable.
            if (flag == 0 && part->hasMeshableBrep() != 0)
                topologyMesh = 1;
        }
        return out;
    }
    auto* reference = new varnel60::Representation;
    if (!reference)
        return ReportError(out, 4, __FILE__, __LINE__);
    // Set before the first step that can fail, so that the caller receives the representation, and
    // with it the duty to free it, in either case.
    main = reference;
    out.Merge(reference->SetName(String("RynkBrep")));
    if (out.Ok())
        out.Merge(reference->SetFormat(varnel60::eRepresentationFormatTypeRYN));
    if (!out.Ok())
        return out;
    if (CurrentUnitTransform)
        reference->SetTransformRef(CurrentUnitTransform);
    String location;
    MakeRepresentationLocationRef(location, String("BREP"), CurrentFileName, CurrentNodeName, 0, 0);
    out.Merge(reference->SetExternalRefURI(location));
    if (!out.Ok())
        return out;
    // The handle refers to the toolkit's part, so the part is kept alive once the handle is in
    // place.
    Result handed = reference->AddHandle(varnel_api::Handle(part, String("RynkBrep")));
    if (handed.Ok())
        KeepEntityAlive(part);
    return out.Merge(handed);
}

namespace
{
// A compound representation of the body in `main`; with `index` (not -1) its location in the RYN file.
Result AddBody(Result& out, RYNReaderInternal& reader, int tag, int index, varnel60::Representation* main)
{
    auto* compound = new varnel60::CompoundRep;
    if (!compound)
        return reader.ReportError(out, 4, __FILE__, __LINE__);
    Result step = compound->SetFormat(varnel60::eRepresentationFormatTypeDOV);
    if (step.Ok())
        step.Merge(main->AddCompoundRep(compound));
    // Up to here nothing else owns the compound. Once main has it, a failure below returns without
    // deleting it.
    if (!step.Ok())
    {
        delete compound;
        return out.Merge(step);
    }
    // Body 2 of a list gets a location with index 2; ConvertDOVBody passes -1 and its compound
    // gets none.
    if (index >= 0)
    {
        String location;
        RYNReader::MakeRepresentationLocationRef(location, String("DOV"), reader.CurrentFileName,
                                                 reader.CurrentNodeName, index, 0);
        out.Merge(compound->SetExternalRefURI(location));
        if (!out.Ok())
            return out;
    }
    return out.Merge(compound->AddHandle(varnel_api::Handle::FromTag(tag, String("DOV"))));
}

Result NameDOVBrep(Result& out, varnel60::Representation* main)
{
    out.Merge(main->SetName(String("DOVBrep")));
    if (out.Ok())
        out.Merge(main->SetFormat(varnel60::eRepresentationFormatTypeDOV));
    return out;
}
} // namespace

// Makes one compound in main for each tag, in the order of the tags, and stops at the first
// failure. The position of a tag becomes its index in the file location, so the list must keep the
// part's own order.
Result RYNReaderInternal::ConvertDOVBodies(Result& out, Array<int>& tags, varnel60::Representation*& main)
{
    if (tags.IsEmpty())
        return out;
    if (!main)
        return ReportError(out, 4, __FILE__, __LINE__);
    if (!NameDOVBrep(out, main).Ok())
        return out;
    for (std::size_t i = 0; i < tags.Count() && out.Ok(); ++i)
        AddBody(out, *this, tags[i], static_cast<int>(i), main);
    return out;
}

Result RYNReaderInternal::ConvertDOVBody(Result& out, int tag, varnel60::Representation*& main)
{
    if (!main)
        return ReportError(out, 4, __FILE__, __LINE__);
    if (!NameDOVBrep(out, main).Ok())
        return out;
    return AddBody(out, *this, tag, -1, main);
}
} // namespace rynadapter
