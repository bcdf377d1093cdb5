// Crosshatches, regions and cutting plane symbols: hatched areas and the cutters that sections name.
#include "common/VectorHelpers.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
using namespace varnel60;

// Toolkit pattern codes start at 1; the attribute texts are compared exactly.
const CodeRow<eAnn3DCrosshatchPattern>* PatternRow(int code, const String* text)
{
    // The position in the table is the code: "rubber" is 1, "steel" is 4 and "glass" is 9. Moving
    // or inserting a row changes what the codes mean.
    static const CodeRow<eAnn3DCrosshatchPattern> kRows[] = {
        {"rubber", &eAnn3DCrosshatchPatternRubber}, {"lead", &eAnn3DCrosshatchPatternLead},
        {"user", &eAnn3DCrosshatchPatternUser},     {"steel", &eAnn3DCrosshatchPatternSteel},
        {"brass", &eAnn3DCrosshatchPatternBrass},   {"solid", &eAnn3DCrosshatchPatternSolid},
        {"iron", &eAnn3DCrosshatchPatternIron},     {"aluminum", &eAnn3DCrosshatchPatternAluminum},
        {"glass", &eAnn3DCrosshatchPatternGlass}};
    for (const auto& row : kRows)
        if (text ? *text == String(row.text) : code == 1 + static_cast<int>(&row - kRows))
            return &row;
    // Callers take null as "leave the pattern unset", which covers unknown texts and codes outside
    // 1 to 9.
    return nullptr;
}

// A plane from toolkit values: the origin is a length, the axes are not.
template <typename Add> void AddPlane(Add add, const double origin[3], const double x[3], const double z[3], double f)
{
    // The callback creates the plane in its owner and may return null. With a factor of 0.001 an
    // origin of (10, 0, 0) is written as (0.01, 0, 0), while the axes keep their values.
    if (SurfacePosition* plane = add())
    {
        plane->SetXAxis(ToVector(x));
        plane->SetZAxis(ToVector(z));
        plane->SetOrigin(ToVector(origin, f));
    }
}

// The origin, X axis and Z axis getters, asked in that order, all succeeding.
template <typename S> bool ReadPlane(const S* source, double origin[3], double x[3], double z[3])
{
    // The first getter that fails ends the chain, so a true result means that all three arrays
    // were read. Callers make no plane from a partial one.
    return source->getPlaneOrigin(origin) && source->getPlaneXAxis(x) && source->getPlaneZAxis(z);
}
} // namespace

// Used by both ConvertCrosshatch and ConvertRegion, so a change here reaches hatches and regions
// alike. A property whose getter fails stays unset on the target.
Result RYNReader::ApplyPMICrosshatchPattern(RynkPMICrosshatchPattern* pattern, varnel60::Crosshatch* to)
{
    Result out;
    if (!pattern || !to)
        return out;
    int code = 0;
    if (pattern->getPattern(code))
        if (const auto* row = PatternRow(code, nullptr))
            out.Merge(to->SetPattern(*row->value));
    double value = 0.0;
    // Spacing is a length and takes the node's unit factor; the angle below is passed on as it is.
    if (pattern->getSpacing(value))
        out.Merge(to->SetSpacing(value * CurrentUnitFactor()));
    value = 0.0;
    if (pattern->getAngle(value))
        out.Merge(to->SetAngle(value));
    code = 0;
    if (pattern->getRotate(code))
        out.Merge(to->SetRotate(code != 0));
    return out;
}

