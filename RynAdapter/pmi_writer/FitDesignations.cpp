// Fit designations: hole, shaft and pitch diameter values and the display settings, written as read (no
// unit factor: the import reads them the same way).
#include <cmath>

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

namespace
{
// No Radial type or style: fit designations have none.
const CodeRow<eAnn3DDimension> kFitTypes[] = {
    {eAnn3DDimensionCurveLength, 0}, {eAnn3DDimensionLinear, 1}, {eAnn3DDimensionAngular, 2}};
// The codes jump from 0 to 2; nothing in this table produces 1.
const CodeRow<eAnn3DDimensionStyle> kFitStyles[] = {
    {eAnn3DDimensionStyleLinearDiametral, 0},  {eAnn3DDimensionStyleControlledRadial, 2},
    {eAnn3DDimensionStyleDiametral, 3},        {eAnn3DDimensionStyleLimits, 4},
    {eAnn3DDimensionStyleOrdinate, 5},         {eAnn3DDimensionStyleSphericalRadial, 6},
    {eAnn3DDimensionStyleSphericalDiametral, 7}, {eAnn3DDimensionStyleNarrow, 8},
};
// Written through WriteCodeOrZero, so an order without a row here comes out as 0, a code that
// neither row uses.
const CodeRow<eAnn3DLimitFitOrderEnum> kFitLimitFitOrders[] = {{eAnn3DLimitFitOrderEnumToleranceValueLimitFit, 1},
                                                               {eAnn3DLimitFitOrderEnumValueToleranceLimitFit, 2}};
// Written through WriteCode, not WriteCodeOrZero, so the fallback to 0 does not apply here.
const CodeRow<eAnn3DDimensionLineSplitEnum> kLineSplits[] = {{eAnn3DDimensionLineSplitEnumLimitFit, 1},
                                                            {eAnn3DDimensionLineSplitEnumValueLimitFit, 2}};
// AfterStub is 3 here, where dimensions store 4: stored files are read that way.
const CodeRow<eAnn3DTextLeaderPositionEnum> kFitTextLeaderPositions[] = {
    {eAnn3DTextLeaderPositionEnumNone, 0},
    {eAnn3DTextLeaderPositionEnumAboveLeader, 1},
    {eAnn3DTextLeaderPositionEnumAfterLeader, 2},
    {eAnn3DTextLeaderPositionEnumAfterStub, 3}};

// This and the next constant are the values regarded as defaults: a setting that lies within
// kSkipTolerance of its default is not written. An offset of 0.01000000001 is skipped, for
// instance, while 0.0101 is written.
constexpr double kDefaultNarrowOffset = 0.01;
constexpr double kDefaultNarrowLeaderAngle = 1.0471975511965976;
constexpr double kSkipTolerance = 1e-10;

using F = RynkPMIFitDesignation;
using Fit = varnel60::FitDesignation;
using Disp = FitDesignationDisplay;

// A value not listed, and not Unset, is written as 0.
template <typename E, std::size_t N> void WriteCodeOrZero(const CodeRow<E> (&table)[N], const E& value, F* to,
                                                          int (RynkPMIValueAnnotation::*set)(int))
{
    // The outcome of FindCode is deliberately not tested; the starting 0 is what goes out if the
    // table has no matching row. An Unset value leaves the attribute alone. The setter is a member
    // of the base class RynkPMIValueAnnotation, which F inherits from.
    int code = 0;
    if (!value.IsUnset())
    {
        FindCode(table, value, code);
        (to->*set)(code);
    }
}

// Writes what belongs to the designation itself and does not need a display: numbers, deviations
// with their grades, texts and flags. Absent attributes are skipped. Only the text conversions can
// add to result; the setters' return values are not checked.
void WriteValues(RYNPMIWriterNew& writer, Fit* fit, F* to, Result& result)
{
    // One numeric attribute as three member pointers. The numbers pass from getter to setter
    // unchanged.
    struct Real
    {
        bool (Fit::*has)() const;
        double (Fit::*get)() const;
        int (F::*set)(double);
    };
    const Real reals[] = {
        {&Fit::HasValue, &Fit::GetValue, &F::setValue},
        {&Fit::HasHoleUpperDelta, &Fit::GetHoleUpperDelta, &F::setHoleUpperDelta},
        {&Fit::HasHoleLowerDelta, &Fit::GetHoleLowerDelta, &F::setHoleLowerDelta},
        {&Fit::HasShaftUpperDelta, &Fit::GetShaftUpperDelta, &F::setShaftUpperDelta},
        {&Fit::HasShaftLowerDelta, &Fit::GetShaftLowerDelta, &F::setShaftLowerDelta},
        {&Fit::HasPitchDiameterUpperDelta, &Fit::GetPitchDiameterUpperDelta, &F::setPitchDiameterUpperDelta},
        {&Fit::HasPitchDiameterLowerDelta, &Fit::GetPitchDiameterLowerDelta, &F::setPitchDiameterLowerDelta}};
    for (const Real& r : reals)
        if ((fit->*r.has)())
            (to->*r.set)((fit->*r.get)());

    // A deviation's text and grade are tested separately, so a grade is still written when its
    // text is missing or refused.
    struct Deviation
    {
        bool (Fit::*hasText)() const;
        String (Fit::*getText)() const;
        int (F::*setText)(const RynkString&);
        bool (Fit::*hasGrade)() const;
        int (Fit::*getGrade)() const;
        int (F::*setGrade)(int);
    };
    const Deviation deviations[] = {
        {&Fit::HasHoleDeviation, &Fit::GetHoleDeviation, &F::setHoleDeviation, &Fit::HasHoleGrade,
         &Fit::GetHoleGrade, &F::setHoleGrade},
        {&Fit::HasShaftDeviation, &Fit::GetShaftDeviation, &F::setShaftDeviation, &Fit::HasShaftGrade,
         &Fit::GetShaftGrade, &F::setShaftGrade},
        {&Fit::HasPitchDiameterDeviation, &Fit::GetPitchDiameterDeviation, &F::setPitchDiameterDeviation,
         &Fit::HasPitchDiameterGrade, &Fit::GetPitchDiameterGrade, &F::setPitchDiameterGrade}};
    for (const Deviation& d : deviations)
    {
        // Declared inside the loop, so each deviation starts with an empty text and nothing
        // carries over from the one before.
        RynkString text;
        if ((fit->*d.hasText)() && writer.ToToolkit((fit->*d.getText)(), text))
            (to->*d.setText)(text);
        if ((fit->*d.hasGrade)())
            (to->*d.setGrade)((fit->*d.getGrade)());
    }

    // The array is held in a local, so the getter is called once and not on each pass.
    const varnel_api::Array<Ann3DDimensionText*> texts = fit->GetFitDesignationTexts();
    for (std::size_t i = 0; i < texts.Count(); ++i)
        if (RynkPMIDimensionText* made = to->addFitDesignationText())
            writer.ConvertDimensionText(texts[i], made, &result);

    // For these three flags a stored false is the same as none: nothing is written.
    if (fit->HasManual() && fit->GetManual())
        to->setManual(1);
    if (fit->HasAllAround() && fit->GetAllAround())
        to->setAllAround(1);
    if (fit->HasAllOver() && fit->GetAllOver())
        to->setAllOver(1);
    writer.ConvertTextChild(fit->GetValueText(), to, &F::addValueText, &result);
}

// The display settings before the standard.
void WriteFirstDisplayValues(Disp* display, F* to, Result& result)
{
    // Used for the tolerance display alone; a value without a code is left out and causes no
    // error.
    int code = 0;
    if (display->HasToleranceDisplay() &&
        RYNPMIWriterNew::GetToleranceDisplayCode(display->GetToleranceDisplay(), code))
        CheckSet(to->setToleranceDisplay(code), "Failed to convert tolerance display attribute", result);
    if (display->HasPrecision())
        to->setPrecision(display->GetPrecision());
    if (display->HasTolerancePrecision())
        to->setTolerancePrecision(display->GetTolerancePrecision());
    // No error text is passed for this setting, while the tolerance display above has one.
    if (display->HasZeroToleranceDisplay())
        WriteCode(kZeroToleranceCodes, display->GetZeroToleranceDisplay(), to, &F::setZeroToleranceDisplay, nullptr,
                  result);

    // One yes or no setting of the display, as the members that test, read and write it.
    struct Switch
    {
        bool (Disp::*has)() const;
        bool (Disp::*get)() const;
        int (F::*set)(int);
    };
    const Switch asRead[] = {
        {&Disp::HasValueLeadingZero, &Disp::GetValueLeadingZero, &F::setValueLeadingZero},
        {&Disp::HasToleranceLeadingZero, &Disp::GetToleranceLeadingZero, &F::setToleranceLeadingZero},
        {&Disp::HasValueTrailingZero, &Disp::GetValueTrailingZero, &F::setValueTrailingZero},
        {&Disp::HasToleranceTrailingZero, &Disp::GetToleranceTrailingZero, &F::setToleranceTrailingZero},
        {&Disp::HasDisplayTolerance, &Disp::GetDisplayTolerance, &F::setDisplayTolerance},
        {&Disp::HasDisplayClearance, &Disp::GetDisplayClearance, &F::setDisplayClearance},
        {&Disp::HasLimitFitSingleLine, &Disp::GetLimitFitSingleLine, &F::setLimitFitSingleLine}};
    // These settings are written as 1 or 0 whenever present, so a false counts here. Most other
    // flags in this file are written in one state only, and a flag moved into or out of this list
    // changes what is stored.
    for (const Switch& s : asRead)
        if ((display->*s.has)())
            (to->*s.set)((display->*s.get)() ? 1 : 0);

    // Order and parentheses use WriteCodeOrZero, so a set but unlisted value still produces a
    // write.
    if (display->HasLimitFitOrder())
        WriteCodeOrZero(kFitLimitFitOrders, display->GetLimitFitOrder(), to, &F::setLimitFitOrder);
    if (display->HasLimitFitParentheses())
        WriteCodeOrZero(kLimitFitParenthesesCodes, display->GetLimitFitParentheses(), to, &F::setLimitFitParentheses);
    // Only an explicit false is written, because true needs no call.
    if (display->HasHorizontalLine() && !display->GetHorizontalLine())
        to->setHorizontalLine(0);
    // Middle is the default; Bottom is the only alignment written.
    if (display->HasAlignment() && display->GetAlignment() == eAnn3DFitDesignationAlignmentEnumBottom)
        to->setAlignment(1);
}

// The display settings after the standard and type.
void WriteLaterDisplayValues(RYNPMIWriterNew& writer, Disp* display, F* to, Result& result)
{
    // A style without a row in kFitStyles, such as Radial, has no code to write.
    if (display->HasStyle())
        WriteCode(kFitStyles, display->GetStyle(), to, &F::setStyle, nullptr, result);
    if (display->HasUnitText() && display->GetUnitText())
        to->setUnitText(1);
    // The reverse of the alignment in WriteFirstDisplayValues: here Middle is the value written,
    // as 0, while there it is Bottom, as 1. Any other value leaves the attribute untouched.
    if (display->HasLimitFitAlignment() &&
        display->GetLimitFitAlignment() == eAnn3DFitDesignationAlignmentEnumMiddle)
        to->setLimitFitAlignment(0);
    if (display->HasDimensionLineSplit())
        WriteCode(kLineSplits, display->GetDimensionLineSplit(), to, &F::setDimensionLineSplit, nullptr, result);
    if (display->HasReferenceDisplay())
        WriteCode(kReferenceDisplayCodes, display->GetReferenceDisplay(), to, &F::setReferenceDisplay, nullptr,
                  result);
    // The three placements share WritePlacement and differ only in the setter they pass.
    if (display->HasDiameterPlacement())
        WritePlacement(display->GetDiameterPlacement(), to, &F::setDiameterPlacement);
    if (display->HasRadialPlacement())
        WritePlacement(display->GetRadialPlacement(), to, &F::setRadialPlacement);
    if (display->HasLinearPlacement())
        WritePlacement(display->GetLinearPlacement(), to, &F::setLinearPlacement);
    // LimitFit is the one choice that leads to a write.
    if (display->HasLimitDisplay() && display->GetLimitDisplay() == eAnn3DLimitDisplayEnumLimitFit)
        to->setLimitDisplay(1);
    if (display->HasSingleSided() && display->GetSingleSided())
        to->setSingleSided(1);
    // Works the other way round from the single-sided flag above: false is written and true is
    // left out.
    if (display->HasSingleSideFirst() && !display->GetSingleSideFirst())
        to->setSingleSideFirst(0);
    if (display->HasSingleSideLength())
        to->setSingleSideLength(display->GetSingleSideLength());
    if (display->HasTextOrientationType())
        WriteCode(kTextOrientationCodes, display->GetTextOrientationType(), to, &F::setTextOrientationType, nullptr,
                  result);
    if (display->HasDimensionLineTrim() && display->GetDimensionLineTrim())
        to->setDimensionLineTrim(1);
    if (display->HasDimensionLineBetweenArrows() && display->GetDimensionLineBetweenArrows())
        to->setDimensionLineBetweenArrows(1);
    // Uses this file's own table, where AfterStub gives 3; the table for dimensions must not be
    // put in its place.
    if (display->HasTextLeaderPosition())
        WriteCode(kFitTextLeaderPositions, display->GetTextLeaderPosition(), to, &F::setTextLeaderPosition, nullptr,
                  result);
    // NaN is within the tolerance of nothing, so it is written.
    if (display->HasNarrowOffset() && !(std::fabs(display->GetNarrowOffset() - kDefaultNarrowOffset) <= kSkipTolerance))
        to->setNarrowOffset(display->GetNarrowOffset());
    // The comparison is negated, as for the offset, so that a NaN angle fails it and gets written.
    // Turning it into a plain "greater than" would drop NaN.
    if (display->HasNarrowLeaderAngle() &&
        !(std::fabs(display->GetNarrowLeaderAngle() - kDefaultNarrowLeaderAngle) <= kSkipTolerance))
        to->setNarrowLeaderAngle(display->GetNarrowLeaderAngle());
    // The class is spelled out so that the entity and the setter are both taken as
    // RynkPMIValueAnnotation, the base class, although the pointer passed in is an F.
    if (display->HasFoldLocation())
        SetVectorOf<RynkPMIValueAnnotation>(to, &F::setFoldLocation, display->GetFoldLocation());
    if (display->HasInspection() && display->GetInspection())
        to->setInspection(1);
    if (display->HasInspectionDisplay())
        WriteCode(kInspectionDisplayCodes, display->GetInspectionDisplay(), to, &F::setInspectionDisplay, nullptr,
                  result);
    // The format object is created only if the display has one to copy from.
    if (Ann3DTextFormat* format = display->GetToleranceTextFormat())
        if (RynkPMITextFormat* made = to->addToleranceTextFormat())
            writer.ConvertTextFormat(format, made);
}
} // namespace

