// Dimensions and the kinds built on them (callouts with their parameter dimensions, parameter
// dimensions, chamfers): the toolkit's values, falling back on the attributes the exporting system left.
#include <cstdio>

#include "common/LocaleNumbers.h"
#include "common/RYNBase.h"
#include "common/StringConversions.h"
#include "pmi_reader/AttributeValues.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
// A slash followed by the letter n, not a newline character. It is stored as the content of a text
// item of its own to mark the end of a line.
const String kLineMarker("/n");

// The position of a pointer in the list is the toolkit code it answers to, so the order in every
// such list below carries meaning.
template <typename E> using Choices = std::initializer_list<const E*>;

// Gives the name for a code, so that one table serves several enumerations that share these names.
// Code 2 gives "below"; a code outside 0 to 3 gives "unset", and both callers test the enumeration
// with IsUnset before setting it.
String PlacementText(int placement)
{
    static const char* const kNames[] = {"before", "above", "below", "after"};
    return String(placement >= 0 && placement < 4 ? kNames[placement] : "unset");
}

void Warn(Result& out, const String& what)
{
    out.AddError(2, 1, what);
}

// How a toolkit number reaches its host setter.
enum class Take
{
    // A zero is passed on as well.
    AsRead,
    Flag,     // 1 when not 0; nothing for 0
    NonZero,  // as read, only when not 0
    ZeroOnly, // 0 only, set as 0
    Switch    // 1 when not 0, else 0
};

// The setter's result is kept when merge is set.
template <typename S, typename G, typename V, typename T, typename W>
void Number(Result& out, bool merge, const S* source, int (G::*get)(V&) const, T* target,
            Result (T::*set)(const W&), Take take = Take::AsRead)
{
    // Starts at zero of its type, so a getter that succeeds without writing counts as zero. The
    // getter may belong to a base class of the source, which lets the shared value annotation
    // getters serve dimensions and fit designations.
    V value = V();
    if (!(source->*get)(value))
        return;
    const bool zero = value == V();
    if ((take == Take::Flag || take == Take::NonZero) && zero)
        return;
    if (take == Take::ZeroOnly && !zero)
        return;
    // Flag and Switch reduce the number to 0 or 1: a 5 read with Flag is set as 1. The other modes
    // convert the value to the setter's type, so an int read for a bool setter turns any non-zero
    // into true.
    const W given = take == Take::Flag || take == Take::Switch ? W(!zero) : W(value);
    // The setter runs in either case; merge decides only whether its result is kept.
    const Result r = (target->*set)(given);
    if (merge)
        out.Merge(r);
}

template <typename S, typename T, typename V, typename W> struct NumberRow
{
    // A getter and the setter it feeds. The rows of one list must agree in the type read and the
    // type set.
    int (S::*get)(V&) const;
    Result (T::*set)(const W&);
};

// Rows of values taken as read, each setter's result kept.
template <typename S, typename T, typename V, typename W>
void Numbers(Result& out, const S* source, T* target, std::initializer_list<NumberRow<S, T, V, W>> rows)
{
    // A getter that fails skips its own row and the remaining rows still run.
    for (const NumberRow<S, T, V, W>& row : rows)
        Number(out, true, source, row.get, target, row.set);
}

// Code 0 the first choice, 1 the second and so on; other codes the fallback, and Unset sets nothing.
template <typename E, typename S, typename G, typename T>
void Enum(Result& out, bool merge, const S* source, int (G::*get)(int&) const, T* target,
          Result (T::*set)(const E&), Choices<E> choices, const E& fallback = E())
{
    // A failed getter leaves the target alone, as does a code for which Pick returns Unset. With
    // two choices and no fallback, code 1 sets the second and code 2 sets nothing; with a fallback
    // given, code 2 sets that fallback.
    int code = 0;
    if (!(source->*get)(code))
        return;
    const E value = Pick<E>(code, choices, fallback);
    if (value.IsUnset())
        return;
    const Result r = (target->*set)(value);
    if (merge)
        out.Merge(r);
}

// A placement code read as its name ("before", "above", "below", "after").
template <typename E, typename S, typename G, typename T>
void Placement(const S* source, int (G::*get)(int&) const, T* target, Result (T::*set)(const E&))
{
    int code = 0;
    if (!(source->*get)(code))
        return;
    // The code is turned into a name first and the enumeration is looked up by that name, so its
    // own numeric order does not matter. The setter's result is dropped.
    const E value = EnumNamed<E>(PlacementText(code));
    if (!value.IsUnset())
        (target->*set)(value);
}

template <typename S, typename G, typename T, typename H>
void VectorValue(const S* source, int (G::*get)(double*) const, T* target,
                 Result (H::*set)(const varnel_api::Vector&))
{
    // The three numbers are passed on without a unit factor.
    double xyz[3] = {0.0, 0.0, 0.0};
    if ((source->*get)(xyz))
        (target->*set)(varnel_api::Vector(xyz[0], xyz[1], xyz[2]));
}

varnel60::eAnn3DDimension DimensionType(int code)
{
    using namespace varnel60;
    // Code 2 is the angular one, and ConvertDimension tests for that same number when it decides
    // whether to scale. A change in this order has to be made there too.
    return Pick<eAnn3DDimension>(code, {&eAnn3DDimensionCurveLength, &eAnn3DDimensionLinear,
                                        &eAnn3DDimensionAngular, &eAnn3DDimensionRadial});
}

varnel60::eAnn3DDimensionStyle DimensionStyle(int code)
{
    using namespace varnel60;
    // Codes run from 0, LinearDiametral, to 9, None. Code 9 is a real choice and gets set, while a
    // code beyond it gives Unset, which the callers drop.
    return Pick<eAnn3DDimensionStyle>(
        code,
        {&eAnn3DDimensionStyleLinearDiametral, &eAnn3DDimensionStyleRadial,
         &eAnn3DDimensionStyleControlledRadial, &eAnn3DDimensionStyleDiametral, &eAnn3DDimensionStyleLimits,
         &eAnn3DDimensionStyleOrdinate, &eAnn3DDimensionStyleSphericalRadial,
         &eAnn3DDimensionStyleSphericalDiametral, &eAnn3DDimensionStyleNarrow, &eAnn3DDimensionStyleNone});
}

varnel60::eAnn3DAngleFormat AngleFormat(int code)
{
    using namespace varnel60;
    // Seconds come before minutes in the toolkit's codes: 1 is seconds and 2 is minutes.
    return Pick<eAnn3DAngleFormat>(code, {&eAnn3DAngleFormatDegrees, &eAnn3DAngleFormatSeconds,
                                          &eAnn3DAngleFormatMinutes, &eAnn3DAngleFormatWholeDegrees});
}

// The flags that dimensions and fit designations share, on the annotation.
template <typename A> void ConvertValueFlags(Result& out, const RynkPMIValueAnnotation* s, A* a)
{
    using V = RynkPMIValueAnnotation;
    // A zero leaves each of these properties unset instead of writing false. NonZero hands over
    // the number itself, while Flag turns it into 1.
    Number(out, true, s, &V::getManual, a, &A::SetManual, Take::NonZero);
    Number(out, false, s, &V::getAllOver, a, &A::SetAllOver, Take::Flag);
    Number(out, false, s, &V::getAllAround, a, &A::SetAllAround, Take::Flag);
    Number(out, true, s, &V::getNotToScale, a, &A::SetNotToScale, Take::NonZero);
    Number(out, false, s, &V::getFeatureOfSize, a, &A::SetFeatureOfSize, Take::Flag);
}