// There are two sources, and they are not mixed: a pattern object, if the entity has one, settles
// everything and returns. Only without it are the attributes read.
Result RYNReader::ConvertCrosshatch(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                    varnel60::Crosshatch* crosshatch, varnel60::CrosshatchDisplay*)
{
    Result out;
    if (!entity || !crosshatch)
        return out;
    // One made from a user-defined symbol has its attributes only.
    RynkPMICrosshatchPattern* pattern = nullptr;
    // The type test must come first, because the cast is valid only for an entity of that type.
    if (entity->isOfType(122) && static_cast<RynkPMICrosshatch*>(entity)->getPattern(pattern) && pattern)
        return out.Merge(ApplyPMICrosshatchPattern(pattern, crosshatch));
    // In a map filled by BuildGenericAttributeMap each ordinary property also stands under its
    // name in lower case without spaces, so "Pattern" is found here too. The value gets no such
    // treatment: "Steel" does not match "steel".
    if (const String* text = attributes.Find(String("pattern")))
        if (const auto* row = PatternRow(0, text))
            out.Merge(crosshatch->SetPattern(*row->value));
    double value = 0.0;
    // Attribute spacings are written as they stand, in no unit of the node.
    if (const String* text = attributes.Find(String("spacing")))
        if (ReadLeadingNumber(*text, value))
            out.Merge(crosshatch->SetSpacing(value));
    if (const String* text = attributes.Find(String("angle")))
        if (ReadLeadingNumber(*text, value))
            out.Merge(crosshatch->SetAngle(value));
    // There are three outcomes: a truth text sets true, "false" or "0" sets false, and any other
    // text leaves the property unset.
    if (const String* text = attributes.Find(String("rotate")))
    {
        if (IsTruthText(text))
            out.Merge(crosshatch->SetRotate(true));
        else if (*text == String("false") || *text == String("0"))
            out.Merge(crosshatch->SetRotate(false));
    }
    return out;
}

// Carries over the face flag, then the pattern as a crosshatch object of its own that the region
// refers to, then the areas one by one. Lengths and positions take the node's unit factor.
Result RYNReader::ConvertRegion(RynkPMIEntity* entity, varnel60::Ann3DRegion* region)
{
    Result out;
    if (!entity || !region || !entity->isOfType(134))
        return out;
    auto* r = static_cast<RynkPMIRegion*>(entity);
    int flag = 0;
    if (r->getConformsToFaces(flag))
        out.Merge(region->SetConformsToFaces(flag != 0));
    RynkPMICrosshatchPattern* pattern = nullptr;
    if (r->getPattern(pattern) && pattern)
    {
        // The pattern lives beside the region; without an owner yet, in the document.
        varnel_api::Object* owner = region->GetOwner() ? region->GetOwner() : static_cast<varnel_api::Object*>(Document);
        auto* made = new varnel60::Crosshatch(owner);
        out.Merge(ApplyPMICrosshatchPattern(pattern, made));
        out.Merge(region->SetPatternURI(made));
    }
    const double f = CurrentUnitFactor();
    int count = 0;
    // If the count cannot be read, the region keeps the flag and pattern already set and gets no
    // areas.
    if (!r->numArea(count))
        return out;
    for (int i = 0; i < count; ++i)
    {
        RynkPMIArea* from = nullptr;
        // The area is added before its source is read, so an unreadable source leaves an empty
        // area and the later ones keep their positions.
        varnel60::Ann3DArea* area = region->AddArea();
        if (!area || !r->getArea(i, from) || !from)
            continue;
        int code = -1;
        if (from->getType(code))
        {
            // The type code is the index into this table, so 0 is rectangular and 2 is annular. A
            // code outside 0 to 4 leaves the type unset.
            const eAnn3DAreaEnum* types[] = {&eAnn3DAreaEnumRectangular, &eAnn3DAreaEnumCircular,
                                             &eAnn3DAreaEnumAnnular, &eAnn3DAreaEnumCylindrical,
                                             &eAnn3DAreaEnumGeneral};
            if (code >= 0 && code < 5)
                out.Merge(area->SetType(*types[code]));
        }
        // Pairs a toolkit getter with the host setter for the same length, so that one loop scales
        // them all alike.
        struct Length
        {
            int (RynkPMIArea::*get)(double&) const;
            Result (varnel60::Ann3DArea::*set)(const double&);
        };
        for (const Length& row : {Length{&RynkPMIArea::getLength, &varnel60::Ann3DArea::SetLength},
                                  Length{&RynkPMIArea::getWidth, &varnel60::Ann3DArea::SetWidth},
                                  Length{&RynkPMIArea::getDiameter, &varnel60::Ann3DArea::SetDiameter},
                                  Length{&RynkPMIArea::getInnerDiameter, &varnel60::Ann3DArea::SetInnerDiameter},
                                  Length{&RynkPMIArea::getHeight, &varnel60::Ann3DArea::SetHeight}})
        {
            double value = 0.0;
            // Only the lengths the source gives are written; an area with just a diameter gets no
            // width or height.
            if ((from->*row.get)(value))
                out.Merge((area->*row.set)(value * f));
        }
        double origin[3] = {0.0, 0.0, 0.0}, x[3] = {0.0, 0.0, 0.0}, z[3] = {0.0, 0.0, 0.0};
        if (from->getInsidePoint(origin))
            out.Merge(area->SetInsidePoint(ToVector(origin, f)));
        // The nine anchors run row by row from the top left, so the index is 3 * row + column:
        // code 5 is row 1, column 2, the middle right.
        if (from->getOriginAnchor(code) && code >= 0 && code < 9)
        {
            const eAnn3DOriginAnchorEnum* anchors[] = {
                &eAnn3DOriginAnchorEnumTopLeft,     &eAnn3DOriginAnchorEnumTopCentre,
                &eAnn3DOriginAnchorEnumTopRight,    &eAnn3DOriginAnchorEnumMiddleLeft,
                &eAnn3DOriginAnchorEnumMiddleCentre, &eAnn3DOriginAnchorEnumMiddleRight,
                &eAnn3DOriginAnchorEnumBottomLeft,  &eAnn3DOriginAnchorEnumBottomCentre,
                &eAnn3DOriginAnchorEnumBottomRight};
            out.Merge(area->SetOriginAnchor(*anchors[code]));
        }
        // This reuses the array that held the inside point. If the plane's origin cannot be read,
        // the old point is still in it, but the failed read keeps it from becoming a plane.
        if (ReadPlane(from, origin, x, z))
            AddPlane([area] { return area->AddPlane(); }, origin, x, z, f);
    }
    return out;
}

