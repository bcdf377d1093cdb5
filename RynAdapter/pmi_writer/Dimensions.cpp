// Dimensions, callout and parameter dimensions: their values and display settings onto the toolkit
// dimension, and the small mappers other kinds share.
#include <cmath>

#include "common/LocaleNumbers.h"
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

// Writes schema dimensions onto toolkit dimension entities, translating enum values through tables
// and scaling lengths to toolkit units. ConvertDimension does the shared work: the dimension
// itself supplies values, texts and flags, and an optional display supplies presentation settings.
// The callout and parameter variants run it first on the same entity and then add their own few
// attributes. The text, standard and tolerance mappers are separate methods so that other
// converters, such as those for datums, can call them. Problems gather in one Result, and most of
// them do not stop the conversion.
const CodeRow<eAnn3DAngleFormat> kAngleFormatCodes[4] = {{eAnn3DAngleFormatDegrees, 0},
                                                         {eAnn3DAngleFormatSeconds, 1},
                                                         {eAnn3DAngleFormatMinutes, 2},
                                                         {eAnn3DAngleFormatWholeDegrees, 3}};

// The array bound is written out, so it must change together with the rows: one initializer too
// few would still compile and leave a value-initialized row at the end.
const CodeRow<eAnn3DDimReferenceDisplay> kReferenceDisplayCodes[3] = {{eAnn3DDimReferenceDisplayParenthesis, 0},
                                                                 {eAnn3DDimReferenceDisplayReference, 1},
                                                                 {eAnn3DDimReferenceDisplayMatched, 2}};
const CodeRow<eAnn3DDimensionZeroToleranceDisplay> kZeroToleranceCodes[4] = {
    {eAnn3DDimensionZeroToleranceDisplayDisplayZero, 0},
    {eAnn3DDimensionZeroToleranceDisplayBlank, 1},
    {eAnn3DDimensionZeroToleranceDisplaySuppressTrailingZero, 2},
    {eAnn3DDimensionZeroToleranceDisplayOmit, 3},
};
// Codes here start at 1, so the row index is not the code.
const CodeRow<eAnn3DLimitFitParenthesesEnum> kLimitFitParenthesesCodes[3] = {
    {eAnn3DLimitFitParenthesesEnumValueLimitFit, 1},
    {eAnn3DLimitFitParenthesesEnumLimitFit, 2},
    {eAnn3DLimitFitParenthesesEnumTolerance, 3}};
const CodeRow<eAnn3DTextOrientationEnum> kTextOrientationCodes[4] = {{eAnn3DTextOrientationEnumAligned, 1},
                                                                {eAnn3DTextOrientationEnumAbove, 2},
                                                                {eAnn3DTextOrientationEnumPerpendicular, 3},
                                                                {eAnn3DTextOrientationEnumUserDefined, 4}};
// Codes run from 2 to 5; they have to be looked up, not worked out from the position of the row.
const CodeRow<eAnn3DInspectionDisplayEnum> kInspectionDisplayCodes[4] = {{eAnn3DInspectionDisplayEnumBefore, 2},
                                                                    {eAnn3DInspectionDisplayEnumAfter, 3},
                                                                    {eAnn3DInspectionDisplayEnumBeforeAfter, 4},
                                                                    {eAnn3DInspectionDisplayEnumAll, 5}};