// The display values that dimensions and fit designations share.
template <typename D> void ConvertValueDisplay(Result& out, const RynkPMIValueAnnotation* s, D* d)
{
    using namespace varnel60;
    using V = RynkPMIValueAnnotation;
    Number(out, true, s, &V::getUnitText, d, &D::SetUnitText);
    Enum<eAnn3DDimReferenceDisplay>(out, true, s, &V::getReferenceDisplay, d, &D::SetReferenceDisplay,
                                    {&eAnn3DDimReferenceDisplayParenthesis,
                                     &eAnn3DDimReferenceDisplayReference, &eAnn3DDimReferenceDisplayMatched});
    // The diameter, radial and linear placements share one host enumeration, so the same type
    // appears three times on purpose.
    Placement<eAnn3DDimDiameterPlacement>(s, &V::getDiameterPlacement, d, &D::SetDiameterPlacement);
    Placement<eAnn3DDimDiameterPlacement>(s, &V::getRadialPlacement, d, &D::SetRadialPlacement);
    Placement<eAnn3DDimDiameterPlacement>(s, &V::getLinearPlacement, d, &D::SetLinearPlacement);
    Enum<eAnn3DDimensionZeroToleranceDisplay>(
        out, true, s, &V::getZeroToleranceDisplay, d, &D::SetZeroToleranceDisplay,
        {&eAnn3DDimensionZeroToleranceDisplayDisplayZero, &eAnn3DDimensionZeroToleranceDisplayBlank,
         &eAnn3DDimensionZeroToleranceDisplaySuppressTrailingZero, &eAnn3DDimensionZeroToleranceDisplayOmit});
    Number(out, true, s, &V::getToleranceLeadingZero, d, &D::SetToleranceLeadingZero);
    Number(out, true, s, &V::getToleranceTrailingZero, d, &D::SetToleranceTrailingZero);
    Enum<eAnn3DLimitFitOrderEnum>(out, true, s, &V::getLimitFitOrder, d, &D::SetLimitFitOrder,
                                  {&eAnn3DLimitFitOrderEnumValueLimitFitTolerance,
                                   &eAnn3DLimitFitOrderEnumToleranceValueLimitFit,
                                   &eAnn3DLimitFitOrderEnumValueToleranceLimitFit});
    Enum<eAnn3DLimitFitParenthesesEnum>(
        out, true, s, &V::getLimitFitParentheses, d, &D::SetLimitFitParentheses,
        {&eAnn3DLimitFitParenthesesEnumNone, &eAnn3DLimitFitParenthesesEnumValueLimitFit,
         &eAnn3DLimitFitParenthesesEnumLimitFit, &eAnn3DLimitFitParenthesesEnumTolerance});
    // Code 0 stands for Unset and is dropped by Enum, so just code 1 has an effect. The first
    // entry is there to keep the second at its position.
    Enum<eAnn3DLimitDisplayEnum>(out, false, s, &V::getLimitDisplay, d, &D::SetLimitDisplay,
                                 {&eAnn3DLimitDisplayEnumUnset, &eAnn3DLimitDisplayEnumLimitFit});
    // The last argument is the fallback: a code outside 0 to 4 sets Horizontal, where the other
    // lists here would set nothing.
    Enum<eAnn3DTextOrientationEnum>(out, false, s, &V::getTextOrientationType, d, &D::SetTextOrientationType,
                                    {&eAnn3DTextOrientationEnumHorizontal, &eAnn3DTextOrientationEnumAligned,
                                     &eAnn3DTextOrientationEnumAbove, &eAnn3DTextOrientationEnumPerpendicular,
                                     &eAnn3DTextOrientationEnumUserDefined},
                                    eAnn3DTextOrientationEnumHorizontal);
    Number(out, false, s, &V::getDimensionLineTrim, d, &D::SetDimensionLineTrim, Take::Flag);
    Number(out, false, s, &V::getDimensionLineBetweenArrows, d, &D::SetDimensionLineBetweenArrows,
           Take::Flag);
    Number(out, false, s, &V::getNarrowOffset, d, &D::SetNarrowOffset);
    Number(out, false, s, &V::getNarrowLeaderAngle, d, &D::SetNarrowLeaderAngle);
    Number(out, false, s, &V::getSingleSided, d, &D::SetSingleSided, Take::Flag);
    // Written only when the toolkit says 0; a non-zero value leaves the property out.
    Number(out, false, s, &V::getSingleSideFirst, d, &D::SetSingleSideFirst, Take::ZeroOnly);
    Number(out, false, s, &V::getSingleSideLength, d, &D::SetSingleSideLength);
    // Codes beyond the two set the enumeration's default, which is Unset.
    int code = 0;
    if (s->getAlignment(code))
        d->SetAlignment(Pick<eAnn3DFitDesignationAlignmentEnum>(
            code, {&eAnn3DFitDesignationAlignmentEnumMiddle, &eAnn3DFitDesignationAlignmentEnumBottom}));
    VectorValue(s, &V::getFoldLocation, d, &D::SetFoldLocation);
    Number(out, false, s, &V::getInspection, d, &D::SetInspection, Take::Flag);
    // Codes 0 and 1 are both Unset and set nothing. Before, After, BeforeAfter and All follow as
    // codes 2 to 5.
    Enum<eAnn3DInspectionDisplayEnum>(out, false, s, &V::getInspectionDisplay, d, &D::SetInspectionDisplay,
                                      {&eAnn3DInspectionDisplayEnumUnset, &eAnn3DInspectionDisplayEnumUnset,
                                       &eAnn3DInspectionDisplayEnumBefore, &eAnn3DInspectionDisplayEnumAfter,
                                       &eAnn3DInspectionDisplayEnumBeforeAfter,
                                       &eAnn3DInspectionDisplayEnumAll});
}
} // namespace

