// Regions with their areas, crosshatches and cutting plane symbols. Spacings, area sizes, inside points,
// plane origins and closed-cutter distances are lengths; angles and axes are not.
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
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
// Host enum value against toolkit code, searched by FindCode. Callers write a code only when
// FindCode reports success, so an enum value without a row leaves the target field untouched. A
// new pattern therefore needs a row here before it can reach the output.
const CodeRow<eAnn3DCrosshatchPattern> kPatterns[] = {
    {eAnn3DCrosshatchPatternRubber, 1}, {eAnn3DCrosshatchPatternLead, 2},  {eAnn3DCrosshatchPatternUser, 3},
    {eAnn3DCrosshatchPatternSteel, 4},  {eAnn3DCrosshatchPatternBrass, 5}, {eAnn3DCrosshatchPatternSolid, 6},
    {eAnn3DCrosshatchPatternIron, 7},   {eAnn3DCrosshatchPatternAluminum, 8}, {eAnn3DCrosshatchPatternGlass, 9}};
// Area codes start at 0, unlike the other tables here, so a code of 0 is a real type (rectangular)
// and must not be taken to mean "none".
const CodeRow<eAnn3DAreaEnum> kAreaTypes[] = {{eAnn3DAreaEnumRectangular, 0},
                                              {eAnn3DAreaEnumCircular, 1},
                                              {eAnn3DAreaEnumAnnular, 2},
                                              {eAnn3DAreaEnumCylindrical, 3},
                                              {eAnn3DAreaEnumGeneral, 4}};
const CodeRow<eAnn3DCuttingPlaneSymbolStandardEnum> kCutterStandards[] = {
    {eAnn3DCuttingPlaneSymbolStandardEnumISO, 1}, {eAnn3DCuttingPlaneSymbolStandardEnumASME, 2}};
const CodeRow<eAnn3DTextPlaneOrientationEnum> kTextPlaneOrientations[] = {
    {eAnn3DTextPlaneOrientationEnumParallel, 1}, {eAnn3DTextPlaneOrientationEnumPerpendicular, 2}};
const CodeRow<eAnn3DArrowPlacementEnum> kArrowPlacements[] = {{eAnn3DArrowPlacementEnumOrigin, 1},
                                                              {eAnn3DArrowPlacementEnumTop, 2},
                                                              {eAnn3DArrowPlacementEnumBottomRight, 3},
                                                              {eAnn3DArrowPlacementEnumTopRight, 4}};

// Shared by region patterns and stand-alone crosshatches. Each field is copied only if the source
// has it, so fields it lacks stay as the toolkit made them. Only the spacing is a length: with a
// factor of 1000, a spacing of 0.003 is written as 3, while the angle goes over unchanged.
void ConvertPattern(const Crosshatch* from, RynkPMICrosshatchPattern* to, double f)
{
    if (from->HasRotate())
        to->setRotate(from->GetRotate() ? 1 : 0);
    int code = 0;
    if (from->HasPattern() && FindCode(kPatterns, from->GetPattern(), code))
        to->setPattern(code);
    if (from->HasAngle())
        to->setAngle(from->GetAngle());
    if (from->HasSpacing())
        to->setSpacing(from->GetSpacing() * f);
}

// A plane's origin (scaled), X axis and Z axis; false once a read fails, the failure in the result.
bool ReadPlane(const SurfacePosition* plane, double f, Vector& origin, Vector& x, Vector& z, const Object* owner,
               Result& result)
{
    // The three reads go into their own result first. Testing the caller's result instead would
    // reject a good plane whenever some earlier, unrelated error had already been merged there.
    Result read;
    read.Merge(plane->GetOrigin(origin));
    read.Merge(plane->GetXAxis(x));
    read.Merge(plane->GetZAxis(z));
    result.Merge(read);
    if (!read.Ok())
    {
        // The owner is used only to label this message, on top of whatever the failed read itself
        // reported. Callers then stop without using the vectors, which may be only partly filled.
        result.AddError(518, 2, String("Failed to read a plane of ") + ObjectLabel(owner));
        return false;
    }
    // Only the origin is a length. Scaling the axes too would change their magnitude.
    origin = origin * f;
    return true;
}