namespace
{
// Reached through GetDimensionStandardCode, which datum conversion uses too, so a changed code
// here affects more than dimensions.
const CodeRow<eAnn3DDimensionStandardType> kStandards[] = {
    {eAnn3DDimensionStandardTypeASME, 0},     {eAnn3DDimensionStandardTypeJIS, 1},
    {eAnn3DDimensionStandardTypeISO, 2},      {eAnn3DDimensionStandardTypeBS, 3},
    {eAnn3DDimensionStandardTypeANSI, 4},     {eAnn3DDimensionStandardTypeASME2003, 5},
    {eAnn3DDimensionStandardTypeDIN, 6},      {eAnn3DDimensionStandardTypeGMAddendum, 7},
    {eAnn3DDimensionStandardTypeASME2009, 8},
};
// Diametral has no row here. ConvertDimension recognizes it by its spelling after the lookup
// fails.
const CodeRow<eAnn3DDimension> kTypes[] = {{eAnn3DDimensionCurveLength, 0},
                                           {eAnn3DDimensionLinear, 1},
                                           {eAnn3DDimensionAngular, 2},
                                           {eAnn3DDimensionRadial, 3}};
const CodeRow<eAnn3DDimensionOrigin> kOrigins[] = {{eAnn3DDimensionOriginFirst, 0}, {eAnn3DDimensionOriginSecond, 1}};
const CodeRow<eAnn3DDimensionCausality> kCausalities[] = {
    {eAnn3DDimensionCausalityKey, 0},        {eAnn3DDimensionCausalityFunctional, 1},
    {eAnn3DDimensionCausalityReference, 2},  {eAnn3DDimensionCausalityAssociated, 3},
    {eAnn3DDimensionCausalityPmi, 4},
};
// The two limits of a pair are not numbered alike: upper limits 1 and 2 are 2 and 3, but lower
// limits 1 and 2 are 0 and 5.
const CodeRow<eAnn3DDimensionTolerance> kTolerances[] = {
    {eAnn3DDimensionToleranceLowerLimit1, 0},     {eAnn3DDimensionToleranceBilateral, 1},
    {eAnn3DDimensionToleranceUpperLimit1, 2},     {eAnn3DDimensionToleranceUpperLimit2, 3},
    {eAnn3DDimensionToleranceEqualBilateral, 4},  {eAnn3DDimensionToleranceLowerLimit2, 5},
    {eAnn3DDimensionToleranceUpperUnilateral, 6}, {eAnn3DDimensionToleranceLowerUnilateral, 7},
};
const CodeRow<eAnn3DDimensionStyle> kStyles[] = {
    {eAnn3DDimensionStyleLinearDiametral, 0},   {eAnn3DDimensionStyleRadial, 1},
    {eAnn3DDimensionStyleControlledRadial, 2},  {eAnn3DDimensionStyleDiametral, 3},
    {eAnn3DDimensionStyleLimits, 4},            {eAnn3DDimensionStyleOrdinate, 5},
    {eAnn3DDimensionStyleSphericalRadial, 6},   {eAnn3DDimensionStyleSphericalDiametral, 7},
    {eAnn3DDimensionStyleNarrow, 8},
};
const CodeRow<eAnn3DDimensionDual> kDualTypes[] = {{eAnn3DDimensionDualPositional, 0},
                                                   {eAnn3DDimensionDualBracket, 1},
                                                   {eAnn3DDimensionDualLineSeparated, 2}};
const CodeRow<eAnn3DLimitFitOrderEnum> kLimitFitOrders[] = {{eAnn3DLimitFitOrderEnumToleranceValueLimitFit, 1},
                                                            {eAnn3DLimitFitOrderEnumValueToleranceLimitFit, 2}};
// With a single row, the limit-fit display is the one setting that has a code to write.
const CodeRow<eAnn3DLimitDisplayEnum> kLimitDisplays[] = {{eAnn3DLimitDisplayEnumLimitFit, 1}};
const CodeRow<eAnn3DFractionSizeEnum> kFractionSizes[] = {{eAnn3DFractionSizeEnumTwoThirds, 1},
                                                          {eAnn3DFractionSizeEnumThreeQuarters, 2}};
// The codes jump from 2 to 4, so a leader position must go through the table and not be cast to an
// integer.
const CodeRow<eAnn3DTextLeaderPositionEnum> kTextLeaderPositions[] = {
    {eAnn3DTextLeaderPositionEnumNone, 0},
    {eAnn3DTextLeaderPositionEnumAboveLeader, 1},
    {eAnn3DTextLeaderPositionEnumAfterLeader, 2},
    {eAnn3DTextLeaderPositionEnumAfterStub, 4}};
const CodeRow<eAnn3DReferenceContentEnum> kReferenceContents[] = {{eAnn3DReferenceContentEnumPrefix, 1},
                                                                  {eAnn3DReferenceContentEnumTolerance, 2}};
const CodeRow<eAnn3DDimensionToleranceClassISOEnum> kToleranceClasses[] = {
    {eAnn3DDimensionToleranceClassISOEnumFine, 0},
    {eAnn3DDimensionToleranceClassISOEnumMedium, 1},
    {eAnn3DDimensionToleranceClassISOEnumCoarse, 2},
    {eAnn3DDimensionToleranceClassISOEnumVeryCoarse, 3}};
// Used by ConvertParameterDimension alone. The codes run without gaps from 0 for diameter to 27
// for the internal/external symbol.
const CodeRow<eAnn3DDimensionParameterEnum> kParameters[] = {
    {eAnn3DDimensionParameterEnumDiameter, 0},
    {eAnn3DDimensionParameterEnumDepth, 1},
    {eAnn3DDimensionParameterEnumCounterboreDiameter, 2},
    {eAnn3DDimensionParameterEnumCounterboreDepth, 3},
    {eAnn3DDimensionParameterEnumCountersinkDiameter, 4},
    {eAnn3DDimensionParameterEnumCountersinkAngle, 5},
    {eAnn3DDimensionParameterEnumTaperAngle, 6},
    {eAnn3DDimensionParameterEnumFit, 7},
    {eAnn3DDimensionParameterEnumScrewType, 8},
    {eAnn3DDimensionParameterEnumScrewSize, 9},
    {eAnn3DDimensionParameterEnumThreadSize, 10},
    {eAnn3DDimensionParameterEnumThreadDepth, 11},
    {eAnn3DDimensionParameterEnumStartChamferDiameter, 12},
    {eAnn3DDimensionParameterEnumStartChamferAngle, 13},
    {eAnn3DDimensionParameterEnumEndChamferDiameter, 14},
    {eAnn3DDimensionParameterEnumEndChamferAngle, 15},
    {eAnn3DDimensionParameterEnumPitch, 16},
    {eAnn3DDimensionParameterEnumAngle, 17},
    {eAnn3DDimensionParameterEnumMinorDiameter, 18},
    {eAnn3DDimensionParameterEnumMajorDiameter, 19},
    {eAnn3DDimensionParameterEnumTapDrillDiameter, 20},
    {eAnn3DDimensionParameterEnumLength, 21},
    {eAnn3DDimensionParameterEnumTapDrillSize, 22},
    {eAnn3DDimensionParameterEnumSymbolicThreadCallout, 23},
    {eAnn3DDimensionParameterEnumShaftSize, 24},
    {eAnn3DDimensionParameterEnumThreadPitch, 25},
    {eAnn3DDimensionParameterEnumForm, 26},
    {eAnn3DDimensionParameterEnumInternalExternalSymbol, 27},
};

// An angle numerator exactly equal to this full turn is left off the entity.
constexpr double kTwoPi = 6.283185307179586;
// A third of pi, or 60 degrees in radians: the narrow leader angle that is not written.
constexpr double kThirdPi = 1.0471975511965976;
// An absolute margin, the same for each setting compared with it and not scaled to the size of the
// value.
constexpr double kSkipTolerance = 1e-10;

using D = RynkPMIDimension;
using Dim = varnel60::Dimension;
using Disp = DimensionDisplay;


// A number no finite double holds still goes to the double field, with a warning.
void WarnNonFinite(double value, const char* what, Result& result)
{
    // False for NaN and for both infinities. The function only adds an entry to result; callers go
    // on to write the value.
    if (!std::isfinite(value))
        result.AddError(518, 1, String::Format("The dimension's %s is not a finite number", what));
}



// Switches written only when on.
struct DisplaySwitch
{
    // The struct only ties three members together; the loop over an array of them decides what
    // happens to an off value. The flags loop in ConvertDimension writes 0 for off, while the
    // switches loop writes nothing.
    bool (Disp::*has)() const;
    bool (Disp::*get)() const;
    int (D::*set)(int);
};
// The integer counterpart of DisplaySwitch, for precisions and denominators. Here zero is an
// ordinary value and is written like any other.
struct DisplayCount
{
    bool (Disp::*has)() const;
    int (Disp::*get)() const;
    int (D::*set)(int);
};
} // namespace