// The common step for plain, callout, parameter and chamfer dimensions, hence the subtype test
// where its callers test an exact type. Values go to the annotation first and to the display last,
// and a null display ends the work early. The type has to be settled before the values, because it
// decides whether they are scaled.
Result RYNReader::ConvertDimension(RynkPMIEntity* entity, GenericAttributeMap& attributes, varnel60::Dimension* dim,
                                   varnel60::DimensionDisplay* display)
{
    Result out;
    if (!entity || !dim || !entity->isOfSubType(100))
        return out;
    auto* d = static_cast<RynkPMIDimension*>(entity);
    const String* text = nullptr;
    // Looks up an attribute and leaves its address in text. The pointer holds the latest lookup
    // alone, so *text may be read only after a call that returned true.
    auto attribute = [&](const char* key) { return (text = attributes.Find(String(key))) != nullptr; };

    int value = 0;
    // A standard that the toolkit gives but that cannot be mapped sets nothing, and the attribute
    // is not consulted. The attribute's text "unset" is skipped too.
    if (d->getStandard(value))
    {
        const varnel60::eAnn3DDimensionStandardType standard = MapDimensionStandard(value);
        if (!standard.IsUnset())
            out.Merge(dim->SetStandard(standard));
    }
    else if (attribute("Standard") && *text != String("unset"))
        out.Merge(dim->SetStandard(EnumNamed<varnel60::eAnn3DDimensionStandardType>(*text)));

    // Angular values keep their unit; a dimension of unknown type is angular only when its attribute says so.
    int type = -1;
    bool angular = false;
    if (d->getType(type))
    {
        // The number is compared before mapping, so the scaling decision does not depend on
        // whether the setter accepts the type.
        angular = type == 2;
        const varnel60::eAnn3DDimension kind = DimensionType(type);
        if (!kind.IsUnset())
            out.Merge(dim->SetType(kind));
    }
    else if (attribute("Type"))
    {
        angular = *text == String("angular");
        // Only these exact names are passed on, and other text sets no type. "diametral" is
        // accepted here although no toolkit code leads to it.
        if (*text == String("curveLength") || *text == String("linear") || *text == String("angular") ||
            *text == String("radial") || *text == String("diametral"))
            out.Merge(dim->SetType(EnumNamed<varnel60::eAnn3DDimension>(*text)));
    }

    double xyz[3] = {0.0, 0.0, 0.0};
    varnel_api::Vector vector;
    // A direction carries no length unit, so neither source is scaled.
    if (d->getDirection(xyz))
        dim->SetDirection(varnel_api::Vector(xyz[0], xyz[1], xyz[2]));
    else if (attribute("Direction") && ReadCommaTriple(*text, vector))
        dim->SetDirection(vector);

    value = 0;
    // Only a true basic flag is written. A zero from the toolkit settles the matter, and the
    // attribute is then not looked at.
    if (d->getBasic(value))
    {
        if (value != 0)
            out.Merge(dim->SetBasic(1));
    }
    else if (attribute("Basic") && *text == String("true"))
        out.Merge(dim->SetBasic(1));

    value = 0;
    // Unlike the basic flag, a zero from the toolkit is written here as false. The attribute can
    // only set it to true.
    if (d->getIsReference(value))
        out.Merge(dim->SetReference(value != 0));
    else if (attribute("Reference") && *text == String("true"))
        out.Merge(dim->SetReference(1));

    if (d->getOrigin(value))
    {
        const varnel60::eAnn3DDimensionOrigin origin = Pick<varnel60::eAnn3DDimensionOrigin>(
            value, {&varnel60::eAnn3DDimensionOriginFirst, &varnel60::eAnn3DDimensionOriginSecond});
        if (!origin.IsUnset())
            out.Merge(dim->SetOrigin(origin));
    }
    else if (attribute("Origin") && (*text == String("first") || *text == String("second")))
        out.Merge(dim->SetOrigin(*text == String("first") ? varnel60::eAnn3DDimensionOriginFirst
                                                         : varnel60::eAnn3DDimensionOriginSecond));

    // With a factor of 0.001 a length of 25 becomes 0.025, while an angle of 45 stays 45.
    const double factor = angular ? 1.0 : CurrentUnitFactor();
    // There are two names because key is looked up among the exporter's attributes while xml names
    // the host attribute that receives the text.
    struct Delta
    {
        int (RynkPMIDimension::*get)(double&) const;
        Result (varnel60::Dimension::*set)(const double&);
        const char* key;
        const char* xml;
    };
    const Delta deltas[] = {{&RynkPMIDimension::getValue, &varnel60::Dimension::SetValue, "Value", "value"},
                            {&RynkPMIDimension::getUpperDelta, &varnel60::Dimension::SetUpperDelta, "UpperDelta",
                             "upperDelta"},
                            {&RynkPMIDimension::getLowerDelta, &varnel60::Dimension::SetLowerDelta, "LowerDelta",
                             "lowerDelta"}};
    for (const Delta& delta : deltas)
    {
        double number = 0.0;
        // A toolkit number is scaled and set through its typed setter. Attribute text instead goes
        // straight into the host attribute, without the factor, which keeps its digits as they
        // were written.
        if ((d->*delta.get)(number))
            (dim->*delta.set)(number * factor);
        else if (attribute(delta.key))
        {
            // Kept as the text it is, but only a number: anything else would make the attribute unreadable.
            if (ParseDouble(*text, number))
                dim->SetAttributeValue(String(delta.xml), *text);
            else
                Warn(out, String::Format("Dimension attribute \"%s\" is not a number; it is skipped", delta.key));
        }
    }

    // The toolkit holds these as whole numbers but the host setters take text, so each value is
    // printed in decimal before it is set.
    struct Count
    {
        int (RynkPMIDimension::*get)(int&) const;
        Result (varnel60::Dimension::*set)(const String&);
        const char* key;
    };
    const Count counts[] = {{&RynkPMIDimension::getGrade, &varnel60::Dimension::SetGrade, "Grade"},
                            {&RynkPMIDimension::getFitGrade, &varnel60::Dimension::SetFitGrade, "FitGrade"},
                            {&RynkPMIDimension::getThreadClass, &varnel60::Dimension::SetThreadClass,
                             "ThreadClass"}};
    for (const Count& count : counts)
    {
        // Reset for each row so that no number is carried over from the one before. The attribute
        // is looked up only when the getter fails.
        value = 0;
        if ((d->*count.get)(value) || (attribute(count.key) && ReadLeadingInt(*text, value)))
            (dim->*count.set)(String::Format("%d", value));
    }
    RynkString rynText;
    // The test is whether the call succeeds, not whether the text holds anything, so an empty
    // toolkit text keeps the attribute from being used.
    if (d->getDeviation(rynText))
        dim->SetDeviation(HostText(rynText));
    else if (attribute("Deviation"))
        dim->SetDeviation(*text);
    value = 0;
    if (d->getPitchDiaGrade(value) || (attribute("PitchDiaGrade") && ReadLeadingInt(*text, value)))
        dim->SetPitchDiaGrade(String::Format("%d", value));
    if (d->getPitchDiaDeviation(rynText))
        dim->SetPitchDiaDeviation(HostText(rynText));
    else if (attribute("PitchDiaDeviation"))
        dim->SetPitchDiaDeviation(*text);

    value = 0;
    // The getter is asked a second time to tell "the toolkit says 0" from "the toolkit has no
    // answer". A stored 0 adds nothing and the attribute is ignored. Without an answer the mere
    // presence of the attribute is enough; its text is not read.
    if ((d->getStatistical(value) && value) || (!d->getStatistical(value) && attribute("Statistical")))
        dim->AddStatistical();
    value = 0;
    // The same rule as for the statistical mark: a stored 0 outranks the attribute, and the
    // attribute counts by being there.
    if ((d->getFreeState(value) && value) || (!d->getFreeState(value) && attribute("FreeState")))
        dim->AddFreeState();

    int textCount = 0;
    // Attribute texts are used only when the toolkit reports none at all; the two sources are not
    // mixed.
    if (d->numDimensionText(textCount) && textCount > 0)
    {
        for (int i = 0; i < textCount; ++i)
        {
            RynkPMIDimensionText* source = nullptr;
            // Added before the source is fetched, so a text that cannot be read leaves an empty
            // one in its place and later texts keep their positions.
            varnel60::Ann3DDimensionText* made = dim->AddDimensionText();
            if (d->getDimensionText(i, source) && source)
                ConvertToolkitDimensionText(source, made);
        }
    }
    else if (attribute("NumTexts") && ReadLeadingInt(*text, textCount) && textCount > 0)
        AddAttributeDimensionTexts(attributes, textCount, dim);

    // Dual texts have no counterpart among the attributes, so without toolkit texts there are
    // none.
    if (d->numDualDimensionText(textCount))
        for (int i = 0; i < textCount; ++i)
        {
            RynkPMIDimensionText* source = nullptr;
            varnel60::Ann3DDimensionText* made = dim->AddDualDimensionText();
            if (d->getDualDimensionText(i, source) && source)
                ConvertToolkitDimensionText(source, made);
        }

    // Codes 0 to 4 in the order listed; a code beyond them is dropped and causality stays unset.
    if (d->getCausality(value))
    {
        const varnel60::eAnn3DDimensionCausality causality = Pick<varnel60::eAnn3DDimensionCausality>(
            value, {&varnel60::eAnn3DDimensionCausalityKey, &varnel60::eAnn3DDimensionCausalityFunctional,
                    &varnel60::eAnn3DDimensionCausalityReference, &varnel60::eAnn3DDimensionCausalityAssociated,
                    &varnel60::eAnn3DDimensionCausalityPmi});
        if (!causality.IsUnset())
            out.Merge(dim->SetCausality(causality));
    }
    using D = RynkPMIDimension;
    Number(out, true, d, &D::getProjected, dim, &varnel60::Dimension::SetProjected);
    Number(out, true, d, &D::getDocumentation, dim, &varnel60::Dimension::SetDocumentation);
    ConvertValueFlags(out, d, dim);
    RynkPMIText* pmiText = nullptr;
    if (d->getValueText(pmiText) && pmiText)
        ConvertPMIText(pmiText, dim->AddValueText(), false);
    // Cleared so that the null test below speaks for this call and not for the value text fetched
    // before it. The same is done ahead of the style text further down.
    pmiText = nullptr;
    if (d->getDualValueText(pmiText) && pmiText)
        ConvertPMIText(pmiText, dim->AddDualValueText(), false);
    value = 0;
    if (d->getPatternCount(value))
        dim->SetPatternCount(value);
    Number(out, true, d, &D::getAngleNumerator, dim, &varnel60::Dimension::SetAngleNumerator);
    Number(out, false, d, &D::getMajorAngle, dim, &varnel60::Dimension::SetMajorAngle);
    if (d->numReferenceText(textCount))
        for (int i = 0; i < textCount; ++i)
        {
            RynkPMIDimensionText* source = nullptr;
            // Reference texts pass true as the last argument below, so a text without items is
            // converted as well, where the other dimension texts leave it out.
            varnel60::Ann3DDimensionText* made = dim->AddReferenceText();
            if (d->getReferenceText(i, source) && source)
                ConvertToolkitDimensionText(source, made, true);
        }
    RynkPMIDimensionGeneralToleranceISO* general = nullptr;
    if (d->getGeneralToleranceISO(general) && general)
        ConvertGeneralToleranceISO(general, dim->AddGeneralToleranceISO());

    // Everything from here on is display data. The annotation itself is complete at this point.
    if (!display)
        return out;
    // A code that maps to Unset is dropped, and since the toolkit did answer, the attribute is not
    // tried.
    if (d->getToleranceDisplay(value))
    {
        const varnel60::eAnn3DDimensionTolerance tolerance = MapDimensionToleranceDisplay(value);
        if (!tolerance.IsUnset())
            display->SetToleranceDisplay(tolerance);
    }
    else if (attribute("ToleranceDisplay"))
    {
        // The attribute's text is handed to the enumeration itself, and the value is used only if
        // Set returns 1.
        varnel60::eAnn3DDimensionTolerance tolerance;
        if (tolerance.Set(*text) == 1)
            display->SetToleranceDisplay(tolerance);
    }
    // Style has no attribute to fall back on, and codes the table does not know are dropped.
    if (d->getStyle(value))
    {
        const varnel60::eAnn3DDimensionStyle style = DimensionStyle(value);
        if (!style.IsUnset())
            out.Merge(display->SetStyle(style));
    }
    value = 0;
    if (d->getPrecision(value))
        out.Merge(display->SetPrecision(value));
    value = 0;
    if (d->getTolerancePrecision(value))
        out.Merge(display->SetTolerancePrecision(value));
    if (d->getAngleFormat(value))
    {
        const varnel60::eAnn3DAngleFormat format = AngleFormat(value);
        if (!format.IsUnset())
            display->SetAngleFormat(format);
    }
    // Unlike the value's, a tolerance angle format outside the table is set, as Unset.
    if (d->getToleranceAngleFormat(value) && value != -1)
        display->SetToleranceAngleFormat(AngleFormat(value));
    // The second getter is tried when the first fails or gives an empty text. A unit text for
    // which GetDisplayUnit returns null leaves the dual unit unset.
    if ((d->getDualUnit(rynText) && !rynText.isEmpty()) || (d->getDualUnits(rynText) && !rynText.isEmpty()))
        if (varnel60::Unit* unit = GetDisplayUnit(HostText(rynText)))
            display->SetDualUnitURI(unit);
    if (d->getDualType(value))
    {
        const varnel60::eAnn3DDimensionDual dual = Pick<varnel60::eAnn3DDimensionDual>(
            value, {&varnel60::eAnn3DDimensionDualPositional, &varnel60::eAnn3DDimensionDualBracket,
                    &varnel60::eAnn3DDimensionDualLineSeparated});
        if (!dual.IsUnset())
            out.Merge(display->SetDualType(dual));
    }
    using Display = varnel60::DimensionDisplay;
    Placement<varnel60::eAnn3DDimensionDualPlacement>(d, &D::getDualPlacement, display,
                                                      &Display::SetDualPlacement);
    Number(out, true, d, &D::getDualUnitText, display, &Display::SetDualUnitText);
    Number(out, true, d, &D::getDualPrecision, display, &Display::SetDualPrecision);
    Number(out, true, d, &D::getDualTolerancePrecision, display, &Display::SetDualTolerancePrecision);
    Placement<varnel60::eAnn3DDimStatisticalPlacement>(d, &D::getStatisticalPlacement, display,
                                                       &Display::SetStatisticalPlacement);
    Number(out, true, d, &D::getDimensionLeadingZero, display, &Display::SetDimensionLeadingZero);
    Number(out, true, d, &D::getDimensionTrailingZero, display, &Display::SetDimensionTrailingZero);
    // Set as 1 for any non-zero value; a zero writes nothing. The fraction size below is set
    // independently of it.
    Number(out, true, d, &D::getFraction, display, &Display::SetFraction, Take::Flag);
    Enum<varnel60::eAnn3DFractionSizeEnum>(
        out, true, d, &D::getFractionSize, display, &Display::SetFractionSize,
        {&varnel60::eAnn3DFractionSizeEnumFull, &varnel60::eAnn3DFractionSizeEnumTwoThirds,
         &varnel60::eAnn3DFractionSizeEnumThreeQuarters});
    // The four types are spelled out because the compiler cannot deduce the value types from a
    // nested braced list.
    Numbers<D, Display, int, int>(
        out, d, display,
        {{&D::getValueDenominator, &Display::SetValueDenominator},
         {&D::getUpperDeltaDenominator, &Display::SetUpperDeltaDenominator},
         {&D::getLowerDeltaDenominator, &Display::SetLowerDeltaDenominator},
         {&D::getDualValueDenominator, &Display::SetDualValueDenominator},
         {&D::getDualUpperDeltaDenominator, &Display::SetDualUpperDeltaDenominator},
         {&D::getDualLowerDeltaDenominator, &Display::SetDualLowerDeltaDenominator}});
    ConvertValueDisplay(out, d, display);
    // Switch writes zeros too, so an explicit "off" in the toolkit reaches the display, unlike the
    // Flag values around it.
    Number(out, false, d, &D::getOrdinateBaselineZero, display, &Display::SetOrdinateBaselineZero,
           Take::Switch);
    Number(out, false, d, &D::getDualDimensionLineCenter, display, &Display::SetDualDimensionLineCenter,
           Take::Switch);
    Enum<varnel60::eAnn3DReferenceContentEnum>(
        out, false, d, &D::getReferenceContent, display, &Display::SetReferenceContent,
        {&varnel60::eAnn3DReferenceContentEnumValue, &varnel60::eAnn3DReferenceContentEnumPrefix,
         &varnel60::eAnn3DReferenceContentEnumTolerance});
    Number(out, false, d, &D::getAppendedTextSpaceFactor, display, &Display::SetAppendedTextSpaceFactor);
    Number(out, false, d, &D::getToleranceTextSpaceFactor, display, &Display::SetToleranceTextSpaceFactor);
    RynkPMITextFormat* format = nullptr;
    if (d->getToleranceTextFormat(format) && format)
        ConvertPMITextFormat(format, display->AddToleranceTextFormat());
    pmiText = nullptr;
    if (d->getStyleText(pmiText) && pmiText)
        ConvertPMIText(pmiText, display->AddStyleText(), false);
    // Code 3 is AboveStub and 4 is AfterStub; a code outside 0 to 4 also gives AboveStub. If the
    // getter fails, the display is left unset and the 3 is not used. ConvertFitDesignation has a
    // different table for the same property.
    value = 3;
    if (d->getTextLeaderPosition(value))
        display->SetTextLeaderPosition(Pick<varnel60::eAnn3DTextLeaderPositionEnum>(
            value,
            {&varnel60::eAnn3DTextLeaderPositionEnumNone, &varnel60::eAnn3DTextLeaderPositionEnumAboveLeader,
             &varnel60::eAnn3DTextLeaderPositionEnumAfterLeader, &varnel60::eAnn3DTextLeaderPositionEnumAboveStub,
             &varnel60::eAnn3DTextLeaderPositionEnumAfterStub},
            varnel60::eAnn3DTextLeaderPositionEnumAboveStub));
    return out;
}