// Fills an entity made earlier by CreatePMIEntity. Values come first, then the first display
// settings, the standard, type and other attributes, the later display settings, and last the
// feature of size. An entity of another type is left alone and gives an empty result.
Result RYNPMIWriterNew::ConvertFitDesignation(varnel60::FitDesignation* fit, Ann3DDisplay* anyDisplay,
                                              RynkPMIEntity* entity)
{
    Result result;
    if (!fit || !entity || !entity->isOfSubType(F::classTypeID))
        return result;
    F* to = static_cast<F*>(entity);
    // A display of another class is treated as none, so both display steps are skipped while the
    // designation's own values are still written.
    Disp* display = anyDisplay && anyDisplay->Is(varnelClassFitDesignationDisplay) ? Disp::Cast(anyDisplay) : nullptr;

    WriteValues(*this, fit, to, result);
    if (display)
        WriteFirstDisplayValues(display, to, result);

    int code = 0;
    // ASME2003 is skipped before any code is looked up, so for that standard the entity keeps what
    // the toolkit gave it.
    if (fit->HasStandard() && fit->GetStandard() != eAnn3DDimensionStandardTypeASME2003 &&
        GetDimensionStandardCode(fit->GetStandard(), code))
        to->setStandard(code);
    if (fit->HasType())
        WriteCode(kFitTypes, fit->GetType(), to, &F::setType, nullptr, result);
    // A direction that cannot be read is dropped without an error and the conversion goes on.
    // ConvertFeatureControlFrame, in contrast, stops at that point.
    if (fit->HasDirection())
    {
        Vector direction(0, 0, 0);
        if (fit->GetDirection(direction).Ok())
            SetVectorOf(to, &F::setDirection, direction);
    }
    if (fit->HasReference() && fit->GetReference())
        to->setIsReference(1);
    // First is written as 0 and Second as 1; any other origin is not written at all.
    if (fit->HasOrigin())
    {
        if (fit->GetOrigin() == eAnn3DDimensionOriginFirst)
            to->setOrigin(0);
        else if (fit->GetOrigin() == eAnn3DDimensionOriginSecond)
            to->setOrigin(1);
    }
    if (fit->HasPatternCount())
        to->setPatternCount(fit->GetPatternCount());
    // There is no separate presence test for this flag or the next one: the getter's value alone
    // decides.
    if (fit->GetStatistical())
        to->setStatistical(1);
    if (fit->GetFreeState())
        to->setFreeState(1);

    if (fit->HasNotToScale() && fit->GetNotToScale())
        to->setNotToScale(1);
    // Runs after the standard and type have been set, which is why the display settings are split
    // into two functions.
    if (display)
        WriteLaterDisplayValues(*this, display, to, result);
    if (fit->HasFeatureOfSize() && fit->GetFeatureOfSize())
        to->setFeatureOfSize(1);
    return result;
}

} // namespace rynadapter