// The code may be used only when this returns true, so callers put the call and the write under
// one condition.
bool RYNPMIWriterNew::GetDimensionStandardCode(eAnn3DDimensionStandardType standard, int& code)
{
    return FindCode(kStandards, standard, code);
}

bool RYNPMIWriterNew::GetToleranceDisplayCode(eAnn3DDimensionTolerance tolerance, int& code)
{
    return FindCode(kTolerances, tolerance, code);
}

// Turns a placement word into its index in the list: "before" is 0, "above" 1, "below" 2 and
// "after" 3. An unknown word returns false and leaves code unchanged.
bool RYNPMIWriterNew::GetTextPlacementCode(String placement, int& code)
{
    // The order of the words is the code itself. A word inserted in the middle would renumber
    // those after it, and the loop bound of 4 has to follow the length of the list.
    static const char* const kPlacements[] = {"before", "above", "below", "after"};
    for (int i = 0; i < 4; ++i)
        if (placement == String(kPlacements[i]))
        {
            code = i;
            return true;
        }
    return false;
}

namespace
{
// Serves the plain, dual and reference text lists; the add member chooses which list of the
// toolkit dimension grows. The writer is passed in because this is a free function that calls back
// into it.
void AddDimensionTexts(RYNPMIWriterNew* writer, const varnel_api::Array<Ann3DDimensionText*>& texts, D* to,
                       RynkPMIDimensionText* (D::*add)(), Result& result)
{
    // The source entry is tested before add is called, so a null text creates no empty child. The
    // order of the remaining texts is kept.
    for (std::size_t i = 0; i < texts.Count(); ++i)
        if (texts[i])
            if (RynkPMIDimensionText* made = (to->*add)())
                writer->ConvertDimensionText(texts[i], made, &result);
}

// The value of a text child, its conversion merged.
void AddText(RYNPMIWriterNew* writer, Ann3DText* from, D* to, RynkPMIText* (D::*add)(), Result* merged)
{
    // Tested before the add call for the same reason: without a source text no child should appear
    // on the dimension.
    if (!from)
        return;
    if (RynkPMIText* made = (to->*add)())
    {
        // The child has to exist before its text is converted, since ConvertText fills it in
        // place. A null merged means the caller does not want the outcome.
        const Result converted = writer->ConvertText(from, made);
        if (merged)
            merged->Merge(converted);
    }
}
} // namespace

