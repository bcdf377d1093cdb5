// Datum feature symbols and datum targets.
#include "pmi_writer/ToleranceCodes.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

// Copies datum feature symbols and datum targets from schema annotations onto toolkit entities the
// caller has already made. Both methods check the entity's subtype, then carry over an attribute
// when its Has method reports it, turning enum values into toolkit codes through tables and
// measured lengths into toolkit units through UnitsFactor. The display object is optional and
// supplies a few presentation settings; without it the rest is still written. The locals code and
// text are reused from one attribute to the next, so they are read only behind the lookup or
// conversion that filled them.
const CodeRow<eAnn3DDatumOnLeaderEnum> kDatumOnLeaderCodes[2] = {{eAnn3DDatumOnLeaderEnumSolid, 1},
                                                                 {eAnn3DDatumOnLeaderEnumFilled, 2}};

namespace
{
// The number in a row is what setType receives, so rows may be reordered but their codes may not
// be renumbered. A cylindrical target is written as 0 and a spherical one as 8.
const CodeRow<eAnn3DDatumTarget> kTargetTypes[] = {
    {eAnn3DDatumTargetCylindrical, 0}, {eAnn3DDatumTargetLine, 1},        {eAnn3DDatumTargetArbitrary, 2},
    {eAnn3DDatumTargetCircular, 3},    {eAnn3DDatumTargetPoint, 4},       {eAnn3DDatumTargetAnnular, 5},
    {eAnn3DDatumTargetArea, 6},        {eAnn3DDatumTargetRectangular, 7}, {eAnn3DDatumTargetSpherical, 8},
};
// These codes count from 0, while the terminator codes below count from 1, so neither table can be
// replaced by a shared index rule.
const CodeRow<eAnn3DDatumTargetAreaShapeEnum> kAreaShapes[] = {{eAnn3DDatumTargetAreaShapeEnumDiameter, 0},
                                                               {eAnn3DDatumTargetAreaShapeEnumSphericalDiameter, 1},
                                                               {eAnn3DDatumTargetAreaShapeEnumSquare, 2}};
const CodeRow<eAnn3DDatumTerminatorEnum> kTerminators[] = {{eAnn3DDatumTerminatorEnumX, 1},
                                                           {eAnn3DDatumTerminatorEnumPlus, 2}};
} // namespace

// A null symbol or entity, or an entity of another subtype, returns an untouched Result with
// nothing written. A null display is accepted.
Result RYNPMIWriterNew::ConvertDatumFeatureSymbol(varnel60::DatumFeatureSymbol* symbol, Ann3DDisplay* display,
                                                 RynkPMIEntity* entity)
{
    Result result;
    // The subtype test has to come before the static_cast below, which does no run-time check of
    // its own.
    if (!symbol || !entity || !entity->isOfSubType(RynkPMIDatumFeatureSymbol::classTypeID))
        return result;
    auto* to = static_cast<RynkPMIDatumFeatureSymbol*>(entity);
    RynkString text;
    if (symbol->HasLabel() && ToToolkit(symbol->GetLabel(), text))
        to->setLabel(text);
    int code = 0;
    if (symbol->HasStandard() && GetDimensionStandardCode(symbol->GetStandard(), code))
        CheckSet(to->setStandard(code), "Failed to convert standard attribute", result);
    // Written as 0 or 1, so an explicit false also reaches the entity. All around, further down,
    // is written only when true.
    if (symbol->HasIndividuallyApplied())
        CheckSet(to->setIndividuallyApplied(symbol->GetIndividuallyApplied() ? 1 : 0),
                 "Failed to convert individually applied attribute", result);
    // A display of another class is passed over without a message, and the symbol's other
    // attributes are still converted.
    if (display && display->Is(varnelClassDatumFeatureSymbolDisplay))
    {
        DatumFeatureSymbolDisplay* shown = DatumFeatureSymbolDisplay::Cast(display);
        if (shown->HasDatumOnLeader() && FindCode(kDatumOnLeaderCodes, shown->GetDatumOnLeader(), code))
            to->setDatumOnLeader(code);
    }
    if (symbol->HasAllAround() && symbol->GetAllAround())
        to->setAllAround(1);
    // Source order is kept and null entries add no child. This result is not handed to
    // ConvertDimensionText, so a text that fails to convert leaves no trace in it.
    for (Ann3DDimensionText* dimensionText : symbol->GetDatumFeatureSymbolTexts())
        if (dimensionText)
            ConvertDimensionText(dimensionText, to->addDatumFeatureSymbolText());
    return result;
}

