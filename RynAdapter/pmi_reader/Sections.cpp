// Sections and section groups, with their cutting plane symbols, planes, references and crosshatching;
// crosshatch pattern definitions, shared with the materials.
#include <cmath>
#include <cstdio>

#include "common/StringConversions.h"
#include "common/VectorHelpers.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::ObjectHandle;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The instanced cutting plane symbol of what the instance map holds under the key, or null.
varnel_api::Object* ConvertedCuttingPlaneSymbol(varnel60::GDEInstance* known)
{
    // Takes null as well as an instance of another kind; both give null, which the caller treats
    // as a symbol not converted yet.
    varnel60::Ann3DInstance* instance = known ? varnel60::Ann3DInstance::Cast(known) : nullptr;
    if (!instance)
        return nullptr;
    varnel_api::Object* symbol = instance->ResolveInstancedURI();
    return symbol && symbol->Is(varnelClassCuttingPlaneSymbol) ? symbol : nullptr;
}

// The converted reference of a section; the reference is resolved against the node first.
void ConvertSectionReference(RYNReader& reader, RynkPMIEntity* entity, Array<RYNReader::ReferenceTargets>& done,
                             varnel60::Section* section, RynkPMIReference& reference, int code)
{
    // Resolving has to come first, since the conversion works on the reference's links. The array
    // of finished targets is handed through, so all references of one section share it.
    reference.resolve(reader.CurrentPMINode, reader.References());
    reader.ConvertPMIReference(entity, done, section, reader.CurrentPMINode, nullptr, reference, code, 0);
}
} // namespace