// Position and text are handled independently: a position without a code is left out and the text
// is still written. Either pointer may be null, which lets callers pass the result of an add call
// straight in.
void RYNPMIWriterNew::ConvertDimensionText(Ann3DDimensionText* from, RynkPMIDimensionText* to, Result* merged)
{
    if (!from || !to)
        return;
    int code = 0;
    // The position is turned into its word first, because placement codes are looked up by text
    // and not by enum value.
    if (from->HasPosition() && GetTextPlacementCode(from->GetPosition().ToString(), code))
        to->setPosition(code);
    // The inner text is a child in its own right, added only when the source has one.
    if (Ann3DText* text = from->GetText())
        if (RynkPMIText* made = to->addText())
        {
            const Result converted = ConvertText(text, made);
            if (merged)
                merged->Merge(converted);
        }
}

void RYNPMIWriterNew::ConvertGeneralToleranceISO(Ann3DDimensionGeneralToleranceISO* from,
                                                 RynkPMIDimensionGeneralToleranceISO* to)
{
    int code = 0;
    // The null tests stand first so that the later operands can dereference from and to. A class
    // without a code leaves the child with no tolerance class set.
    if (from && to && from->HasToleranceClass() && FindCode(kToleranceClasses, from->GetToleranceClass(), code))
        to->setToleranceClass(code);
}