void RYNReader::ConvertGeneralToleranceISO(RynkPMIDimensionGeneralToleranceISO* source,
                                           varnel60::Ann3DDimensionGeneralToleranceISO* out)
{
    if (!source || !out)
        return;
    using namespace varnel60;
    // Enum needs a Result to write to, but merging is off and this function returns nothing, so
    // the object merely fills the parameter.
    Result ignored;
    Enum<eAnn3DDimensionToleranceClassISOEnum>(
        ignored, false, source, &RynkPMIDimensionGeneralToleranceISO::getToleranceClass, out,
        &Ann3DDimensionGeneralToleranceISO::SetToleranceClass,
        {&eAnn3DDimensionToleranceClassISOEnumFine, &eAnn3DDimensionToleranceClassISOEnumMedium,
         &eAnn3DDimensionToleranceClassISOEnumCoarse, &eAnn3DDimensionToleranceClassISOEnumVeryCoarse});
}

// Neither pointer is tested here: callers must have checked the source and must pass the text they
// have just added. With evenEmpty set, a toolkit text without items is converted too.
void RYNReader::ConvertToolkitDimensionText(RynkPMIDimensionText* source, varnel60::Ann3DDimensionText* made,
                                            bool evenEmpty)
{
    int placement = 0;
    if (source->getPosition(placement))
    {
        // The position goes through its name, so code 3 becomes "after" and then the matching
        // enumeration value.
        const auto position = EnumNamed<varnel60::eAnn3DDimensionTextPosition>(PlacementText(placement));
        if (!position.IsUnset())
            made->SetPosition(position);
    }
    RynkPMIText* text = nullptr;
    int items = 0;
    // The item count is asked for only when it matters. AddText is called after all tests have
    // passed, so a text that is left out adds no empty child.
    if (source->getText(text) && text && (evenEmpty || (text->numItem(items) && items != 0)))
        ConvertPMIText(text, made->AddText(), true);
}

