/*
 * Checks helpers of PMITessFrame that are called without a frame object: number formatting, the
 * unit factor and the box drawn around bordered text. The tests share no state. Formatting writes
 * into the String passed in, and the box is appended to arrays that already hold a stroke.
 */
#include <gtest/gtest.h>

#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::String;

TEST(TessNumbers, FormatNumberDropsZerosAsTheFlagsSay)
{
    const String plus("+"), blank(" "), empty, r("R");
    // A null expected text means that just the length is checked. A null prefix also changes the
    // number: -0.5 then keeps its zero even with leadingZero 0.
    struct Case
    {
        double value;
        int precision, leadingZero, trailingZeros;
        const String* prefix;
        const char* expected;
    } cases[] = {
        {0.5, 3, 0, 1, nullptr, ".500"},
        {0.5, 3, 1, 0, nullptr, "0.5"},
        {12.0, 2, 1, 0, nullptr, "12"},
        {0.0, 2, 0, 0, nullptr, ""},
        {0.0, 2, 0, 0, &blank, " "},
        {0.25, 2, 0, 1, &plus, "+.25"},
        {-0.5, 1, 0, 1, &empty, "-.5"},
        {10.5, 1, 0, 1, &empty, "10.5"},
        {-0.5, 1, 0, 1, nullptr, "-0.5"},
        {2.5, -1, 1, 1, nullptr, "2.500000"},
        {2.5, -1, 1, 0, nullptr, "2.5"},
        {3.14159, 2, 1, 1, &r, "R3.14"},
        {500.0, 0, 1, 0, nullptr, "500"},
        // Precision is held to -1..20.
        {1.0, 1000000, 1, 1, nullptr, "1.00000000000000000000"},
        {1.0, -7, 1, 1, nullptr, "1.000000"},
        {1e300, 2, 1, 1, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        String text("junk");
        EXPECT_EQ(
            PMITessFrame::FormatNumber(text, c.value, c.precision, c.leadingZero, c.trailingZeros, c.prefix),
            1);
        // 1e300 with two decimals is 301 digits, a point and 2 digits: 304 characters.
        if (c.expected)
            EXPECT_EQ(text.ToUTF8(), c.expected);
        else
            EXPECT_EQ(text.Length(), 304u);
    }
}

TEST(TessNumbers, FormatDoubleAndPartUnits)
{
    String text;
    EXPECT_EQ(PMITessFrame::FormatDouble(text, 2, 3.14159, nullptr), String("3.14"));
    EXPECT_EQ(PMITessFrame::FormatDouble(text, -1, 3.14159, nullptr), String("3.141590"));
    const String r("R");
    EXPECT_EQ(PMITessFrame::FormatDouble(text, 1, 3.14159, &r), String("R3.1"));
    // The result is both returned and left in text.
    EXPECT_EQ(text, String("R3.1"));
    EXPECT_EQ(PMITessFrame::MetresToPartUnits(varnel60::ePreferredPartUnitsTypeMillimetres), 1000.0);
    EXPECT_EQ(PMITessFrame::MetresToPartUnits(varnel60::ePreferredPartUnitsTypeInches), 39.37007874015748);
    EXPECT_EQ(PMITessFrame::MetresToPartUnits(varnel60::ePreferredPartUnitsTypeFeet), 1.0);
    EXPECT_EQ(PMITessFrame::MetresToPartUnits(varnel60::ePreferredPartUnitsTypeUnset), 1.0);
}

TEST(TessTextServices, ABorderBoxIsOneClosedStrokeOfSixPoints)
{
    // The stroke already there ends at point 4 and takes 8 floats, so the box ends at point 10 and
    // its floats start at index 8.
    Array<int> breaks{0, 4};
    Array<float> points(std::initializer_list<float>{0, 0, 0, 0, 0, 0, 0, 0});
    const float begin = 1.0f;
    PMITessFrame::StrokeBorderBox(&begin, 1.0f, 2.0f, 3.0f, breaks, points, 0.5f);
    ExpectWellFormed(breaks, points);
    EXPECT_EQ(breaks[2], 10);
    // x is scaled by 3 and y by 2, after the offset of 0.5 is added to y: bottom (-0.25 + 0.5) *
    // 2, top (1.2 + 0.5) * 2. Begin and end are both 1, which puts the sides at 0.75 and 1.25
    // before scaling.
    const float expected[] = {1.05f * 3, 0.25f * 2, 0.75f * 3, 0.25f * 2, 0.75f * 3, 1.7f * 2,
                              1.25f * 3, 1.7f * 2,  1.25f * 3, 0.25f * 2, 1.05f * 3, 0.25f * 2};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(points[8 + i], expected[i]) << i;
}

} // namespace
} // namespace rynadapter::test