// Attributes are written in sequence, and a failure at the points ends the method early, leaving
// what follows them unwritten.
Result RYNPMIWriterNew::ConvertDatumTarget(varnel60::DatumTarget* target, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    Result result;
    if (!target || !entity || !entity->isOfSubType(RynkPMIDatumTarget::classTypeID))
        return result;
    using T = varnel60::DatumTarget;
    using D = RynkPMIDatumTarget;
    auto* to = static_cast<D*>(entity);
    // Applied to diameters, length, width, points and radius. With a factor of 0.001, a diameter
    // of 12 is written as 0.012.
    const double f = UnitsFactor();
    int code = 0;
    RynkString text;
    if (target->HasStandard() && GetDimensionStandardCode(target->GetStandard(), code))
        CheckSet(to->setStandard(code), "Failed to convert standard attribute", result);
    if (target->HasLabel() && ToToolkit(target->GetLabel(), text))
        CheckSet(to->setLabel(text), "Failed to convert label attribute", result);
    if (target->HasIndex())
        CheckSet(to->setIndex(target->GetIndex()), "Failed to convert index attribute", result);
    if (target->HasType() && FindCode(kTargetTypes, target->GetType(), code))
        CheckSet(to->setType(code), "Failed to convert type attribute", result);
    if (target->HasPlanar())
        CheckSet(to->setPlanar(target->GetPlanar() ? 1 : 0), "Failed to convert planar attribute", result);

    // One row per scaled length, held as member pointers so that the loop below can test, read,
    // scale and write each in the same way.
    struct Length
    {
        bool (T::*has)() const;
        double (T::*get)() const;
        int (D::*set)(double);
        const char* failure;
    };
    const Length lengths[] = {
        {&T::HasDiameter, &T::GetDiameter, &D::setDiameter, "Failed to convert diameter attribute"},
        {&T::HasLength, &T::GetLength, &D::setLength, "Failed to convert length attribute"},
        {&T::HasWidth, &T::GetWidth, &D::setWidth, "Failed to convert width attribute"}};
    for (const Length& l : lengths)
        if ((target->*l.has)())
            CheckSet((to->*l.set)((target->*l.get)() * f), l.failure, result);

    // Separate from Length because reading a point can fail: the getter returns a Result and fills
    // a vector passed by reference.
    struct Point
    {
        bool (T::*has)() const;
        varnel_api::Result (T::*get)(Vector&) const;
        int (D::*set)(const double[3]);
        const char* failure;
    };
    const Point points[] = {{&T::HasPoint1, &T::GetPoint1, &D::setPoint1, "Failed to convert point1 attribute"},
                            {&T::HasPoint2, &T::GetPoint2, &D::setPoint2, "Failed to convert point2 attribute"}};
    for (const Point& p : points)
        if ((target->*p.has)())
        {
            Vector point(0, 0, 0);
            result.Merge((target->*p.get)(point));
            // The test covers everything merged into result so far, not only this read. Returning
            // here skips the inner diameter and all later attributes.
            if (!result.Ok())
                return result;
            CheckSet(SetVectorOf(to, p.set, point * f), p.failure, result);
        }
    if (target->HasInnerDiameter())
        CheckSet(to->setInnerDiameter(target->GetInnerDiameter() * f), "Failed to convert inner diameter attribute",
                 result);

    // Written only when true; false leaves the entity as it was created, just as an absent
    // attribute does.
    if (target->HasMovable() && target->GetMovable())
        to->setMovable(1);
    if (target->HasMovableTargetStubDirection())
        WriteCode(kStubDirectionCodes, target->GetMovableTargetStubDirection(), to, &D::setMovableTargetStubDirection,
                  nullptr, result);
    if (target->HasTextStubDirection())
        WriteCode(kStubDirectionCodes, target->GetTextStubDirection(), to, &D::setTextStubDirection, nullptr, result);
    // Stub lengths and the modifier angle are written as read.
    if (target->HasMovableTargetStubLength())
        to->setMovableTargetStubLength(target->GetMovableTargetStubLength());
    if (target->HasTextStubLength())
        to->setTextStubLength(target->GetTextStubLength());
    if (target->HasAreaShape() && FindCode(kAreaShapes, target->GetAreaShape(), code))
        to->setAreaShape(code);
    if (target->HasShapeTextOutsideSymbol() && target->GetShapeTextOutsideSymbol())
        to->setShapeTextOutsideSymbol(1);
    if (target->HasSize() && ToToolkit(target->GetSize(), text))
        to->setSize(text);
    // Folds a missing display and one of another class into a null pointer, so the blocks below
    // need to test only shown.
    DatumTargetDisplay* shown =
        display && display->Is(varnelClassDatumTargetDisplay) ? DatumTargetDisplay::Cast(display) : nullptr;
    if (shown && shown->HasPrecision())
        CheckSet(to->setPrecision(shown->GetPrecision()), "Failed to convert precision attribute", result);
    if (target->HasMovableModifierAngle())
        to->setMovableModifierAngle(target->GetMovableModifierAngle());
    if (shown)
    {
        if (shown->HasTerminator() && FindCode(kTerminators, shown->GetTerminator(), code))
            to->setTerminator(code);
        // The radius comes from the display but is still a length, so it takes the units factor,
        // unlike the stub lengths above.
        if (shown->HasRadius())
            to->setRadius(shown->GetRadius() * f);
    }
    return result;
}

} // namespace rynadapter
