// The section of a model view: one plane as a section, two or six as a section group, or the planes of a
// cutting plane symbol converted under the same node.
#include <cmath>

#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
constexpr int kSection = 135;
constexpr int kSectionGroup = 180;
constexpr int kSectionSeverity = 1;
// Used only for comparison: an adjacency this close to the default is not written.
constexpr double kDefaultAdjacency = 0.00127;
constexpr double kPi = 3.14159265358979323846;

// A colour field as colour text; a read that fails leaves white.
template <typename Read> RynkString ColourText(Read read)
{
    // The callable takes the array and returns a result, which lets the cap, curve and hatch
    // colours share this code though each has its own getter.
    Array<double> values;
    if (!read(values).Ok())
        values.Clear();
    char text[RYNPMIWriterNew::kColourTextSize];
    RYNPMIWriterNew::FormatColour(values, 1.0, text);
    return RynkString(text);
}

// The toolkit's section setters take plain arrays of three doubles, not the host's vector.
void Components(const Vector& v, double out[3])
{
    out[0] = v.X();
    out[1] = v.Y();
    out[2] = v.Z();
}

// Returns null both for a null object and for one of another class, so callers need a single test
// after resolving a reference.
CrosshatchPatternDefinition* PatternDefinition(Object* object)
{
    return object && object->Is(varnelClassCrosshatchPatternDefinition) ? CrosshatchPatternDefinition::Cast(object)
                                                                         : nullptr;
}
} // namespace