// Converts in two stages. The first gives the section its cutting geometry, from a cutting plane
// symbol or from planes made here; the second copies the display data, references and
// crosshatching, which only a toolkit section has. The section pointer is null only for a null
// entity.
Result RYNReader::ConvertSection(RynkHierarchy* node, RynkPMIEntity* entity, GenericAttributeMap&,
                                 varnel60::Section*& section)
{
    Result out;
    section = nullptr;
    if (!entity)
        return out;
    section = new varnel60::Section(Document);
    // A user-defined symbol named "section" has none of a section's data.
    RynkPMISection* toolkit =
        entity->isOfSubType(RynkPMISection::classTypeID) ? static_cast<RynkPMISection*>(entity) : nullptr;
    const bool group = entity->isOfType(RynkPMISectionGroup::classTypeID);

    // Also serves as a flag further down: while it is set, the geometry comes from the symbol, now
    // or later, and no planes are made.
    RynkPMICuttingPlaneSymbol* symbol = nullptr;
    if (toolkit && toolkit->getDerivesFromCuttingPlaneSymbol(symbol) && symbol)
    {
        int nodeId = -1, cadType = 0, id = -1;
        node->getId(nodeId);
        symbol->getCadType(cadType);
        symbol->getId(id);
        // Node, CAD type and identifier together name the symbol. Node 3, CAD type 5 and
        // identifier 12 give "3_5_12"; the parts must match the form under which the instances are
        // entered, or the lookup finds nothing.
        const String key = String::Format("%d_%d_%d", nodeId, cadType, id);
        varnel60::GDEInstance** known = GDEInstancesByKey ? GDEInstancesByKey->Find(key) : nullptr;
        // An instance under the key that is not a cutting plane symbol's is taken as none.
        if (varnel_api::Object* converted = ConvertedCuttingPlaneSymbol(known ? *known : nullptr))
            section->SetGeometryURI(ObjectHandle(converted));
        else
        {
            // The symbol is not converted yet, so the section is put on a list under the symbol's
            // key and stays without geometry for now. Several sections can derive from one symbol,
            // hence a list, made with its first section.
            Array<varnel60::Section*>** waiting = SectionListsByKey.Find(key);
            if (!waiting)
                waiting = &SectionListsByKey.Add(key, new Array<varnel60::Section*>())->second;
            (*waiting)->Append(section);
        }
    }
    else
        symbol = nullptr;

    double factor = 1.0;
    // Errors of the unit lookup go into the section's result, and the factor stays 1 if none is
    // set.
    GetUnitFactor(out, CurrentUnits, factor);
    if (group)
    {
        auto* groupEntity = static_cast<RynkPMISectionGroup*>(entity);
        int geometryType = -1;
        // A group without a geometry type is taken as a box.
        const bool parallel = groupEntity->getGeometryType(geometryType) && geometryType == 0;
        section->SetGeometryType(parallel ? varnel60::eSectionGeometryEnumParallelPlanes
                                          : varnel60::eSectionGeometryEnumBox);
        if (!symbol)
        {
            auto* geometry = new varnel60::ConstructionGeometry(Document);
            // Parallel planes are two, a box has six. A plane that cannot be read is skipped, so
            // the geometry may hold fewer.
            for (int p = 0; p < (parallel ? 2 : 6); ++p)
            {
                // Declared inside the loop, so each plane starts again from these defaults and
                // takes nothing over from the one before.
                double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1}, axis[3] = {1, 0, 0};
                if (!groupEntity->getPlane(p, origin, normal))
                    continue;
                auto* plane = new varnel60::Plane(geometry);
                out.Merge(plane->SetOrigin(ToVector(origin, factor)));
                out.Merge(plane->SetZAxis(ToVector(normal)));
                // The reference axis is optional. Without it the plane keeps the X axis it was
                // constructed with.
                if (groupEntity->getPlaneReferenceAxis(p, axis))
                    out.Merge(plane->SetXAxis(ToVector(axis)));
            }
            section->SetGeometryURI(ObjectHandle(geometry));
        }
    }
    else
    {
        section->SetGeometryType(varnel60::eSectionGeometryEnumSinglePlane);
        if (!symbol)
        {
            auto* geometry = new varnel60::ConstructionGeometry(Document);
            // Made even when none of the three values can be read, so a section without a symbol
            // has a plane in any case. Only the position is scaled.
            auto* plane = new varnel60::Plane(geometry);
            double v[3] = {0, 0, 0};
            if (toolkit && toolkit->getPosition(v))
                out.Merge(plane->SetOrigin(ToVector(v, factor)));
            if (toolkit && toolkit->getNormal(v))
                out.Merge(plane->SetZAxis(ToVector(v)));
            if (toolkit && toolkit->getReferenceAxis(v))
                out.Merge(plane->SetXAxis(ToVector(v)));
            section->SetGeometryURI(ObjectHandle(geometry));
        }
    }
    // All that follows is read from the toolkit's section; other entities are finished with their
    // geometry.
    if (!toolkit)
        return out;

    AddPMIIdentifier(section, entity);
    RynkString text;
    double colour[4];
    int value = 0;
    // A colour is set only if its text can be parsed; the four values are then passed on in the
    // order they were read.
    if (toolkit->getCapColour(text) && ParseColourText(text, colour))
        section->SetCapColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
    if (toolkit->getCapDisplay(value))
        section->SetCapDisplay(value != 0);
    // Emptied so that the cap colour's text is not carried over to the curve colour.
    text = RynkString();
    if (toolkit->getCurveColour(text) && ParseColourText(text, colour))
        section->SetCurvesColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
    if (toolkit->getCurveDisplay(value))
        section->SetCurvesDisplay(value != 0);
    // Only 0 and 1 have a meaning here. With another code the section keeps the display it was
    // constructed with, and the same holds for the render mode below.
    if (toolkit->getDisplay(value) && (value == 0 || value == 1))
        section->SetDisplay(value == 0 ? varnel60::eSectionDisplayEnumSlice : varnel60::eSectionDisplayEnumSection);
    if (toolkit->getRender(value) && (value == 0 || value == 1))
        section->SetRender(value == 0 ? varnel60::eDrawingStyleTypeShaded : varnel60::eDrawingStyleTypeWireframe);
    RynkString rynkName;
    String name;
    if (toolkit->getName(rynkName))
        ToVARNELString(rynkName, name);
    if (!name.IsEmpty())
        section->SetName(name);

    // Shared by the component and the curve references, so both loops work against one record of
    // what was converted for this section.
    Array<ReferenceTargets> done;
    int count = 0;
    toolkit->numComponentReferences(count);
    for (int i = 0; i < count; ++i)
    {
        int id = -1;
        RynkString path;
        if (!toolkit->getComponentReference(i, id, path) || path.isEmpty())
            continue;
        // The toolkit gives a component only as an identifier and a path, so the reference type is
        // fixed here. For curves the type comes from the toolkit.
        RynkPMIReference reference(path, id, 55);
        ConvertSectionReference(*this, entity, done, section, reference, 78);
    }
    count = 0;
    toolkit->numCurveReferences(count);
    for (int i = 0; i < count; ++i)
    {
        int id = -1, type = -1;
        RynkString path;
        if (!toolkit->getCurveReference(i, id, type, path))
            continue;
        RynkPMIReference reference(path, id, type);
        // Resolved already at this point because the tests below need the node the path ends in.
        reference.resolve(CurrentPMINode, References());
        RynkHierarchy* last = reference.getLastLinkNode();
        // A curve of an assembly that holds just one part lies in that part.
        int children = 0;
        RynkHierarchy* only = nullptr;
        if (last && last->isOfType(RynkAssembly::classTypeID) &&
            static_cast<RynkAssembly*>(last)->numChildren(children) && children == 1 &&
            static_cast<RynkAssembly*>(last)->getChild(0, only) && only && only->isOfType(RynkPart::classTypeID))
        {
            // The link is added to the reference itself, so the conversion below follows it into
            // the part. An assembly with two children, or with another assembly as its only child,
            // is left as it is.
            reference.addLink(RynkReferenceLink(only));
            last = only;
        }
        // Curves of a node marked as hidden are skipped unless hidden nodes are wanted. The mark
        // is looked for on the last node, which may be the part just stepped into.
        RynkProperty* hidden = nullptr;
        if (!HiddenNodes && last && last->getProperty(RynkString("__PLM_PS_Hidden"), hidden) && hidden)
            continue;
        ConvertSectionReference(*this, entity, done, section, reference, 10);
    }

    // Method 0 means no crosshatching, and no crosshatch object is made for it.
    int method = 0;
    RynkCrosshatchPattern* pattern = nullptr;
    if (toolkit->getCrosshatchMethod(method, pattern) && method != 0)
    {
        // Method 2 hatches by material and adds a default pattern for it. It still goes on to the
        // crosshatch below, so spacing, angle, colour and pattern are kept for this method too.
        if (method == 2)
        {
            section->SetHatchByMaterial(true);
            RynkCrosshatchPattern* material = nullptr;
            if (toolkit->getCrosshatchDefaultMaterialPattern(material))
                if (varnel60::CrosshatchPatternDefinition* definition = ConvertCrosshatchPattern(material))
                    section->SetDefaultMaterialPatternURI(ObjectHandle(definition));
        }
        auto* crosshatch = new varnel60::Crosshatch(Document);
        section->SetCrosshatchURI(ObjectHandle(crosshatch));
        double spacing = 0.0, angle = 0.0;
        if (toolkit->getCrosshatchParameters(spacing, angle))
        {
            crosshatch->SetSpacing(spacing);
            // The toolkit's angle is in degrees and is stored in radians: 45 becomes about 0.785.
            crosshatch->SetAngle(angle * kPi / 180.0);
        }
        text = RynkString();
        if (toolkit->getCrosshatchColour(text) && ParseColourText(text, colour))
            section->SetHatchColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
        if (toolkit->getCrosshatchRotate(value) && value != 0)
            crosshatch->SetRotate(true);
        // The pattern may be null even though the method was given; the conversion then returns
        // null and the crosshatch stays without a definition.
        if (varnel60::CrosshatchPatternDefinition* definition = ConvertCrosshatchPattern(pattern))
            crosshatch->SetDefinitionURI(ObjectHandle(definition));
    }

    // These flags are written only when they change something: four of them when they are on, the
    // removal of coincident entities only when it is off. Otherwise the section keeps the value it
    // was constructed with.
    if (toolkit->getNamedFromCuttingPlaneSymbol(value) && value != 0)
        section->SetNameFromCps(true);
    if (toolkit->getRemoveCoincidentEntities(value) && value == 0)
        section->SetRemoveCoincidentEntities(false);
    if (toolkit->getCapColourFromBody(value) && value != 0)
        section->SetCapColourFromBody(true);
    if (toolkit->getCurveColourFromBody(value) && value != 0)
        section->SetCurvesColourFromBody(true);
    if (toolkit->getClipWireframeEntities(value) && value != 0)
        section->SetClipWireframeEntities(true);
    double adjacency = 0.0;
    if (toolkit->getAssemblyCrosshatchAdjacency(adjacency))
        section->SetAssemblyCrosshatchAdjacency(adjacency);
    value = -1;
    // Values outside 0 to 2 are ignored, so the last branch of the selection stands for 2 alone.
    if (toolkit->getAssemblyCrosshatchMethod(value) && value >= 0 && value <= 2)
        section->SetAssemblyCrosshatchMethod(value == 0   ? varnel60::eAssemblyCrosshatchEnumNone
                                             : value == 1 ? varnel60::eAssemblyCrosshatchEnumDiagonal
                                                          : varnel60::eAssemblyCrosshatchEnumVariable);
    return out;
}