// Letters, standard and cutter go to the symbol, and the settings after them to its display. The
// cutter code chooses the kind of cutter: 0 plane, 1 open, 2 closed.
Result RYNReader::ConvertCuttingPlaneSymbol(RynkPMIEntity* entity, varnel60::CuttingPlaneSymbol* symbol,
                                            varnel60::CuttingPlaneSymbolDisplay* display)
{
    Result out;
    // One made from a user-defined symbol has no cutter to read.
    if (!entity || !symbol || !entity->isOfType(121))
        return out;
    auto* c = static_cast<RynkPMICuttingPlaneSymbol*>(entity);
    RynkPMIText* letters = nullptr;
    // The letters object is added only once the text is known to have items, so a symbol without
    // letters gets no empty one.
    if (c->getCpsLetters(letters) && TextHasItems(letters))
        ConvertPMIText(letters, symbol->AddCpsLetters(), false);
    const double f = CurrentUnitFactor();
    int code = 0;
    // Code 1 is ISO and code 2 is ASME; with any other code the standard stays unset.
    if (c->getStandard(code) && (code == 1 || code == 2))
        symbol->SetStandard(code == 1 ? eAnn3DCuttingPlaneSymbolStandardEnumISO : eAnn3DCuttingPlaneSymbolStandardEnumASME);

    double origin[3] = {0.0, 0.0, 0.0}, x[3] = {0.0, 0.0, 0.0}, z[3] = {0.0, 0.0, 0.0};
    int side = 0;
    int cutter = -1;
    if (c->getCuttingPlaneSymbol(cutter))
    {
        if (cutter == 0)
        {
            int planes = 0;
            c->numPlane(planes);
            // Without a list of planes the symbol's own plane and material side describe a single
            // cutter. The count starts at 0, so one that is never filled in leads here too.
            if (planes <= 0)
            {
                Ann3DCPSPlaneCutter* made = symbol->AddPlaneCutter();
                if (made && ReadPlane(c, origin, x, z))
                    AddPlane([made] { return made->AddPlane(); }, origin, x, z, f);
                if (made && c->getMaterialSide(side))
                    out.Merge(made->SetMaterialSide(side));
            }
            for (int i = 0; i < planes; ++i)
            {
                RynkPMICutterPlane* plane = nullptr;
                if (!c->getPlane(i, plane) || !plane)
                    continue;
                // Declared for each plane, so that no value of the previous plane can carry over.
                double o[3] = {0.0, 0.0, 0.0}, px[3] = {0.0, 0.0, 0.0}, pz[3] = {0.0, 0.0, 0.0};
                int planeSide = 0;
                plane->getOrigin(o);
                plane->getXAxis(px);
                plane->getZAxis(pz);
                plane->getMaterialSide(planeSide);
                if (Ann3DCPSPlaneCutter* made = symbol->AddPlaneCutter())
                {
                    AddPlane([made] { return made->AddPlane(); }, o, px, pz, f);
                    made->SetMaterialSide(planeSide);
                }
            }
        }
        else if (cutter == 1)
        {
            // For open and closed cutters the symbol's plane is added as a constraint plane, not
            // as the cutting plane itself.
            Ann3DCPSOpenCutter* open = symbol->AddOpenCutter();
            if (open && c->getMaterialSide(side))
                out.Merge(open->SetMaterialSide(side));
            if (open && ReadPlane(c, origin, x, z))
                AddPlane([open] { return open->AddConstraintPlane(); }, origin, x, z, f);
        }
        else if (cutter == 2)
        {
            if (Ann3DCPSClosedCutter* closed = symbol->AddClosedCutter())
            {
                if (c->getMaterialSide(side))
                    out.Merge(closed->SetMaterialSide(side));
                if (ReadPlane(c, origin, x, z))
                    AddPlane([closed] { return closed->AddConstraintPlane(); }, origin, x, z, f);
                // The through-all flag and the distance are read independently, so a cutter can
                // carry both. Only the distance is scaled.
                int all = 0;
                double distance = 0.0;
                if (c->getClosedCutterAftThroughAll(all))
                    out.Merge(closed->SetAftThroughAll(all != 0));
                if (c->getClosedCutterAftDistance(distance))
                    out.Merge(closed->SetAftDistance(distance * f));
                // Cleared so that the fore side starts without the aft side's values.
                all = 0;
                distance = 0.0;
                if (c->getClosedCutterForeThroughAll(all))
                    out.Merge(closed->SetForeThroughAll(all != 0));
                if (c->getClosedCutterForeDistance(distance))
                    out.Merge(closed->SetForeDistance(distance * f));
            }
        }
    }

    // Everything below is appearance only, so a symbol without a display is complete at this
    // point.
    if (!display)
        return out;
    // The display getters share this variable. Each use is guarded by the success of its own
    // getter, so a value left by an earlier one is not applied.
    int value = 0;
    if (c->getTwoArrows(value))
        out.Merge(display->SetTwoArrows(value != 0));
    if (c->getArrowTowardsCutter(value))
        display->SetArrowTowardsCutter(value != 0);
    RynkString colourText;
    // The fourth component starts at 1.0, which is opaque, and all four are handed to the display.
    double colour[4] = {0.0, 0.0, 0.0, 1.0};
    if (c->getPlaneColour(colourText) && !colourText.isEmpty() && ParseColourText(colourText, colour))
    {
        varnel_api::Array<double> rgba;
        for (double component : colour)
            rgba.Append(component);
        display->SetPlaneColour(rgba);
    }
    // Here 0 leaves the property unset, whereas the two arrow flags above are written as false.
    if (c->getShadedPlane(value) && value != 0)
        display->SetShadedPlane(true);
    if (c->getLineStyle(value) && value != 0)
    {
        const eAnn3DLineType style = MapLineStyle(value);
        // A style that MapLineStyle cannot map is not written.
        if (!style.IsUnset())
            display->SetLineStyle(style);
    }
    if (c->getTextPlaneOrientation(value) && (value == 1 || value == 2))
        display->SetTextPlaneOrientation(value == 1 ? eAnn3DTextPlaneOrientationEnumParallel
                                                    : eAnn3DTextPlaneOrientationEnumPerpendicular);
    // Both arrows use this table with codes starting at 1: code 3 reads entry 2, the bottom right.
    // Codes outside 1 to 4 leave that arrow's placement unset.
    const eAnn3DArrowPlacementEnum* placements[] = {&eAnn3DArrowPlacementEnumOrigin, &eAnn3DArrowPlacementEnumTop,
                                                    &eAnn3DArrowPlacementEnumBottomRight,
                                                    &eAnn3DArrowPlacementEnumTopRight};
    if (c->getArrowPlacement1(value) && value >= 1 && value <= 4)
        display->SetArrowPlacement1(*placements[value - 1]);
    if (c->getArrowPlacement2(value) && value >= 1 && value <= 4)
        display->SetArrowPlacement2(*placements[value - 1]);
    return out;
}

} // namespace rynadapter