// The constraint plane and material side an open and a closed cutter share.
template <typename C> bool ConvertCutter(const C* cutter, RynkPMICuttingPlaneSymbol* to, double f,
                                         const Object* owner, Result& result)
{
    // Written before the plane is looked at, so the material side is kept even for a cutter that
    // has no constraint plane.
    if (cutter->HasMaterialSide())
        to->setMaterialSide(cutter->GetMaterialSide());
    const SurfacePosition* plane = cutter->GetConstraintPlane();
    Vector origin, x, z;
    // A missing plane is not an error: true lets the caller go on with the remaining fields. False
    // is kept for a plane that exists but cannot be read.
    if (!plane)
        return true;
    if (!ReadPlane(plane, f, origin, x, z, owner, result))
        return false;
    SetVectorOf(to, &RynkPMICuttingPlaneSymbol::setPlaneOrigin, origin);
    SetVectorOf(to, &RynkPMICuttingPlaneSymbol::setPlaneXAxis, x);
    SetVectorOf(to, &RynkPMICuttingPlaneSymbol::setPlaneZAxis, z);
    return true;
}
} // namespace

// Writes the flag, the pattern and then the areas one by one. A vector or plane that cannot be
// read ends the conversion at that area: what was written before it stays on the entity, and later
// areas are not added.
Result RYNPMIWriterNew::ConvertRegion(varnel60::Ann3DRegion* region, Ann3DDisplay*, RynkPMIEntity* entity)
{
    Result result;
    // The type test is what makes the static_cast below valid. A missing region or an entity of
    // another type yields an empty result, not an error.
    if (!region || !entity || !entity->isOfSubType(RynkPMIRegion::classTypeID))
        return result;
    auto* to = static_cast<RynkPMIRegion*>(entity);
    const double f = UnitsFactor();
    if (region->HasConformsToFaces() && region->GetConformsToFaces())
        to->setConformsToFaces(1);
    // The pattern must be a crosshatch; anything else is left out.
    if (Object* pattern = region->HasPatternURI() ? region->ResolvePatternURI() : nullptr)
    {
        // A pattern of the wrong class is reported but does not stop the region, and its areas are
        // still written. A pattern that resolves to null is passed over without a message.
        if (!pattern->Is(varnelClassCrosshatch))
            result.AddError(518, 1,
                            String("The pattern of ") + ObjectLabel(region) + String(" is no crosshatch: ") +
                                ObjectLabel(pattern) + String(" is not written"));
        else if (RynkPMICrosshatchPattern* made = to->addPattern())
            ConvertPattern(Crosshatch::Cast(pattern), made, f);
    }
    for (std::size_t i = 0; i < region->NumberOfAreas(); ++i)
    {
        Ann3DArea* area = region->GetArea(i);
        // A null area adds nothing to the target, so indices of the target's areas can run behind
        // the host's.
        RynkPMIArea* made = area ? to->addArea() : nullptr;
        if (!made)
            continue;
        int code = 0;
        if (area->HasType() && FindCode(kAreaTypes, area->GetType(), code))
            made->setType(code);
        using A = Ann3DArea;
        using T = RynkPMIArea;
        // One row per length, holding the test, the getter and the setter as member pointers, so
        // that the scaling is written once in the loop below. An area of diameter 0.02 with a
        // factor of 1000 gets 20, and the lengths it lacks are not set.
        const struct
        {
            bool (A::*has)() const;
            double (A::*get)() const;
            int (T::*set)(double);
        } lengths[] = {{&A::HasLength, &A::GetLength, &T::setLength},
                       {&A::HasWidth, &A::GetWidth, &T::setWidth},
                       {&A::HasDiameter, &A::GetDiameter, &T::setDiameter},
                       {&A::HasInnerDiameter, &A::GetInnerDiameter, &T::setInnerDiameter},
                       {&A::HasHeight, &A::GetHeight, &T::setHeight}};
        for (const auto& length : lengths)
            if ((area->*length.has)())
                (made->*length.set)((area->*length.get)() * f);
        const VectorRow<A, T> inside[] = {
            {"inside point", &A::HasInsidePoint, &A::GetInsidePoint, &T::setInsidePoint, nullptr, true}};
        if (!WriteVectors(area, made, inside, f, ObjectLabel(region), result))
            return result;
        if (area->HasOriginAnchor() && !area->GetOriginAnchor().IsUnset())
        {
            // The variable may still hold the area type, and the anchor lookup is judged by the
            // code alone. Without this reset, an annular area (code 2) whose anchor has no code
            // would be given anchor 2.
            code = -1;
            GetOriginAnchorCode(area->GetOriginAnchor(), code);
            if (code >= 0)
                made->setOriginAnchor(code);
        }
        if (const SurfacePosition* plane = area->GetPlane())
        {
            Vector origin, x, z;
            // The error names the region, since the area is only a part of it.
            if (!ReadPlane(plane, f, origin, x, z, region, result))
                return result;
            SetVectorOf(made, &T::setPlaneOrigin, origin);
            SetVectorOf(made, &T::setPlaneXAxis, x);
            SetVectorOf(made, &T::setPlaneZAxis, z);
        }
    }
    return result;
}