// Sections and materials can name the same pattern, so each is converted once and found again by
// its pointer. A null pattern gives null and is not entered in the map.
varnel60::CrosshatchPatternDefinition* RYNReader::ConvertCrosshatchPattern(RynkCrosshatchPattern* pattern)
{
    if (!pattern)
        return nullptr;
    if (varnel60::CrosshatchPatternDefinition** known = CrosshatchPatterns.Find(pattern))
        return *known;
    auto* definition = new varnel60::CrosshatchPatternDefinition(Document);
    RynkString rynkName;
    String name;
    pattern->getName(rynkName);
    ToVARNELString(rynkName, name);
    definition->SetName(name);
    int groups = 0;
    pattern->numGroups(groups);
    for (int g = 0; g < groups; ++g)
    {
        RynkCrosshatchGroup* from = nullptr;
        // A group that cannot be read is left out of the definition; the others follow without a
        // gap.
        if (!pattern->getGroup(g, from) || !from)
            continue;
        varnel60::Ann3DCrosshatchGroup* group = definition->AddGroup();
        float angle = 0.0f, scale = 0.0f;
        from->getAngle(angle);
        from->getScale(scale);
        // Widened to double before the conversion from degrees to radians, so the product is not
        // rounded to float.
        group->SetAngle(static_cast<double>(angle) * kPi / 180.0);
        group->SetScale(scale);
        int lines = 0;
        from->numLines(lines);
        for (int l = 0; l < lines; ++l)
        {
            int pairs = 0;
            const RynkCrosshatchLineSegment* segments = nullptr;
            float offset = 0.0f;
            from->getLine(l, pairs, segments, offset);
            varnel60::Ann3DCrosshatchLine* line = group->AddLine();
            // A single pair of a dash and a gap can stand for a plain line. Dash 1 and gap 0 is
            // solid and gets no dash style; dash 0 and gap 1 is a phantom line. Neither has
            // segments.
            const bool one = pairs == 1 && segments;
            if (one && segments[0].dashLength == 1.0f && segments[0].gapLength == 0.0f)
                ; // solid
            else if (one && segments[0].dashLength == 0.0f && segments[0].gapLength == 1.0f)
                line->SetDash(varnel60::eAnn3DLineTypePhantom);
            else
            {
                line->SetDash(varnel60::eAnn3DLineTypeDashed);
                // Each pair gives up to two segments, the dash first and then the gap, marked as
                // phantom. Zero lengths are left out: the pairs (3, 1) and (0, 2) become a dash of
                // 3 and two gaps, of 1 and 2.
                for (int p = 0; segments && p < pairs; ++p)
                {
                    if (segments[p].dashLength != 0.0f)
                        line->AddSegment()->SetLength(segments[p].dashLength);
                    if (segments[p].gapLength != 0.0f)
                    {
                        varnel60::Ann3DCrosshatchSegment* gap = line->AddSegment();
                        gap->SetLength(segments[p].gapLength);
                        gap->SetPhantom(true);
                    }
                }
            }
            // A zero offset is not written, so the line keeps the value it was constructed with.
            if (offset != 0.0f)
                line->SetOffset(offset);
        }
    }
    CrosshatchPatterns.Add(pattern, definition);
    return definition;
}

} // namespace rynadapter