// Rebuilds texts from flat attributes whose names carry numbers starting at 1, such as
// Text_1_Position or Text_2_Item_3_Content. The caller has already found that the toolkit holds no
// texts.
void RYNReader::AddAttributeDimensionTexts(GenericAttributeMap& attributes, int count, varnel60::Dimension* dim)
{
    // No attribute text sizes a loop beyond the attributes there are.
    const int limit = static_cast<int>(attributes.Count());
    // With 12 attributes and a stated count of 1000000, the loop ends after 12 passes. The same
    // limit bounds the items of each text.
    for (int t = 1; t <= count && t <= limit; ++t)
    {
        varnel60::Ann3DDimensionText* made = dim->AddDimensionText();
        if (const String* position = attributes.Find(String::Format("Text_%d_Position", t)))
        {
            const String& p = *position;
            // Names are compared exactly. Other text leaves the position unset but the dimension
            // text stays.
            if (p == String("before") || p == String("above") || p == String("below") || p == String("after"))
                made->SetPosition(EnumNamed<varnel60::eAnn3DDimensionTextPosition>(p));
        }
        int items = 0;
        const String* itemCount = attributes.Find(String::Format("Text_%d_NumTextItems", t));
        // The dimension text added above remains even when its item count is missing, empty,
        // unreadable or not positive; it then has no inner text.
        if (!itemCount || itemCount->IsEmpty() || !ReadLeadingInt(*itemCount, items) || items <= 0)
            continue;
        varnel60::Ann3DText* text = made->AddText();
        for (int i = 1; i <= items && i <= limit; ++i)
        {
            // Every item counted is there, empty when the attributes hold nothing for it.
            varnel60::Ann3DTextItem* item = text->AddItem();
            // Content takes precedence, and the symbol attribute is read only when there is no
            // content attribute. Without the line marker form, or without a newline in it, the
            // content goes unchanged into the counted item.
            if (const String* content = attributes.Find(String::Format("Text_%d_Item_%d_Content", t, i)))
            {
                if (!LineMarkerFormAsked() || content->Find(u'\n') < 0)
                    item->SetContent(*content);
                else if (*content == String("\n"))
                {
                    // A lone newline would give an empty line, so a space is stored as its content
                    // ahead of the marker.
                    item->SetContent(String(" "));
                    text->AddItem()->SetContent(kLineMarker);
                }
                else
                    for (const String& piece : content->Split(String("\n")))
                    {
                        // The content "A", newline, "B" gives A, marker, B, marker, added after
                        // the counted item, which itself stays empty. The marker follows the last
                        // piece as well.
                        text->AddItem()->SetContent(piece);
                        text->AddItem()->SetContent(kLineMarker);
                    }
            }
            else if (const String* symbol = attributes.Find(String::Format("Text_%d_Item_%d_Symbol", t, i)))
                item->SetAttributeValue(String("symbol"), MapTextSymbolName(*symbol));
        }
    }
}