// Fills an existing toolkit dimension, and also serves as the first step for callout and parameter
// dimensions. Invalid arguments return an untouched Result with nothing written. After that the
// one early exit is at the direction; other failures are noted in result and the next attribute is
// tried.
Result RYNPMIWriterNew::ConvertDimension(varnel60::Dimension* dim, Ann3DDisplay* anyDisplay, RynkPMIEntity* entity)
{
    Result result;
    if (!dim || !entity || !entity->isOfSubType(RynkPMIDimension::classTypeID))
        return result;
    D* d = static_cast<D*>(entity);
    // IsSubClass also admits displays derived from the dimension display. Anything else becomes
    // null, and the display blocks below are then skipped.
    DimensionDisplay* display =
        anyDisplay && anyDisplay->IsSubClass(varnelClassDimensionDisplay) ? DimensionDisplay::Cast(anyDisplay) : nullptr;
    int code = 0;

    AddDimensionTexts(this, dim->GetDimensionTexts(), d, &D::addDimensionText, result);
    AddDimensionTexts(this, dim->GetDualDimensionTexts(), d, &D::addDualDimensionText, result);

    // Pairs an attribute's raw name with its typed test, because either one can show that the
    // refinement is present.
    struct Refinement
    {
        const char* attribute;
        bool (Dim::*has)() const;
        int (D::*set)(int);
        const char* failure;
    };
    const Refinement refinements[] = {
        {"statistical", &Dim::HasStatistical, &D::setStatistical, "Failed to convert statistical attribute"},
        {"freeState", &Dim::HasFreeState, &D::setFreeState, "Failed to convert free state attribute"}};
    for (const Refinement& r : refinements)
    {
        String raw;
        dim->GetAttributeValue(String(r.attribute), raw);
        // Any raw text other than empty or "unset" counts as present, even where the typed test
        // says no. The setter then receives 1 whatever the text was.
        if ((!raw.IsEmpty() && raw != String("unset")) || (dim->*r.has)())
            CheckSet((d->*r.set)(1), r.failure, result);
    }

    if (dim->HasStandard() && GetDimensionStandardCode(dim->GetStandard(), code))
        CheckSet(d->setStandard(code), "Failed to convert standard attribute", result);

    // Kept for the whole method: it later selects the scale factor and decides whether an angle
    // numerator is written. With no type given, it holds the default enum value.
    const eAnn3DDimension type = dim->HasType() ? dim->GetType() : eAnn3DDimension();
    if (!type.IsUnset())
    {
        // When the lookup fails and the type is spelled "diametral", it is stored as a text
        // property named "Type" instead of a code. Other types without a code are left out with no
        // message.
        if (FindCode(kTypes, type, code))
            CheckSet(d->setType(code), "Failed to convert type attribute", result);
        else if (type.ToString() == String("diametral"))
            CheckSet(d->addAttrProperty(RynkString("Type"), RynkString("diametral"), 0), "Failed to convert type attribute",
                  result);
    }

    if (dim->HasDirection())
    {
        Vector direction(0, 0, 0);
        result.Merge(dim->GetDirection(direction));
        // Judges all that has been merged so far, including the texts converted above. Returning
        // here leaves the values, tolerances and display settings unwritten.
        if (!result.Ok())
            return result;
        // No units factor is applied, since a direction carries no length.
        CheckSet(SetVectorOf(d, &D::setDirection, direction), "Failed to convert direction attribute", result);
    }
    // Basic and reference are written both ways, as 1 or 0, so an explicit false reaches the
    // entity.
    if (dim->HasBasic())
        CheckSet(d->setBasic(dim->GetBasic() ? 1 : 0), "Failed to convert basic attribute", result);
    if (dim->HasReference())
        d->setIsReference(dim->GetReference() ? 1 : 0);
    if (dim->HasOrigin())
        WriteCode(kOrigins, dim->GetOrigin(), d, &D::setOrigin, "Failed to convert origin attribute", result);
    if (dim->HasCausality())
        WriteCode(kCausalities, dim->GetCausality(), d, &D::setCausality, "Failed to convert causality attribute",
                  result);

    // Angles must not be scaled as lengths. With a units factor of 0.001, a linear value of 25
    // becomes 0.025 and its delta of 0.1 becomes 0.0001, while an angular value of 1.5 stays 1.5.
    // A dimension without a type is scaled as a length.
    const double factor = type == eAnn3DDimensionAngular ? 1.0 : UnitsFactor();
    // Each row has two texts: what names the quantity in the non-finite warning, and failure is
    // the message for a setter that does not succeed.
    struct Scaled
    {
        bool (Dim::*has)() const;
        double (Dim::*get)() const;
        int (D::*set)(double);
        const char* what;
        const char* failure;
    };
    const Scaled scaled[] = {
        {&Dim::HasValue, &Dim::GetValue, &D::setValue, "value", "Failed to convert value attribute"},
        {&Dim::HasUpperDelta, &Dim::GetUpperDelta, &D::setUpperDelta, "upper delta",
         "Failed to convert upper delta attribute"},
        {&Dim::HasLowerDelta, &Dim::GetLowerDelta, &D::setLowerDelta, "lower delta",
         "Failed to convert lower delta attribute"}};
    for (const Scaled& s : scaled)
        if ((dim->*s.has)())
        {
            // Scaling comes before the finite check, so a product that overflows is reported as
            // well as a value that was already infinite or NaN.
            const double value = (dim->*s.get)() * factor;
            WarnNonFinite(value, s.what, result);
            CheckSet((d->*s.set)(value), s.failure, result);
        }

    // These attributes are strings in the schema but integers in the toolkit, so each row needs a
    // parse between its getter and setter.
    struct Number
    {
        bool (Dim::*has)() const;
        String (Dim::*get)() const;
        int (D::*set)(int);
        const char* failure;
    };
    const Number numbers[] = {
        {&Dim::HasGrade, &Dim::GetGrade, &D::setGrade, "Failed to convert grade attribute"},
        {&Dim::HasPitchDiaGrade, &Dim::GetPitchDiaGrade, &D::setPitchDiaGrade,
         "Failed to convert pitch dia grade attribute"},
        {&Dim::HasFitGrade, &Dim::GetFitGrade, &D::setFitGrade, "Failed to convert fit grade attribute"},
        {&Dim::HasThreadClass, &Dim::GetThreadClass, &D::setThreadClass, "Failed to convert thread class attribute"}};
    for (const Number& n : numbers)
        if ((dim->*n.has)())
        {
            int value = 0;
            // The && keeps the setter from running on text that WholeInt rejects. Both kinds of
            // failure arrive at CheckSet as false and share one message. A grade of "7" is written
            // as the integer 7.
            CheckSet(WholeInt((dim->*n.get)().ToUTF8(), value) && (d->*n.set)(value), n.failure, result);
        }
    RynkString text;
    if (dim->HasDeviation() && ToToolkit(dim->GetDeviation(), text))
        CheckSet(d->setDeviation(text), "Failed to convert deviation attribute", result);
    if (dim->HasPitchDiaDeviation() && ToToolkit(dim->GetPitchDiaDeviation(), text))
        CheckSet(d->setPitchDiaDeviation(text), "Failed to convert pitch dia deviation attribute", result);

    // This flag and the three after it are written only when on, so off and absent look the same
    // on the entity.
    if (dim->HasProjected() && dim->GetProjected())
        d->setProjected(1);
    if (dim->HasDocumentation() && dim->GetDocumentation())
        d->setDocumentation(1);
    if (dim->HasNotToScale() && dim->GetNotToScale())
        d->setNotToScale(1);
    if (dim->HasManual() && dim->GetManual())
        d->setManual(1);

    // The value texts hand over result, so their conversion problems are reported with the
    // dimension's own, unlike the style text further down.
    AddText(this, dim->GetValueText(), d, &D::addValueText, &result);
    AddText(this, dim->GetDualValueText(), d, &D::addDualValueText, &result);
    if (dim->HasAllAround() && dim->GetAllAround())
        d->setAllAround(1);
    if (dim->HasAllOver() && dim->GetAllOver())
        d->setAllOver(1);

    if (display)
    {
        if (display->HasToleranceDisplay() && GetToleranceDisplayCode(display->GetToleranceDisplay(), code))
            CheckSet(d->setToleranceDisplay(code), "Failed to convert tolerance display attribute", result);
        if (display->HasStyle())
            WriteCode(kStyles, display->GetStyle(), d, &D::setStyle, nullptr, result);
        if (display->HasAngleFormat())
            WriteCode(kAngleFormatCodes, display->GetAngleFormat(), d, &D::setAngleFormat, nullptr, result);

        // Two sources feed one string. The URI is resolved second, so a name it yields takes the
        // place of the plain dual units text.
        String unit;
        if (display->HasDualUnits())
            unit = display->GetDualUnits();
        if (display->HasDualUnitURI())
            UnitName(display->ResolveDualUnitURI(), unit);
        if (ToToolkit(unit, text))
            d->setDualUnit(text);
        if (display->HasDualType())
            WriteCode(kDualTypes, display->GetDualType(), d, &D::setDualType, nullptr, result);
        if (display->HasDualPlacement())
            WritePlacement(display->GetDualPlacement(), d, &D::setDualPlacement);
        if (display->HasReferenceDisplay())
            WriteCode(kReferenceDisplayCodes, display->GetReferenceDisplay(), d, &D::setReferenceDisplay, nullptr, result);
        if (display->HasStatisticalPlacement())
            WritePlacement(display->GetStatisticalPlacement(), d, &D::setStatisticalPlacement);
        if (display->HasDiameterPlacement())
            WritePlacement(display->GetDiameterPlacement(), d, &D::setDiameterPlacement);
        if (display->HasRadialPlacement())
            WritePlacement(display->GetRadialPlacement(), d, &D::setRadialPlacement);
        if (display->HasLinearPlacement())
            WritePlacement(display->GetLinearPlacement(), d, &D::setLinearPlacement);
        if (display->HasZeroToleranceDisplay())
            WriteCode(kZeroToleranceCodes, display->GetZeroToleranceDisplay(), d, &D::setZeroToleranceDisplay, nullptr,
                      result);

        // Written as read, off as well as on.
        const DisplaySwitch flags[] = {
            {&Disp::HasDimensionLeadingZero, &Disp::GetDimensionLeadingZero, &D::setDimensionLeadingZero},
            {&Disp::HasToleranceLeadingZero, &Disp::GetToleranceLeadingZero, &D::setToleranceLeadingZero},
            {&Disp::HasDimensionTrailingZero, &Disp::GetDimensionTrailingZero, &D::setDimensionTrailingZero}};
        // The tolerance trailing zero is not among these three flags; it is handled near the end
        // and written only when off.
        for (const DisplaySwitch& f : flags)
            if ((display->*f.has)())
                (d->*f.set)((display->*f.get)() ? 1 : 0);
        if (display->HasLimitFitOrder())
            WriteCode(kLimitFitOrders, display->GetLimitFitOrder(), d, &D::setLimitFitOrder, nullptr, result);
        if (display->HasLimitFitParentheses())
            WriteCode(kLimitFitParenthesesCodes, display->GetLimitFitParentheses(), d, &D::setLimitFitParentheses, nullptr,
                      result);
        if (display->HasLimitDisplay())
            WriteCode(kLimitDisplays, display->GetLimitDisplay(), d, &D::setLimitDisplay, nullptr, result);
        if (display->HasFractionSize())
            WriteCode(kFractionSizes, display->GetFractionSize(), d, &D::setFractionSize, nullptr, result);

        // For these switches only on is written. An explicit false is treated like a missing
        // attribute and leaves the entity's own state in place.
        const DisplaySwitch switches[] = {
            {&Disp::HasUnitText, &Disp::GetUnitText, &D::setUnitText},
            {&Disp::HasDualUnitText, &Disp::GetDualUnitText, &D::setDualUnitText},
            {&Disp::HasFraction, &Disp::GetFraction, &D::setFraction},
            {&Disp::HasDimensionLineTrim, &Disp::GetDimensionLineTrim, &D::setDimensionLineTrim},
            {&Disp::HasDimensionLineBetweenArrows, &Disp::GetDimensionLineBetweenArrows,
             &D::setDimensionLineBetweenArrows},
            {&Disp::HasSingleSided, &Disp::GetSingleSided, &D::setSingleSided},
            {&Disp::HasInspection, &Disp::GetInspection, &D::setInspection}};
        for (const DisplaySwitch& s : switches)
            if ((display->*s.has)() && (display->*s.get)())
                (d->*s.set)(1);
        const DisplayCount counts[] = {
            {&Disp::HasPrecision, &Disp::GetPrecision, &D::setPrecision},
            {&Disp::HasTolerancePrecision, &Disp::GetTolerancePrecision, &D::setTolerancePrecision},
            {&Disp::HasDualPrecision, &Disp::GetDualPrecision, &D::setDualPrecision},
            {&Disp::HasDualTolerancePrecision, &Disp::GetDualTolerancePrecision, &D::setDualTolerancePrecision},
            {&Disp::HasValueDenominator, &Disp::GetValueDenominator, &D::setValueDenominator},
            {&Disp::HasUpperDeltaDenominator, &Disp::GetUpperDeltaDenominator, &D::setUpperDeltaDenominator},
            {&Disp::HasLowerDeltaDenominator, &Disp::GetLowerDeltaDenominator, &D::setLowerDeltaDenominator},
            {&Disp::HasDualValueDenominator, &Disp::GetDualValueDenominator, &D::setDualValueDenominator},
            {&Disp::HasDualUpperDeltaDenominator, &Disp::GetDualUpperDeltaDenominator,
             &D::setDualUpperDeltaDenominator},
            {&Disp::HasDualLowerDeltaDenominator, &Disp::GetDualLowerDeltaDenominator,
             &D::setDualLowerDeltaDenominator}};
        // Counts are passed on as read, with no range check here.
        for (const DisplayCount& c : counts)
            if ((display->*c.has)())
                (d->*c.set)((display->*c.get)());
    }

    // The numerator has meaning only for angular dimensions, so on other types it is ignored even
    // when present.
    if (type == eAnn3DDimensionAngular && dim->HasAngleNumerator())
    {
        const double numerator = dim->GetAngleNumerator();
        // An exact comparison, with no tolerance: 6.2831853 differs from the constant and is
        // written. NaN equals nothing, so it is written too.
        if (!(numerator == kTwoPi))
            d->setAngleNumerator(numerator);
    }
    // Unlike the numerator, this flag does not depend on the dimension being angular.
    if (dim->HasMajorAngle() && dim->GetMajorAngle())
        d->setMajorAngle(1);
    if (dim->HasFeatureOfSize() && dim->GetFeatureOfSize())
        d->setFeatureOfSize(1);

    if (display)
    {
        if (display->HasTextOrientationType())
            WriteCode(kTextOrientationCodes, display->GetTextOrientationType(), d, &D::setTextOrientationType, nullptr,
                      result);
        if (display->HasTextLeaderPosition())
            WriteCode(kTextLeaderPositions, display->GetTextLeaderPosition(), d, &D::setTextLeaderPosition, nullptr,
                      result);
        // A row for a setting that is left out when it lies close to its skip value. The test in
        // the loop is on the distance, not on equality.
        struct Skipped
        {
            bool (Disp::*has)() const;
            double (Disp::*get)() const;
            int (D::*set)(double);
            double skip;
            const char* what;
        };
        // The skip values are in the units of the display as read, as no units factor is applied
        // to these settings. A space factor of 1.0 is left out, and one of 1.2 is written.
        const Skipped skipped[] = {
            {&Disp::HasNarrowOffset, &Disp::GetNarrowOffset, &D::setNarrowOffset, 0.01, "narrow offset"},
            {&Disp::HasNarrowLeaderAngle, &Disp::GetNarrowLeaderAngle, &D::setNarrowLeaderAngle, kThirdPi,
             "narrow leader angle"},
            {&Disp::HasAppendedTextSpaceFactor, &Disp::GetAppendedTextSpaceFactor, &D::setAppendedTextSpaceFactor,
             1.0, "appended text space factor"},
            {&Disp::HasToleranceTextSpaceFactor, &Disp::GetToleranceTextSpaceFactor,
             &D::setToleranceTextSpaceFactor, 1.0, "tolerance text space factor"},
            // Never skipped: no length is within 1e-10 of infinity.
            {&Disp::HasSingleSideLength, &Disp::GetSingleSideLength, &D::setSingleSideLength, INFINITY,
             "single side length"}};
        for (const Skipped& s : skipped)
            if ((display->*s.has)())
            {
                // For the narrow offset, 0.01000000001 is 1e-11 away from 0.01 and is skipped,
                // while 0.0125 is written.
                const double value = (display->*s.get)();
                // NaN is not within the tolerance of anything, so it is written.
                if (!(std::fabs(value - s.skip) <= kSkipTolerance))
                {
                    // An infinite single side length also gets here: infinity minus infinity is
                    // NaN, which fails the comparison, so the value is written with a warning.
                    WarnNonFinite(value, s.what, result);
                    (d->*s.set)(value);
                }
            }
        // Written only when off, the reverse of the switches above; true is left to the entity's
        // own state.
        if (display->HasSingleSideFirst() && !display->GetSingleSideFirst())
            d->setSingleSideFirst(0);
        // Bottom is the one alignment that is written; other values leave the entity unchanged.
        if (display->HasAlignment() && display->GetAlignment() == eAnn3DFitDesignationAlignmentEnumBottom)
            d->setAlignment(1);
        // Shares the table of the main angle format, so a change to those codes affects both
        // settings.
        if (display->HasToleranceAngleFormat())
            WriteCode(kAngleFormatCodes, display->GetToleranceAngleFormat(), d, &D::setToleranceAngleFormat, nullptr,
                      result);
        // The template argument is spelled out because the setter is named through D but belongs
        // to RynkPMIValueAnnotation; deduction from the pointer and the member would give two
        // different classes.
        if (display->HasFoldLocation())
            SetVectorOf<RynkPMIValueAnnotation>(d, &D::setFoldLocation, display->GetFoldLocation());
        if (display->HasInspectionDisplay())
            WriteCode(kInspectionDisplayCodes, display->GetInspectionDisplay(), d, &D::setInspectionDisplay, nullptr,
                      result);
        // The child format is created only when the display has one, so an entity without it keeps
        // no empty format.
        if (Ann3DTextFormat* format = display->GetToleranceTextFormat())
            if (RynkPMITextFormat* made = d->addToleranceTextFormat())
                ConvertTextFormat(format, made);
        // Only off is written here, in contrast to the three leading and trailing zero flags
        // above, which are written either way.
        if (display->HasToleranceTrailingZero() && !display->GetToleranceTrailingZero())
            d->setToleranceTrailingZero(0);
    }

    if (dim->HasPatternCount())
        d->setPatternCount(dim->GetPatternCount());
    if (display)
    {
        // The baseline zero and the line centre are written as 0 or 1, so off is stated explicitly
        // for both.
        if (display->HasOrdinateBaselineZero())
            d->setOrdinateBaselineZero(display->GetOrdinateBaselineZero() ? 1 : 0);
        if (display->HasDualDimensionLineCenter())
            d->setDualDimensionLineCenter(display->GetDualDimensionLineCenter() ? 1 : 0);
        if (display->HasReferenceContent())
            WriteCode(kReferenceContents, display->GetReferenceContent(), d, &D::setReferenceContent, nullptr, result);
        // The null argument means that a failed style text conversion is not merged into result.
        AddText(this, display->GetStyleText(), d, &D::addStyleText, nullptr);
    }
    AddDimensionTexts(this, dim->GetReferenceTexts(), d, &D::addReferenceText, result);

    // The source is tested before the child is added, so a dimension without a general tolerance
    // gets no empty one.
    if (Ann3DDimensionGeneralToleranceISO* tolerance = dim->GetGeneralToleranceISO())
        if (RynkPMIDimensionGeneralToleranceISO* made = d->addGeneralToleranceISO())
            ConvertGeneralToleranceISO(tolerance, made);
    return result;
}

