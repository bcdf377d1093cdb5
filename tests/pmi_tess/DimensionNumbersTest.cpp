/*
 * Checks how dimension values and tolerances become text: decimal numbers, fractions split into a
 * whole part and a numerator, lengths with their units, and angles in degrees, minutes and
 * seconds. Tables of inputs and expected texts run through the static fraction formatters, or
 * through a frame made by a DimensionFixture whose display holds the precision, zero and unit
 * settings. Lengths go in as metres and angles as radians. The last test joins these parts:
 * FormatDimensionNumber adds deltas to a value, settles on one denominator and gives the same
 * split that the first test checks directly.
 */
#include <limits>

#include <gtest/gtest.h>

#include "pmi_tess/DimensionFixture.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::String;

std::string Utf8(const String& s)
{
    return s.ToUTF8();
}

// Metres in an inch. Scaled back by 39.3700787 it gives about 0.999999999 and not 1, so truncating
// with no allowance would turn one inch over 4 into 0 and 3/4.
const double kInch = 0.0254;
const double kDegree = 3.141592653589793 / 180.0;

TEST(DimensionNumbers, FractionsSplitIntoAWholePartAndANumerator)
{
    // 2.75 over 4 is 11 quarters, so "2" and "3"; 0.3749 over 8 is 2.9992 eighths, so "2". A whole
    // part of 0 is left blank, but a negative value keeps its minus there, as -0.25 does. For
    // tolerances, sign 1 also writes a plus, except at 0.0, and sign 0 drops the minus.
    const struct
    {
        double v;
        int denominator;
        int sign; // -1: value fraction
        const char* whole;
        const char* numerator; // "?" = untouched
    } cases[] = {
        {2.75, 4, -1, "2", "3"},
        {0.5, 2, -1, "", "1"},
        {-0.25, 4, -1, "-", "1"},
        {-1.5, 2, -1, "-1", "1"},
        {3.0, 8, -1, "3", "?"},
        {0.3749, 8, -1, "", "2"}, // truncated, not rounded, away from whole numbers
        {1.5, 0, -1, "1", "?"},   // denominator 0 counts as 1
        {0.0, 8, 1, "", "?"},
        {0.125, 8, 1, "+", "1"},
        {-0.125, 8, 1, "-", "1"},
        {-1.25, 4, 0, "1", "1"},
        // An inch and half an inch as metres scaled back: d x v lies within 1e-6 of a whole number.
        {kInch * 39.3700787, 4, -1, "1", "?"},
        {kInch / 2 * 39.3700787, 2, -1, "", "1"},
        {kInch / 2 * 39.3700787, 2, 1, "+", "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v << " over " << c.denominator << " sign " << c.sign);
        // The preset "?" shows whether the call wrote a numerator. When nothing is left over, as
        // with 3.0 over 8, the argument has to stay as it was.
        String whole, numerator("?");
        if (c.sign < 0)
            PMITessDimFrame::FormatValueFraction(c.v, c.denominator, whole, &numerator);
        else
            PMITessDimFrame::FormatToleranceFraction(c.v, c.denominator, whole, &numerator, c.sign);
        EXPECT_EQ(Utf8(whole), c.whole);
        EXPECT_EQ(Utf8(numerator), c.numerator);
    }
}

TEST(DimensionNumbers, NumbersBeyondTheIntegerRangeGiveBoundedFractions)
{
    // No conversion out of range (the sanitizer build would stop); a NaN counts as nothing.
    for (double v : {1e300, -1e300, std::numeric_limits<double>::infinity()})
    {
        // Multiplied by 2147483647, these values lie far outside an int, so they have to be
        // bounded before the conversion. The denominator -7 tries the tolerance path with a
        // negative number; there, coming back from the call is the whole check.
        String whole, numerator;
        PMITessDimFrame::FormatValueFraction(v, 2147483647, whole, &numerator);
        EXPECT_FALSE(whole.IsEmpty());
        EXPECT_LE(whole.Length(), 20u);
        PMITessDimFrame::FormatToleranceFraction(v, -7, whole, &numerator, 1);
    }
    // A NaN compares false with every number, so a plain "greater than the limit" test would let
    // it through to the integer conversion.
    String whole, numerator;
    PMITessDimFrame::FormatValueFraction(std::numeric_limits<double>::quiet_NaN(), 4, whole, &numerator);
    EXPECT_TRUE(whole.IsEmpty());
    EXPECT_TRUE(numerator.IsEmpty());
}

TEST(DimensionNumbers, TolerancesTakeTheirSignPrecisionAndZeroRules)
{
    // With three digits 0.05 is "+0.050", or "+.05" once both zero flags are off. A zero with the
    // flags off gives one blank, not an empty string. Sign 0 drops the minus, so -0.05 gives
    // "0.05".
    const struct
    {
        double v;
        int sign;
        bool leading, trailing;
        bool comma;
        const char* text;
    } cases[] = {
        {0.0, 1, false, false, false, " "},     {0.05, 1, false, false, false, "+.05"},
        {0.05, 1, true, true, false, "+0.050"}, {-0.05, 1, true, false, false, "-0.05"},
        {-0.05, 0, true, false, false, "0.05"}, {0.25, 0, true, true, true, "0,250"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        DimensionFixture f;
        f.Digits(2, c.leading, c.trailing);
        // The tolerance precision wins over the 2 given to Digits, which is why "+0.050" has three
        // decimals.
        f.display->SetTolerancePrecision(3);
        if (c.comma)
            f.display->SetCommaAsDecimal(true);
        String out("old");
        f.Frame()->FormatToleranceNumber(c.v, out, 0, c.sign);
        EXPECT_EQ(Utf8(out), c.text);
    }
    // Dual precisions: the dual tolerance's, else the dual value's.
    DimensionFixture f;
    // The third argument, 1, asks for the dual number, so the 4 given here plays no part. With a
    // dual precision of 1, 0.25 prints as "+0.2"; the dual tolerance precision of 2 then takes
    // over.
    f.Digits(4);
    f.display->SetDualPrecision(1);
    String out;
    f.Frame()->FormatToleranceNumber(0.25, out, 1, 1);
    EXPECT_EQ(Utf8(out), "+0.2");
    f.display->SetDualTolerancePrecision(2);
    f.Frame()->FormatToleranceNumber(0.25, out, 1, 1);
    EXPECT_EQ(Utf8(out), "+0.25");
}

TEST(DimensionNumbers, LengthsComeInTheUnitsOfTheDisplayOrItsUnitObjects)
{
    DimensionFixture f;
    f.Digits(2);
    f.display->SetUnitText(true);
    f.display->SetUnits(varnel60::ePreferredPartUnitsTypeInches);
    String out;
    f.Frame()->FormatLength(kInch, 1, out, 0, 0, 0, nullptr);
    EXPECT_EQ(Utf8(out), "1.00\"");

    // Units from unit objects: a metre with a prefix, a general unit, a bare metre.
    auto* milli = f.doc.AddUnit();
    milli->AddMetre()->SetPrefix(varnel60::eUnitPrefixTypeMilli);
    auto* feet = f.doc.AddUnit();
    feet->AddGeneralUnit()->SetName(String("feet"));
    auto* metre = f.doc.AddUnit();
    metre->AddMetre();
    // Units named on the display come before its unit objects, so they are unset here to let milli
    // count. Further down the order shows again: the dual name "inches" beats the feet object, and
    // SetUnits beats the metre, though both objects are still attached.
    f.display->UnsetUnits();
    f.display->SetUnitURI(milli);
    f.display->SetDualUnitURI(feet);
    f.display->SetDualUnitText(true);
    f.display->SetDualPrecision(2);
    // One frame serves the rest of the test while the display changes under it, so units and
    // precision have to be read at each call and not kept from the start.
    auto frame = f.Frame();
    EXPECT_EQ(Utf8(frame->LengthUnitName(0)), "millimetres");
    EXPECT_EQ(Utf8(frame->LengthUnitName(1)), "feet");
    frame->FormatLength(0.0254, 1, out, 0, 0, 0, nullptr);
    EXPECT_EQ(Utf8(out), "25.40mm");
    frame->FormatLength(0.3048, 1, out, 1, 0, 0, nullptr);
    EXPECT_EQ(Utf8(out), "1.00'");
    f.display->SetDualUnits(String("inches"));
    frame->FormatLength(kInch, 0, out, 1, 1, 0, nullptr);
    EXPECT_EQ(Utf8(out), "+1.00\"");
    f.display->SetUnitURI(metre);
    f.display->SetUnitText(false);
    frame->FormatLength(0.5, 1, out, 0, 0, 0, nullptr);
    EXPECT_EQ(Utf8(out), "0.50");

    // A fraction never carries the unit's sign.
    f.display->SetUnits(varnel60::ePreferredPartUnitsTypeInches);
    f.display->SetUnitText(true);
    String whole, numerator;
    frame->FormatLength(kInch * 2.5, 1, whole, 0, 0, 2, &numerator);
    EXPECT_EQ(Utf8(whole), "2");
    EXPECT_EQ(Utf8(numerator), "1");
}

TEST(DimensionNumbers, AnglesInEachFormatCarryWhatWouldPrintAsSixty)
{
    // The carry depends on the printed precision: 29.995 degrees is 29°59.7', which becomes 30° at
    // precision 0 but stays at precision 1. Without trailing zeros a last part of zero is left
    // out, yet zero minutes stay when seconds follow. In -0.5 the whole degrees are 0, so the
    // minus cannot come from that number and has to be written separately.
    const struct
    {
        double degrees;
        const char* format;
        int precision;
        bool trailing;
        int isValue;
        int sign;
        const char* text;
    } cases[] = {
        {45.0, "degrees", 1, true, 1, 0, "45.0°"},
        {30.5, "minutes", 0, false, 1, 0, "30°30'"},
        {29.999999999999, "minutes", 0, false, 1, 0, "30°"},
        {29.995, "minutes", 0, false, 1, 0, "30°"}, // 59.7' prints as 60
        {29.995, "minutes", 1, false, 1, 0, "29°59.7'"},
        {-0.5, "minutes", 0, false, 0, 1, "-0°30'"},
        {-0.5, "minutes", 0, false, 1, 0, "0°30'"},
        {0.25, "minutes", 0, false, 0, 1, "+0°15'"},
        {10.5, "seconds", 0, false, 1, 0, "10°30'"},
        {10.5, "seconds", 0, true, 1, 0, "10°30'0\""},
        {10.0 + 59.0 / 60 + 59.9999 / 3600, "seconds", 0, false, 1, 0, "11°"}, // 60" then 60'
        {10.0 + 1.0 / 60 + 59.9999 / 3600, "seconds", 0, false, 1, 0, "10°2'"},
        {10.0 + 30.5 / 3600, "seconds", 1, false, 1, 0, "10°0'30.5\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        DimensionFixture f;
        f.dim->SetType(varnel60::eAnn3DDimensionAngular);
        f.display->SetAngleFormat(String(c.format));
        f.Digits(c.precision, true, c.trailing);
        String out;
        f.Frame()->FormatAngle(c.degrees * kDegree, c.isValue, out, 0, c.sign, 0, nullptr);
        EXPECT_EQ(Utf8(out), c.text);
    }
}

TEST(DimensionNumbers, DualAnglesFollowTheDualUnitsName)
{
    DimensionFixture f;
    // The dual angle ignores this format and follows "minutes" from the dual units.
    f.display->SetAngleFormat(String("degrees"));
    f.Digits(0, true, false);
    f.display->SetDualUnits(String("minutes"));
    String out;
    f.Frame()->FormatAngle(30.5 * kDegree, 1, out, 1, 0, 0, nullptr);
    EXPECT_EQ(Utf8(out), "30°30'");
    // From a unit object's general unit when the display names none.
    DimensionFixture g;
    g.Digits(0, true, false);
    auto* seconds = g.doc.AddUnit();
    seconds->AddGeneralUnit()->SetName(String("seconds"));
    g.display->SetDualUnitURI(seconds);
    out = String();
    g.Frame()->FormatAngle(10.5 * kDegree, 1, out, 1, 0, 0, nullptr);
    EXPECT_EQ(Utf8(out), "10°30'");
}

TEST(DimensionNumbers, DimensionNumbersTakeTheirDenominatorsAndTheirCommonMultiple)
{
    // The value is 2.25 inches and the upper delta 0.125. Over 4 and 8 the sum is 19 eighths, so 2
    // and 3/8. A value denominator of 0 leaves the delta's 8 to decide.
    const struct
    {
        int value, upper;
        int withUpper;
        const char* whole;
        const char* numerator;
        const char* denominator;
    } cases[] = {
        {4, 8, 1, "2", "3", "8"},  // 2.25 + 0.125 over 8
        {4, 6, 1, "2", "4", "12"}, // lcm 12: 2.375 x 12 = 28.5, truncated
        {4, 8, 0, "2", "1", "4"},
        {0, 8, 1, "2", "3", "8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.denominator);
        DimensionFixture f;
        f.Fractions("full");
        f.display->SetUnits(varnel60::ePreferredPartUnitsTypeInches);
        f.dim->SetValue(2.25 * kInch);
        f.dim->SetUpperDelta(0.125 * kInch);
        f.display->SetValueDenominator(c.value);
        f.display->SetUpperDeltaDenominator(c.upper);
        String whole, numerator, denominator;
        f.Frame()->FormatDimensionNumber(1, c.withUpper, 0, whole, &numerator, &denominator, 0, 0);
        EXPECT_EQ(Utf8(whole), c.whole);
        EXPECT_EQ(Utf8(numerator), c.numerator);
        EXPECT_EQ(Utf8(denominator), c.denominator);
    }
    // A delta alone, with its own denominator and a sign.
    DimensionFixture f;
    f.Fractions("full");
    f.display->SetUnits(varnel60::ePreferredPartUnitsTypeInches);
    // -0.25 inch over 8 is -2 eighths. The fraction is not reduced to 1/4, just as 4/12 above is
    // not.
    f.dim->SetLowerDelta(-0.25 * kInch);
    f.display->SetLowerDeltaDenominator(8);
    String whole, numerator, denominator;
    f.Frame()->FormatDimensionNumber(0, 0, 1, whole, &numerator, &denominator, 0, 1);
    EXPECT_EQ(Utf8(whole), "-");
    EXPECT_EQ(Utf8(numerator), "2");
    EXPECT_EQ(Utf8(denominator), "8");
    // A manual dimension gives its value text, or nothing when the text has no items.
    f.dim->SetManual(true);
    // Preset so that the empty result proves the call cleared the text.
    whole = String("x");
    f.Frame()->FormatDimensionNumber(1, 0, 0, whole, &numerator, &denominator, 0, 0);
    EXPECT_EQ(Utf8(whole), "");
    f.dim->AddValueText()->AddItem()->SetContent(String("TYP"));
    f.Frame()->FormatDimensionNumber(1, 0, 0, whole, &numerator, &denominator, 0, 0);
    EXPECT_EQ(Utf8(whole), "TYP");
}

} // namespace
} // namespace rynadapter::test