// Converts the callout as a dimension first, then each of its parameter dimensions as an
// annotation of its own. An instance object ties each parameter's annotation to its display and,
// where possible, is listed on the callout's instance. The display and the instance may both be
// null.
Result RYNReader::ConvertCalloutDimension(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                          varnel60::CalloutDimension* callout,
                                          varnel60::CalloutDimensionDisplay* display,
                                          varnel60::Ann3DInstance* instance)
{
    Result out;
    if (!entity || !callout || !entity->isOfType(141))
        return out;
    auto* c = static_cast<RynkPMICalloutDimension*>(entity);
    out.Merge(ConvertDimension(entity, attributes, callout, display));
    // This factor is a display value set as read; it has nothing to do with the unit factor that
    // ConvertDimension applies.
    double factor = 0.0;
    if (display && c->getParameterSpaceFactor(factor))
        display->SetParameterSpaceFactor(factor);
    factor = 0.0;
    if (display && c->getParameterLineFactor(factor))
        display->SetParameterLineFactor(factor);
    // A nested path may hand over an instance of another kind: it then lists no parameters.
    varnel60::CalloutDimensionInstance* listing =
        instance && instance->Is(varnelClassCalloutDimensionInstance) ? varnel60::CalloutDimensionInstance::Cast(instance)
                                                                      : nullptr;
    int count = 0;
    if (!c->numParameterDimensions(count))
        return out;
    for (int i = 0; i < count; ++i)
    {
        RynkPMIParameterDimension* parameter = c->getParameterDimension(i);
        if (!parameter)
            continue;
        // CreateAnnotation fills both pointers. Without an annotation there is nothing to point
        // at, and without a document no owner for the instance below, so the parameter is skipped.
        // A missing display is allowed.
        varnel60::Annotation3D* annotation = nullptr;
        varnel60::Ann3DDisplay* parameterDisplay = nullptr;
        CreateAnnotation(parameter, annotation, parameterDisplay);
        if (!annotation || !Document)
            continue;
        // Made with the document as its owner, so it is not deleted here. It is created and
        // converted even when there is no listing to refer to it.
        auto* made = new varnel60::ParameterDimensionInstance(Document);
        if (listing)
            listing->AddParameterDimensionInstanceURI(varnel_api::ObjectHandle(made));
        // The links are set before the conversion, so they stay in place if converting the
        // parameter reports a failure.
        made->SetInstancedURI(varnel_api::ObjectHandle(annotation));
        if (parameterDisplay)
            made->SetDisplayURI(varnel_api::ObjectHandle(parameterDisplay));
        // A failure inside one parameter does not end the callout, but is not lost either.
        MergeAsWarnings(out, ConvertHeldAnnotation(parameter, annotation, parameterDisplay, made));
    }
    return out;
}

// Sets the chamfer's own display values, then leaves the rest to ConvertDimension. A null display
// skips the first part but not the second.
Result RYNReader::ConvertChamfer(RynkPMIEntity* entity, varnel60::Chamfer* chamfer, varnel60::ChamferDisplay* display)
{
    Result out;
    if (!entity || !chamfer || !entity->isOfType(143))
        return out;
    auto* c = static_cast<RynkPMIChamfer*>(entity);
    if (display)
    {
        using namespace varnel60;
        int value = 0;
        // Codes 1, 2 and 3 give Size, SizeAngle and AngleSize. Code 0 and unknown codes give
        // Symbol, so a successful read sets one of the four.
        if (c->getChamferDisplayType(value))
            display->SetChamferDisplayType(value == 1   ? eAnn3DChamferDisplayEnumSize
                                           : value == 2 ? eAnn3DChamferDisplayEnumSizeAngle
                                           : value == 3 ? eAnn3DChamferDisplayEnumAngleSize
                                                        : eAnn3DChamferDisplayEnumSymbol);
        value = 0;
        // Perpendicular stands for code 0 and for unknown codes alike.
        if (c->getChamferLeaderType(value))
            display->SetChamferLeaderType(value == 1   ? eAnn3DChamferLeaderEnumParallel
                                          : value == 2 ? eAnn3DChamferLeaderEnumLinear
                                                       : eAnn3DChamferLeaderEnumPerpendicular);
        // Starts at 1 because that is the code for a prefix here, so a getter that succeeds
        // without writing gives the same value as an unknown code.
        value = 1;
        if (c->getChamferSymbolType(value))
            display->SetChamferSymbolType(value == 0   ? eAnn3DChamferSymbolEnumNone
                                          : value == 2 ? eAnn3DChamferSymbolEnumSuffix
                                                       : eAnn3DChamferSymbolEnumPrefix);
        value = 1;
        // Only the departure from capitals is written; a non-zero value leaves the property unset.
        if (c->getChamferSeparatorCapital(value) && value == 0)
            display->SetChamferSeparatorCapital(0);
        double spacing = 0.0;
        if (c->getChamferSpacing(spacing))
            display->SetChamferSpacing(spacing);
        RynkPMIText* symbol = nullptr;
        if (c->getChamferSymbol(symbol) && symbol)
            ConvertPMIText(symbol, display->AddChamferSymbol(), false);
    }
    // A chamfer takes no dimension values from attributes.
    GenericAttributeMap none;
    // With an empty map every attribute lookup in ConvertDimension fails, so its fallbacks do not
    // run and just the toolkit's values are used.
    out.Merge(ConvertDimension(entity, none, chamfer, display));
    return out;
}