// Needs a display, unlike ConvertDimension: when it is null nothing is written, not even the plain
// dimension attributes.
Result RYNPMIWriterNew::ConvertCalloutDimension(CalloutDimension* callout, Ann3DDisplay* display, RynkPMIEntity* entity)
{
    if (!callout || !display || !entity || !entity->isOfSubType(RynkPMICalloutDimension::classTypeID))
        return Result();
    // Runs before the display's class is tested, so a callout with some other display still gets
    // its common dimension data.
    ConvertDimension(callout, display, entity);
    if (!display->Is(varnelClassCalloutDimensionDisplay))
        return Result();
    CalloutDimensionDisplay* d = CalloutDimensionDisplay::Cast(display);
    RynkPMICalloutDimension* to = static_cast<RynkPMICalloutDimension*>(entity);
    // Both factors are written as read; they are ratios, not lengths, so the units factor stays
    // out.
    if (d->HasParameterLineFactor())
        to->setParameterLineFactor(d->GetParameterLineFactor());
    if (d->HasParameterSpaceFactor())
        to->setParameterSpaceFactor(d->GetParameterSpaceFactor());
    return Result();
}

// Also requires a display, although it only passes it on to ConvertDimension. The one attribute
// added here comes from the parameter itself.
Result RYNPMIWriterNew::ConvertParameterDimension(ParameterDimension* parameter, Ann3DDisplay* display,
                                                  RynkPMIEntity* entity)
{
    if (!parameter || !display || !entity || !entity->isOfSubType(RynkPMIParameterDimension::classTypeID))
        return Result();
    ConvertDimension(parameter, display, entity);
    int code = 0;
    // The cast relies on the subtype test at the top of the method. A parameter kind without a row
    // is left unset, and the common dimension data already written stays in place.
    if (parameter->HasParameter() && FindCode(kParameters, parameter->GetParameter(), code))
        static_cast<RynkPMIParameterDimension*>(entity)->setParameter(code);
    return Result();
}

} // namespace rynadapter