Result RYNPMIWriterNew::ConvertCrosshatch(varnel60::Crosshatch* crosshatch, Ann3DDisplay*, RynkPMIEntity* entity)
{
    // Fills a single pattern on the entity through the same helper the regions use. Missing input
    // or an entity of another type is passed over, and the result returned is empty in every case.
    if (crosshatch && entity && entity->isOfSubType(RynkPMICrosshatch::classTypeID))
        if (RynkPMICrosshatchPattern* made = static_cast<RynkPMICrosshatch*>(entity)->addPattern())
            ConvertPattern(crosshatch, made, UnitsFactor());
    return Result();
}

// Writes the letters, the standard, the cutters and last the display settings. A plane that cannot
// be read returns at once, so the display settings are then left out as well. ConvertSection later
// looks for the entity filled here when a section takes its planes from this symbol.
Result RYNPMIWriterNew::ConvertCuttingPlaneSymbol(varnel60::CuttingPlaneSymbol* symbol, Ann3DDisplay* display,
                                                  RynkPMIEntity* entity)
{
    Result result;
    if (!symbol || !entity || !entity->isOfSubType(RynkPMICuttingPlaneSymbol::classTypeID))
        return result;
    using T = RynkPMICuttingPlaneSymbol;
    auto* to = static_cast<T*>(entity);
    if (Ann3DText* letters = symbol->GetCpsLetters())
        if (RynkPMIText* made = to->addCpsLetters())
            ConvertText(letters, made);
    const double f = UnitsFactor();
    // Reused by the lookups down to the end of the method. Each setter is guarded by its own
    // lookup, so a value left from an earlier one is never written.
    int code = 0;
    if (symbol->HasStandard() && FindCode(kCutterStandards, symbol->GetStandard(), code))
        to->setStandard(code);

    // Plane cutters, then an open, then a closed cutter: the last one there gives the kind.
    const std::size_t planes = symbol->NumberOfPlaneCutters();
    // The kind depends on the number of cutters the host lists, even if each of them is then
    // skipped for want of a plane.
    if (planes > 0)
        to->setCuttingPlaneSymbol(0);
    for (std::size_t i = 0; i < planes; ++i)
    {
        const Ann3DCPSPlaneCutter* cutter = symbol->GetPlaneCutter(i);
        if (!cutter)
            continue;
        // Without a material side the material is on side 1.
        const int side = cutter->HasMaterialSide() && !cutter->GetMaterialSide() ? 0 : 1;
        const SurfacePosition* plane = cutter->GetPlane();
        Vector origin, x, z;
        if (!plane)
            continue;
        if (!ReadPlane(plane, f, origin, x, z, symbol, result))
            return result;
        // The plane is added only after its vectors were read, so a failed read leaves no empty
        // plane on the symbol.
        if (RynkPMICutterPlane* made = to->addPlane())
        {
            SetVectorOf(made, &RynkPMICutterPlane::setOrigin, origin);
            SetVectorOf(made, &RynkPMICutterPlane::setXAxis, x);
            SetVectorOf(made, &RynkPMICutterPlane::setZAxis, z);
            made->setMaterialSide(side);
        }
    }
    if (const Ann3DCPSOpenCutter* open = symbol->GetOpenCutter())
    {
        // Replaces kind 0 if plane cutters set it, but the planes already added stay on the
        // entity.
        to->setCuttingPlaneSymbol(1);
        if (!ConvertCutter(open, to, f, symbol, result))
            return result;
    }
    if (const Ann3DCPSClosedCutter* closed = symbol->GetClosedCutter())
    {
        // An open and a closed cutter write to the same plane and material side fields. With both
        // present the kind goes from 1 to 2, and the closed cutter's values overwrite the open
        // one's wherever it has them.
        to->setCuttingPlaneSymbol(2);
        if (!ConvertCutter(closed, to, f, symbol, result))
            return result;
        if (closed->HasAftThroughAll())
            to->setClosedCutterAftThroughAll(closed->GetAftThroughAll() ? 1 : 0);
        // The distance is written independently of the through-all flag, so both can be set on one
        // side of the cutter.
        if (closed->HasAftDistance())
            to->setClosedCutterAftDistance(closed->GetAftDistance() * f);
        if (closed->HasForeThroughAll())
            to->setClosedCutterForeThroughAll(closed->GetForeThroughAll() ? 1 : 0);
        if (closed->HasForeDistance())
            to->setClosedCutterForeDistance(closed->GetForeDistance() * f);
    }

    // The class is tested before the cast, because the caller passes a general display. With none,
    // or one of another class, the symbol keeps the toolkit's display settings and the conversion
    // still counts as done.
    const CuttingPlaneSymbolDisplay* shown = display && display->Is(varnelClassCuttingPlaneSymbolDisplay)
                                                 ? CuttingPlaneSymbolDisplay::Cast(display)
                                                 : nullptr;
    if (!shown)
        return result;
    // Both arrow flags are written as 1 or 0 when present, so an explicit "off" reaches the
    // target. The shaded plane below is written only when it is on.
    if (shown->HasTwoArrows())
        to->setTwoArrows(shown->GetTwoArrows() ? 1 : 0);
    if (shown->HasArrowTowardsCutter())
        to->setArrowTowardsCutter(shown->GetArrowTowardsCutter() ? 1 : 0);
    if (shown->HasPlaneColour())
    {
        // Starts with three components, so the array has a full colour's worth of entries before
        // the read.
        Array<double> values{0, 0, 0};
        shown->GetPlaneColour(values);
        char text[kColourTextSize];
        FormatColour(values, 0.0, text);
        to->setPlaneColour(RynkString(text));
    }
    if (shown->HasShadedPlane() && shown->GetShadedPlane())
        to->setShadedPlane(1);
    // Solid is the toolkit's default and is left to it.
    if (shown->HasLineStyle() && shown->GetLineStyle() != eAnn3DLineTypeSolid &&
        GetLineTypeCode(shown->GetLineStyle(), code))
        to->setLineStyle(code);
    if (shown->HasTextPlaneOrientation() && FindCode(kTextPlaneOrientations, shown->GetTextPlaneOrientation(), code))
        to->setTextPlaneOrientation(code);
    // The two placements are looked up separately, so one without a code does not keep the other
    // from being written.
    if (shown->HasArrowPlacement1() && FindCode(kArrowPlacements, shown->GetArrowPlacement1(), code))
        to->setArrowPlacement1(code);
    if (shown->HasArrowPlacement2() && FindCode(kArrowPlacements, shown->GetArrowPlacement2(), code))
        to->setArrowPlacement2(code);
    return result;
}

} // namespace rynadapter