// Does not go through ConvertDimension but shares its flag, display and text helpers. No
// attributes are passed in, so what the toolkit lacks stays unset. As with dimensions, the
// annotation is filled first and a null display ends the work there.
Result RYNReader::ConvertFitDesignation(RynkPMIEntity* entity, varnel60::FitDesignation* fit,
                                        varnel60::FitDesignationDisplay* display)
{
    using namespace varnel60;
    Result out;
    if (!entity || !fit || !entity->isOfType(137))
        return out;
    // Values as the toolkit gives them: the export writes them without a unit factor too.
    using F = RynkPMIFitDesignation;
    const auto* f = static_cast<F*>(entity);
    Numbers<F, FitDesignation, double, double>(
        out, f, fit,
        {{&F::getValue, &FitDesignation::SetValue},
         {&F::getHoleUpperDelta, &FitDesignation::SetHoleUpperDelta},
         {&F::getHoleLowerDelta, &FitDesignation::SetHoleLowerDelta},
         {&F::getShaftUpperDelta, &FitDesignation::SetShaftUpperDelta},
         {&F::getShaftLowerDelta, &FitDesignation::SetShaftLowerDelta},
         {&F::getPitchDiameterUpperDelta, &FitDesignation::SetPitchDiameterUpperDelta},
         {&F::getPitchDiameterLowerDelta, &FitDesignation::SetPitchDiameterLowerDelta}});
    // Holds a deviation text and its grade together, so the hole, shaft and pitch diameter go
    // through the same two steps.
    struct Deviation
    {
        int (F::*text)(RynkString&) const;
        Result (FitDesignation::*setText)(const String&);
        int (F::*grade)(int&) const;
        Result (FitDesignation::*setGrade)(const int&);
    };
    const Deviation deviations[] = {{&F::getHoleDeviation, &FitDesignation::SetHoleDeviation,
                                     &F::getHoleGrade, &FitDesignation::SetHoleGrade},
                                    {&F::getShaftDeviation, &FitDesignation::SetShaftDeviation,
                                     &F::getShaftGrade, &FitDesignation::SetShaftGrade},
                                    {&F::getPitchDiameterDeviation,
                                     &FitDesignation::SetPitchDiameterDeviation, &F::getPitchDiameterGrade,
                                     &FitDesignation::SetPitchDiameterGrade}};
    for (const Deviation& row : deviations)
    {
        RynkString text;
        // An empty text is not set, unlike the deviation of a dimension. The grade below is
        // handled on its own and is set even when the deviation is missing.
        if ((f->*row.text)(text) && !text.isEmpty())
            out.Merge((fit->*row.setText)(HostText(text)));
        Number(out, true, f, row.grade, fit, row.setGrade);
    }
    int count = 0;
    if (f->numFitDesignationText(count))
        for (int i = 0; i < count; ++i)
        {
            RynkPMIDimensionText* source = nullptr;
            // Added before the fetch, as for dimension texts: an unreadable entry leaves an empty
            // text and the order is kept.
            Ann3DDimensionText* made = fit->AddFitDesignationText();
            if (f->getFitDesignationText(i, source) && source)
                ConvertToolkitDimensionText(source, made);
        }
    ConvertValueFlags(out, f, fit);
    RynkPMIText* valueText = nullptr;
    if (f->getValueText(valueText) && valueText)
        ConvertPMIText(valueText, fit->AddValueText(), false);

    int code = 0;
    // The mapped value is set without an IsUnset test, so an unknown code reaches the setter,
    // where ConvertDimension would skip it.
    if (f->getStandard(code))
        fit->SetStandard(MapDimensionStandard(code));
    if (f->getType(code))
    {
        const eAnn3DDimension type = DimensionType(code);
        if (!type.IsUnset())
            out.Merge(fit->SetType(type));
    }
    VectorValue(f, &F::getDirection, fit, &FitDesignation::SetDirection);
    // Written only when non-zero, whereas ConvertDimension also writes a false reference flag.
    Number(out, false, f, &F::getIsReference, fit, &FitDesignation::SetReference, Take::Flag);
    Enum<eAnn3DDimensionOrigin>(out, false, f, &F::getOrigin, fit, &FitDesignation::SetOrigin,
                                {&eAnn3DDimensionOriginFirst, &eAnn3DDimensionOriginSecond});
    Number(out, false, f, &F::getPatternCount, fit, &FitDesignation::SetPatternCount);
    int flag = 0;
    // The mark is an added object and not a value, so zero means adding none. Free state below
    // works the same way.
    if (f->getStatistical(flag) && flag)
        fit->AddStatistical();
    flag = 0;
    if (f->getFreeState(flag) && flag)
        fit->AddFreeState();
    if (!display)
        return out;

    using Display = FitDesignationDisplay;
    if (f->getToleranceDisplay(code))
    {
        const eAnn3DDimensionTolerance tolerance = MapDimensionToleranceDisplay(code);
        if (!tolerance.IsUnset())
            out.Merge(display->SetToleranceDisplay(tolerance));
    }
    // These are read as int and set as bool, so 0 is written as false and any other number as
    // true.
    Numbers<F, Display, int, bool>(out, f, display,
                                   {{&F::getValueLeadingZero, &Display::SetValueLeadingZero},
                                    {&F::getValueTrailingZero, &Display::SetValueTrailingZero},
                                    {&F::getDisplayTolerance, &Display::SetDisplayTolerance},
                                    {&F::getDisplayClearance, &Display::SetDisplayClearance},
                                    {&F::getLimitFitSingleLine, &Display::SetLimitFitSingleLine}});
    Number(out, true, f, &F::getPrecision, display, &Display::SetPrecision);
    Number(out, true, f, &F::getTolerancePrecision, display, &Display::SetTolerancePrecision);
    // Just the absence of the line is recorded: a 0 is set and a non-zero value writes nothing.
    Number(out, false, f, &F::getHorizontalLine, display, &Display::SetHorizontalLine, Take::ZeroOnly);
    if (f->getStyle(code))
    {
        const eAnn3DDimensionStyle style = DimensionStyle(code);
        if (!style.IsUnset())
            out.Merge(display->SetStyle(style));
    }
    // No IsUnset test here: a code other than 0 or 1 sets the default value, as the alignment in
    // the shared display step does.
    if (f->getLimitFitAlignment(code))
        display->SetLimitFitAlignment(Pick<eAnn3DFitDesignationAlignmentEnum>(
            code, {&eAnn3DFitDesignationAlignmentEnumMiddle, &eAnn3DFitDesignationAlignmentEnumBottom}));
    // Code 0 is Unset and sets nothing; 1 gives LimitFit and 2 ValueLimitFit.
    Enum<eAnn3DDimensionLineSplitEnum>(
        out, false, f, &F::getDimensionLineSplit, display, &Display::SetDimensionLineSplit,
        {&eAnn3DDimensionLineSplitEnumUnset, &eAnn3DDimensionLineSplitEnumLimitFit,
         &eAnn3DDimensionLineSplitEnumValueLimitFit});
    ConvertValueDisplay(out, f, display);
    RynkPMITextFormat* format = nullptr;
    if (f->getToleranceTextFormat(format) && format)
        ConvertPMITextFormat(format, display->AddToleranceTextFormat());
    // Stored files use 3 for AfterStub here, unlike dimensions.
    int position = 3;
    // Code 3 gives AfterStub and code 4 falls back on AboveStub, the reverse of ConvertDimension's
    // table. The two lists must not be merged into one.
    if (f->getTextLeaderPosition(position))
        display->SetTextLeaderPosition(Pick<eAnn3DTextLeaderPositionEnum>(
            position,
            {&eAnn3DTextLeaderPositionEnumNone, &eAnn3DTextLeaderPositionEnumAboveLeader,
             &eAnn3DTextLeaderPositionEnumAfterLeader, &eAnn3DTextLeaderPositionEnumAfterStub},
            eAnn3DTextLeaderPositionEnumAboveStub));
    return out;
}