// Gathers the planes, makes a section or section group under the current node and then copies
// name, display, colours and hatching. Null means nothing was made. A cutting plane symbol must
// already have been converted under the same node, because the section refers to its entity.
RynkPMIEntity* RYNPMIWriterNew::ConvertSection(ProductView* view, Result& result)
{
    Object* resolved = view && m_node ? view->ResolveSectionURI() : nullptr;
    if (!resolved || !resolved->Is(varnelClassSection))
    {
        // A view without a section reference is an ordinary case and returns null without a
        // message.
        if (view && view->HasSectionURI())
            result.AddError(1, kSectionSeverity,
                            String("The section of ") + ObjectLabel(view) + String(" is no section and is not converted"));
        return nullptr;
    }
    varnel60::Section* section = varnel60::Section::Cast(resolved);
    Object* geometry = section->ResolveGeometryURI();
    if (!geometry)
        return nullptr;

    Array<Plane*> planes;
    std::size_t cutters = 0;
    RynkPMICuttingPlaneSymbol* symbol = nullptr;
    const bool fromSymbol = geometry->Is(varnelClassCuttingPlaneSymbol);
    if (geometry->Is(varnelClassConstructionGeometry))
    {
        // Surfaces that are not planes are dropped before counting, so two planes and a cylinder
        // count as two and still make a group.
        for (Surface* surface : ConstructionGeometry::Cast(geometry)->GetSurfaces())
            if (surface && surface->Is(varnelClassPlane))
                planes.Append(Plane::Cast(surface));
    }
    else if (geometry->Is(varnelClassPlane))
        planes.Append(Plane::Cast(geometry));
    else if (fromSymbol)
    {
        auto* cps = CuttingPlaneSymbol::Cast(geometry);
        // The plane list stays empty on this path, so this number decides the count below. A
        // symbol with only an open or closed cutter gives 0 and is turned down there.
        cutters = cps->NumberOfPlaneCutters();
        // The symbol's entity made under this node (one is made per node that shows it): the target's own
        // map was emptied when the target changed.
        if (m_owner && m_owner->AnnotationEntityMap.Contains(cps))
            for (const auto& entry : m_owner->AnnotationEntityMap)
                if (entry.first == cps && InTargetNode(entry.second) &&
                    entry.second->isOfType(RynkPMICuttingPlaneSymbol::classTypeID))
                {
                    symbol = static_cast<RynkPMICuttingPlaneSymbol*>(entry.second);
                    break;
                }
        if (!symbol)
        {
            result.AddError(1, kSectionSeverity,
                            String("The section ") + ObjectLabel(section) +
                                String(" is not converted: its cutting plane symbol has no entity in this node"));
            return nullptr;
        }
    }
    // At most one of the two numbers is nonzero. Geometry of any other class leaves both at 0 and
    // ends in the message below.
    const std::size_t count = planes.Count() ? planes.Count() : cutters;
    if (count != 1 && count != 2 && count != 6)
    {
        result.AddError(1, kSectionSeverity,
                        String("The section ") + ObjectLabel(section) +
                            String::Format(" has %d planes and is not converted", static_cast<int>(count)));
        return nullptr;
    }
    // One plane makes a section; two or six make a group. The count is checked first, so no entity
    // has to be removed from the node for a bad count.
    RynkPMIEntity* made = RynkEntityFactory::createPMI(count == 1 ? kSection : kSectionGroup, m_node);
    // Both kinds are handled through the section type, from which the group type derives. The
    // setters further down therefore serve either one.
    auto* entity = dynamic_cast<RynkPMISection*>(made);
    if (!entity)
    {
        // Gives back the reference obtained from the factory when the entity is not of the
        // expected type.
        if (made)
            made->unref();
        return nullptr;
    }
    // The node holds it.
    entity->unref();

    // A return of 0 from the toolkit is recorded as an error but does not stop the conversion, so
    // the caller can get an entity together with errors in the result.
    auto check = [&](int ok, const char* what) {
        if (!ok)
            result.AddError(518, 2, String("Failed to convert the ") + String(what) + String(" of ") +
                                        ObjectLabel(section));
    };
    // With a symbol, the planes come through this link and none are added here. Otherwise the
    // plane list holds exactly count entries, which keeps the indexing below in range.
    if (symbol)
        check(entity->setDerivesFromCuttingPlaneSymbol(symbol), "cutting plane symbol");
    else
    {
        const double f = UnitsFactor();
        auto* group = count == 1 ? nullptr : static_cast<RynkPMISectionGroup*>(entity);
        // Geometry type 0 stands for two planes and 1 for six; the count check above rules out
        // other sizes.
        if (group)
            group->setGeometryType(count == 2 ? 0 : 1);
        for (std::size_t i = 0; i < (group ? count : 1); ++i)
        {
            double origin[3], normal[3], axis[3];
            // The origin is a length and is scaled; the normal (the plane's Z axis) and the
            // reference axis (its X axis) are directions and are not.
            Components(planes[i]->GetOrigin() * f, origin);
            Components(planes[i]->GetZAxis(), normal);
            Components(planes[i]->GetXAxis(), axis);
            if (!group)
            {
                entity->setPosition(origin);
                entity->setNormal(normal);
                entity->setReferenceAxis(axis);
                continue;
            }
            check(group->addPlane(origin, normal), "plane");
            // The index must refer to the plane just added, so the axis is set after addPlane
            // within the same pass.
            check(group->setPlaneReferenceAxis(static_cast<int>(i), axis), "plane reference axis");
        }
    }
    if (m_owner)
        m_owner->SetPMIEntityId(section, entity, m_groupCounter, m_entityCounter);

    // The numbered name is set first as a fallback and is replaced only if the section has a name
    // that converts. NextName is called for named sections too.
    entity->setName(RynkString(String::Format("Section%u", NextName(Section)).ToUTF8().c_str()));
    RynkString name;
    if (section->HasName() && ToRynkPMIString(section->GetName(), name, m_owner))
        entity->setName(name);

    if (section->GetDisplay() == eSectionDisplayEnumSlice)
        entity->setDisplay(0);
    else if (section->GetDisplay() == eSectionDisplayEnumSection)
        entity->setDisplay(1);
    // The codes run against the order of the tests: wireframe is 1 and shaded is 0. Any other
    // style leaves the field unset.
    if (section->GetRender() == eDrawingStyleTypeWireframe)
        entity->setRender(1);
    else if (section->GetRender() == eDrawingStyleTypeShaded)
        entity->setRender(0);
    if (section->GetCapDisplay())
        entity->setCapDisplay(1);
    if (section->HasCapColour())
        entity->setCapColour(ColourText([&](Array<double>& v) { return section->GetCapColour(v); }));
    if (section->GetCurvesDisplay())
        entity->setCurveDisplay(1);
    if (section->HasCurvesColour())
        entity->setCurveColour(ColourText([&](Array<double>& v) { return section->GetCurvesColour(v); }));

    // The hatching needs an unbroken chain from section to crosshatch to pattern definition. If a
    // link is missing or of the wrong class, the method, spacing, angle and hatch colour are all
    // left out without a message.
    Object* hatchObject = section->HasCrosshatchURI() ? section->ResolveCrosshatchURI() : nullptr;
    varnel60::Crosshatch* hatch =
        hatchObject && hatchObject->Is(varnelClassCrosshatch) ? varnel60::Crosshatch::Cast(hatchObject) : nullptr;
    CrosshatchPatternDefinition* definition =
        hatch && hatch->HasDefinitionURI() ? PatternDefinition(hatch->ResolveDefinitionURI()) : nullptr;
    if (definition && m_owner)
    {
        // Method 2 hatches by material and 1 uses the given pattern throughout. The default
        // material pattern is passed on only for method 2.
        const int method = section->GetHatchByMaterial() ? 2 : 1;
        check(entity->setCrosshatchMethod(method, m_owner->GetCrosshatchPattern(definition)), "crosshatch method");
        if (method == 2 && section->HasDefaultMaterialPatternURI())
            if (CrosshatchPatternDefinition* fallback = PatternDefinition(section->ResolveDefaultMaterialPatternURI()))
                check(entity->setCrosshatchDefaultMaterialPattern(m_owner->GetCrosshatchPattern(fallback)),
                      "default material pattern");
        // The spacing as the host holds it; the angle in degrees.
        entity->setCrosshatchParameters(hatch->GetSpacing(), hatch->GetAngle() * 180.0 / kPi);
        if (hatch->GetRotate())
            entity->setCrosshatchRotate(1);
        if (section->HasHatchColour())
            entity->setCrosshatchColour(ColourText([&](Array<double>& v) { return section->GetHatchColour(v); }));
    }
    // Here only the "off" state is written, the reverse of the flags below, which are written only
    // when on.
    if (!section->GetRemoveCoincidentEntities())
        entity->setRemoveCoincidentEntities(0);
    if (section->HasCapColourFromBody() && section->GetCapColourFromBody())
        entity->setCapColourFromBody(1);
    if (section->HasCurvesColourFromBody() && section->GetCurvesColourFromBody())
        entity->setCurveColourFromBody(1);
    if (section->HasClipWireframeEntities() && section->GetClipWireframeEntities())
        entity->setClipWireframeEntities(1);
    if (section->HasAssemblyCrosshatchAdjacency())
    {
        const double adjacency = section->GetAssemblyCrosshatchAdjacency();
        // Compared with a tolerance because the value is a floating-point number: 0.00127 is left
        // out, while 0.002 differs by 0.00073 and is written.
        if (std::fabs(adjacency - kDefaultAdjacency) > 1e-10)
            entity->setAssemblyCrosshatchAdjacency(adjacency);
    }
    // Diagonal and variable are written as 1 and 2; any other method leaves the toolkit's own
    // setting.
    if (section->GetAssemblyCrosshatchMethod() == eAssemblyCrosshatchEnumDiagonal)
        entity->setAssemblyCrosshatchMethod(1);
    else if (section->GetAssemblyCrosshatchMethod() == eAssemblyCrosshatchEnumVariable)
        entity->setAssemblyCrosshatchMethod(2);
    return entity;
}

} // namespace rynadapter