// The level and the vectors are searched for in three places in turn: the toolkit, an attribute
// with a plain name, and one with a PMI_PROP name. The display may be null and affects only the
// last step.
Result RYNReader::ConvertMeasurementPoint(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                          varnel60::MeasurementPoint* point, varnel60::MeasurementPointDisplay* display)
{
    Result out;
    if (!entity || !point || !entity->isOfType(114))
        return out;
    auto* m = static_cast<RynkPMIMeasurementPoint*>(entity);
    RynkString level;
    if (m->getLevel(level))
        out.Merge(point->SetLevel(HostText(level)));
    else if (const String* text = attributes.Find(String("Level")))
        out.Merge(point->SetLevel(*text));
    else if (const String* text = attributes.Find(String("PMI_PROP_MEAS_LEVEL")))
        out.Merge(point->SetLevel(*text));

    // One row for each vector, with its getter, its setter and the two attribute names to fall
    // back on. The scaled flag marks a row whose toolkit coordinates are lengths.
    struct Direction
    {
        int (RynkPMIMeasurementPoint::*get)(double*) const;
        Result (varnel60::MeasurementPoint::*set)(const varnel_api::Vector&);
        const char* key;
        const char* propertyKey;
        bool scaled;
    };
    const Direction directions[] = {
        {&RynkPMIMeasurementPoint::getMeasurementDirection, &varnel60::MeasurementPoint::SetMeasurementDirection,
         "MeasurementDirection", "PMI_PROP_MEAS_DIR", false},
        {&RynkPMIMeasurementPoint::getCoordinationDirection, &varnel60::MeasurementPoint::SetCoordinationDirection,
         "CoordinationDirection", "PMI_PROP_COORD_DIR", false},
        {&RynkPMIMeasurementPoint::getNormalDirection, &varnel60::MeasurementPoint::SetNormalDirection,
         "NormalDirection", "PMI_PROP_NORMAL_DIR", false},
        {&RynkPMIMeasurementPoint::getPosition, &varnel60::MeasurementPoint::SetPosition, "Position",
         "PMI_PROP_ANCHOR_POINT", true}};
    for (const Direction& row : directions)
    {
        double xyz[3] = {0.0, 0.0, 0.0};
        varnel_api::Vector vector;
        if ((m->*row.get)(xyz))
        {
            // Directions keep a factor of 1.0 because multiplying them would change their length;
            // a position of 25 with a factor of 0.001 becomes 0.025.
            const double factor = row.scaled ? CurrentUnitFactor() : 1.0;
            out.Merge((point->*row.set)(varnel_api::Vector(xyz[0] * factor, xyz[1] * factor, xyz[2] * factor)));
        }
        else if (const String* text = attributes.Find(String(row.key)))
        {
            // The braces keep the next else with the outer chain: an attribute that is present but
            // unreadable ends the search, and the PMI_PROP name is tried only when the plain one
            // is absent.
            if (ReadCommaTriple(*text, vector))
                out.Merge((point->*row.set)(vector));
        }
        else if (const String* spaced = attributes.Find(String(row.propertyKey)))
        {
            // The numbers under this name are separated by spaces, not commas, hence the different
            // reader.
            if (ReadSpacedTriple(*spaced, vector))
                out.Merge((point->*row.set)(vector));
        }
    }
    int count = 0;
    if (m->numCoordinatedEntity(count))
        for (int i = 0; i < count; ++i)
        {
            RynkPMIText* text = nullptr;
            int items = 0;
            // The item count is checked before AddCoordinatedEntity runs, so a text without items
            // leaves no empty entry on the point.
            if (m->getCoordinatedEntity(i, text) && text && text->numItem(items) && items > 0)
                ConvertPMIText(text, point->AddCoordinatedEntity(), false);
        }
    int type = 0;
    // Code 0 means flat to the surface, and any other code flat to the screen.
    if (display && m->getDisplayType(type))
        display->SetDisplayType(type == 0 ? varnel60::eAnn3DMeasurementPointDisplayFlatToSurface
                                          : varnel60::eAnn3DMeasurementPointDisplayFlatToScreen);
    return out;
}


// A parameter dimension is a dimension with one value more: ConvertDimension does the bulk and the
// parameter kind is added afterwards. Its type test is stricter than the subtype test made there,
// so it has to come first.
Result RYNReader::ConvertParameterDimension(RynkPMIEntity* entity, GenericAttributeMap& attributes,
                                            varnel60::ParameterDimension* dim, varnel60::DimensionDisplay* display)
{
    Result out;
    if (!entity || !dim || !entity->isOfType(142))
        return out;
    out.Merge(ConvertDimension(entity, attributes, dim, display));
    int value = 0;
    // The result of the mapping is set without a test, so a code beyond the table reaches the
    // setter as the enumeration's default.
    if (static_cast<RynkPMIParameterDimension*>(entity)->getParameter(value))
        dim->SetParameter(MapDimensionParameter(value));
    return out;
}

varnel60::eAnn3DDimensionParameterEnum RYNReader::MapDimensionParameter(int value)
{
    using namespace varnel60;
    // The code is the position in the list, from 0, Diameter, to 27, InternalExternalSymbol; 16 is
    // Pitch and 21 Length. A new entry belongs at the end, since one put in between would shift
    // every code after it.
    return Pick<eAnn3DDimensionParameterEnum>(
        value,
        {&eAnn3DDimensionParameterEnumDiameter, &eAnn3DDimensionParameterEnumDepth,
         &eAnn3DDimensionParameterEnumCounterboreDiameter, &eAnn3DDimensionParameterEnumCounterboreDepth,
         &eAnn3DDimensionParameterEnumCountersinkDiameter, &eAnn3DDimensionParameterEnumCountersinkAngle,
         &eAnn3DDimensionParameterEnumTaperAngle, &eAnn3DDimensionParameterEnumFit,
         &eAnn3DDimensionParameterEnumScrewType, &eAnn3DDimensionParameterEnumScrewSize,
         &eAnn3DDimensionParameterEnumThreadSize, &eAnn3DDimensionParameterEnumThreadDepth,
         &eAnn3DDimensionParameterEnumStartChamferDiameter, &eAnn3DDimensionParameterEnumStartChamferAngle,
         &eAnn3DDimensionParameterEnumEndChamferDiameter, &eAnn3DDimensionParameterEnumEndChamferAngle,
         &eAnn3DDimensionParameterEnumPitch, &eAnn3DDimensionParameterEnumAngle,
         &eAnn3DDimensionParameterEnumMinorDiameter, &eAnn3DDimensionParameterEnumMajorDiameter,
         &eAnn3DDimensionParameterEnumTapDrillDiameter, &eAnn3DDimensionParameterEnumLength,
         &eAnn3DDimensionParameterEnumTapDrillSize, &eAnn3DDimensionParameterEnumSymbolicThreadCallout,
         &eAnn3DDimensionParameterEnumShaftSize, &eAnn3DDimensionParameterEnumThreadPitch,
         &eAnn3DDimensionParameterEnumForm, &eAnn3DDimensionParameterEnumInternalExternalSymbol});
}

} // namespace rynadapter
