/*
 * Checks the inner layout of a dimension's number: value, tolerance, limits, fit and the
 * parentheses around them, as decimals or as fractions. The tests call the frame's stroke
 * functions one level below BuildStrokes, with a pen and baseline of their own, and compare the
 * strokes with a Drawing that repeats the pieces at computed places. The pen links the pieces,
 * since each starts from where the one before it ended, so the final pen is often checked too.
 * Fractions and stacked rows also change the group's height and bottom.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "pmi_tess/DimensionFixture.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::String;
using Access = PMITessDimFrameTestAccess;

// Holds what StrokeValueAndTolerance reads and writes through pointers. The constructor makes the
// frame, so the fixture must be set up first; yo and bottom may be preset between construction and
// Stroke.
struct Layout
{
    explicit Layout(DimensionFixture& f) : frame(f.Frame()) {}
    void Stroke(int dual = 0, float startPen = 0.0f)
    {
        pen = startPen;
        frame->StrokeValueAndTolerance(1.0f, 1.0f, &pen, &yo, &bottom, &height, breaks, points, dual);
    }
    std::unique_ptr<PMITessDimFrame> frame;
    Array<int> breaks{0};
    Array<float> points;
    float pen = 0.0f, yo = 0.0f, bottom = 0.0f, height = 0.0f;
};

// The y values stand at the odd indexes. Without points the result is -1e9, below any real stroke.
float MaxY(const Array<float>& points)
{
    float y = -1e9f;
    for (std::size_t i = 1; i < points.Count(); i += 2)
        y = std::max(y, points[i]);
    return y;
}

TEST(DimensionLayout, TheNumberGroupsHeightAndBottomFollowFractionsSizeAndStacking)
{
    const struct
    {
        const char* tolerance;
        const char* size; // null: fractions off
        float height, bottom;
    } cases[] = {
        {"unset", "twoThirds", 2.3f, -0.6f},
        {"bilateral", "twoThirds", 3.55f, -1.1f},
        {"-limit2", "threeQuarters", 3.85f, -1.25f},
        {"+limit1", "threeQuarters", 2.6f, -0.7f},
        {"+limit2", "full", 4.1f, -1.3f},
        {"equalBilateral", "full", 3.1f, -1.0f},
        {"bilateral", nullptr, 1.7f, 7.0f},
        {"equalBilateral", nullptr, 1.0f, 7.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tolerance << " " << (c.size ? c.size : "off"));
        DimensionFixture f;
        f.Digits(1);
        f.dim->SetValue(0.5);
        f.dim->SetUpperDelta(0.125);
        f.dim->SetLowerDelta(-0.125);
        f.display->SetToleranceDisplay(String(c.tolerance));
        if (c.size)
        {
            f.Fractions(c.size);
            f.display->SetValueDenominator(4);
        }
        Layout l(f);
        // 7 is a marker no layout gives. Without fractions the bottom is left untouched, and the
        // table expects the 7 back from both functions.
        double gap = 7.0;
        // The height computed ahead of drawing and the one reported while drawing must agree, so
        // both are held against the same table row.
        EXPECT_FLOAT_EQ(static_cast<float>(l.frame->ValueTextHeight(f.display, &gap)), c.height);
        EXPECT_FLOAT_EQ(static_cast<float>(gap), c.bottom);
        l.bottom = 7.0f;
        l.Stroke();
        EXPECT_FLOAT_EQ(l.height, c.height);
        EXPECT_FLOAT_EQ(l.bottom, c.bottom);
        ExpectWellFormed(l.breaks, l.points);
    }
}

TEST(DimensionLayout, AReferenceDimensionsParenthesesStandWhereItsValueStarts)
{
    // With the pen at 0 this is "(" at 0.2 and the value from 0.8; after a prefix it moves along.
    for (float start : {0.0f, 1.5f})
    {
        SCOPED_TRACE(start);
        DimensionFixture f;
        f.Digits(1);
        f.dim->SetValue(25.0);
        f.dim->SetReference(true);
        f.display->SetReferenceDisplay(varnel60::eAnn3DDimReferenceDisplayParenthesis);
        Layout l(f);
        l.Stroke(0, start);
        Drawing d(*l.frame);
        // The value is drawn ahead of its opening parenthesis, which goes back to 0.2 from the
        // start. At start 1.5 the parenthesis stands at 1.7 and the value at 2.3.
        d.Text("25.0", start + 0.8f, 0.0f).Glyph(8, start + 0.2f, 0.0f);
        // Worked out anew, because the opening parenthesis has moved d.at back to the left of the
        // value.
        const float end = start + 0.8f + d.Advance("25.0");
        d.Glyph(9, end, 0.0f);
        ExpectSameStrokes(l.breaks, l.points, d.breaks, d.points);
        EXPECT_FLOAT_EQ(l.pen, d.at);
    }
}

TEST(DimensionLayout, DecimalTolerancesAreDrawnAsTheirDisplayAsks)
{
    const struct
    {
        const char* tolerance;
        const char* parentheses;
        bool upper;
        const char* zero;
        const char* text; // one text from pen 0
    } cases[] = {
        {"equalBilateral", "tolerance", true, "unset", "10.0(±0.1)"},
        {"equalBilateral", "none", true, "unset", "10.0±0.1"},
        {"equalBilateral", "none", false, "omit", "10.0"},
        {"equalBilateral", "none", false, "unset", "10.0±0.0"},
        {"+limit1", "none", true, "unset", "10.1-9.9"},
        {"-limit1", "none", true, "unset", "9.9-10.1"},
        {"unset", "none", true, "unset", "10.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        DimensionFixture f;
        f.Digits(1);
        f.dim->SetValue(10.0);
        if (c.upper)
        {
            f.dim->SetUpperDelta(0.1);
            f.dim->SetLowerDelta(-0.1);
        }
        f.display->SetToleranceDisplay(String(c.tolerance));
        f.display->SetLimitFitParentheses(String(c.parentheses));
        f.display->SetZeroToleranceDisplay(String(c.zero));
        Layout l(f);
        l.Stroke();
        Drawing d(*l.frame);
        // One call draws the whole text, so the pieces must follow each other without gaps,
        // exactly as if they were a single string.
        d.Text(c.text, 0.0f, 0.0f);
        ExpectSameStrokes(l.breaks, l.points, d.breaks, d.points);
    }
}

TEST(DimensionLayout, StackedTolerancesAndLimitsSitAtTwoThirdsOverAndUnderTheirBase)
{
    // Bilateral: the value, then "+0.1" over "-0.1" from a base 0.3 below the line; "+limit2" the limits
    // from 0.2 below; parentheses "tolerance" put the pair between tall brackets.
    {
        DimensionFixture f;
        f.Digits(1);
        f.dim->SetValue(10.0);
        f.dim->SetUpperDelta(0.1);
        f.dim->SetLowerDelta(-0.1);
        f.display->SetToleranceDisplay(String("bilateral"));
        f.display->SetLimitFitParentheses(String("tolerance"));
        Layout l(f);
        // Must be set before Stroke, which passes it on as the baseline. It puts the pair's base
        // at 0.3 - 0.3 = 0.
        l.yo = 0.3f;
        l.Stroke();
        Drawing d(*l.frame);
        d.Text("10.0", 0.0f, 0.3f);
        const float v = d.at;
        // The brackets are 4/3 high and follow the value with no gap; the pair starts where the
        // opening one ends.
        d.Glyph(8, v, 0.3f, 4.0f / 3.0f);
        d.Stacked("+0.1", "-0.1", d.at, 0.0f);
        d.Glyph(9, d.at, 0.3f, 4.0f / 3.0f);
        ExpectSameStrokes(l.breaks, l.points, d.breaks, d.points);
    }
    for (const char* tolerance : {"+limit2", "-limit2"})
    {
        SCOPED_TRACE(tolerance);
        DimensionFixture f;
        f.Digits(1);
        f.dim->SetValue(10.0);
        f.dim->SetUpperDelta(0.1);
        f.dim->SetLowerDelta(-0.1);
        f.display->SetToleranceDisplay(String(tolerance));
        Layout l(f);
        l.Stroke();
        Drawing d(*l.frame);
        // As with the limits on one line, + puts the upper limit first, which here means on top.
        const bool upperOnTop = tolerance[0] == '+';
        d.Stacked(upperOnTop ? "10.1" : "9.9", upperOnTop ? "9.9" : "10.1", 0.0f, -0.2f);
        ExpectSameStrokes(l.breaks, l.points, d.breaks, d.points);
        EXPECT_FLOAT_EQ(l.height, 1.7f);
    }
}

TEST(DimensionLayout, FractionNumbersStackTheirNumeratorOverTheirDenominator)
{
    // "2", a gap of 0.3, then 3 over 4 at two thirds with the bar between, 0.1, and the inch sign at full
    // size. Line spacing 1.5: the stacked pair's base is 0.75 - 2/3 x 1.5 = -0.25 reduced heights, the bar
    // at ((1 - 2/3) x 1.5 + 0.75) x 2/3 = 0.8333 above the line (yo 0.3, origin (yo - 0.3) H = 0).
    DimensionFixture f;
    f.Fractions("twoThirds");
    f.display->SetUnits(varnel60::ePreferredPartUnitsTypeInches);
    f.display->SetUnitText(true);
    Layout l(f);
    float pen = 0.0f, yo = 0.3f;
    l.frame->StrokeFractionNumber(String("2"), String("3"), String("4"), 1.0f, 1.0f, &pen, &yo, l.breaks,
                                  l.points, 0, 1.0f);
    Drawing d(*l.frame);
    d.Text("2", 0.0f, 0.3f);
    const float fs = 0.6666667f, x0 = d.at + 0.3f;
    // The stacked pair works in units of its own reduced height, so the pen is divided by the
    // factor going in and multiplied coming out. A start at x0 = 1 becomes 1.5, and a pen of 3
    // afterwards means 2 at full size.
    float stackPen = x0 / fs;
    l.frame->StrokeStackedTolerance(String("3"), String("4"), fs, fs, &stackPen, 0.75f - fs * 1.5f, d.breaks,
                                    d.points, 1.0f, 0.0f, 0.0f);
    const float barEnd = stackPen * fs;
    // The bar is a stroke of two points between the stacked digits and the inch sign, running from
    // the pair's start to its end.
    d.breaks.Append(d.breaks[d.breaks.Count() - 1] + 2);
    for (float v : {x0, 0.8333333f, barEnd, 0.8333333f})
        d.points.Append(v);
    // The gap of 0.1 is added before scaling back, so at full size it is 0.0667.
    d.Text("\"", (stackPen + 0.1f) * fs, 0.3f);
    ExpectSameStrokes(l.breaks, l.points, d.breaks, d.points);
    EXPECT_FLOAT_EQ(pen, d.at);

    // No denominator: the whole part and its gap only; "0": no fraction, but the sign.
    for (const char* denominator : {"", "0"})
    {
        SCOPED_TRACE(denominator);
        Layout m(f);
        float p = 0.0f, y = 0.3f;
        m.frame->StrokeFractionNumber(String("2"), String("3"), String(denominator), 1.0f, 1.0f, &p, &y,
                                      m.breaks, m.points, 0, 1.0f);
        Drawing e(*m.frame);
        e.Text("2", 0.0f, 0.3f);
        float expected = e.at + 0.3f;
        if (denominator[0] == '0')
        {
            e.Text("\"", expected, 0.3f);
            expected = e.at;
        }
        ExpectSameStrokes(m.breaks, m.points, e.breaks, e.points);
        EXPECT_FLOAT_EQ(p, expected);
    }
}

TEST(DimensionLayout, BilateralFractionsOmitAZeroRowWhenAsked)
{
    // Only a lower delta: with "omit" no upper row stands at yo + line spacing.
    for (const char* zero : {"omit", "unset"})
    {
        SCOPED_TRACE(zero);
        DimensionFixture f;
        f.Fractions("full");
        f.display->SetUnits(varnel60::ePreferredPartUnitsTypeInches);
        f.display->SetToleranceDisplay(String("bilateral"));
        f.display->SetZeroToleranceDisplay(String(zero));
        f.display->SetLowerDeltaDenominator(8);
        f.display->SetUpperDeltaDenominator(8);
        // An eighth of an inch in metres, which with a denominator of 8 is written 1/8.
        f.dim->SetLowerDelta(-0.125 * 0.0254);
        Layout l(f);
        l.Stroke();
        ExpectWellFormed(l.breaks, l.points);
        // The baseline is 0 here, so an upper row starts at 1.5. Points above that show that the
        // zero row was drawn, and their absence that it was left out.
        if (zero[0] == 'o')
            EXPECT_LT(MaxY(l.points), 1.5f);
        else
            EXPECT_GT(MaxY(l.points), 1.5f);
    }
}

TEST(DimensionLayout, ParenthesesAroundAToleranceGrowWithWhatTheyHold)
{
    // Stacked limits: brackets 4/3 high; bilateral fractions: 8/3 high, 0.4 lower; equal bilateral
    // fractions: twice the height, 0.5 lower.
    const float yo = 0.3f;
    {
        DimensionFixture f;
        f.Digits(2);
        f.dim->SetValue(10.0);
        f.dim->SetUpperDelta(0.05);
        f.dim->SetLowerDelta(-0.05);
        f.display->SetStyle(varnel60::eAnn3DDimensionStyleLimits);
        f.display->SetToleranceDisplay(String("+limit2"));
        f.display->SetLimitFitParentheses(String("tolerance"));
        auto frame = f.Frame();
        Array<int> breaks{0};
        Array<float> points;
        float pen = 0.0f, y = yo;
        frame->StrokeLimitsAndFit(&pen, 1.0f, 1.0f, breaks, points, &y);
        Drawing d(*frame);
        // The chained call reads d.at after Text has moved it, an order C++17 guarantees for the
        // object expression before the arguments. The bracket thus starts at the end of the value.
        d.Text("10.00", 0.0f, yo).Glyph(8, d.at, yo, 4.0f / 3.0f);
        d.Stacked("10.05", "9.95", d.at, yo - 0.2f).Glyph(9, d.at, yo, 4.0f / 3.0f);
        ExpectSameStrokes(breaks, points, d.breaks, d.points);
    }
    for (const char* tolerance : {"bilateral", "equalBilateral"})
    {
        SCOPED_TRACE(tolerance);
        const bool equal = tolerance[0] == 'e';
        DimensionFixture f;
        f.Fractions("full");
        f.display->SetUnits(varnel60::ePreferredPartUnitsTypeInches);
        f.display->SetToleranceDisplay(String(tolerance));
        f.display->SetLimitFitParentheses(String("tolerance"));
        f.display->SetValueDenominator(2);
        f.display->SetUpperDeltaDenominator(8);
        f.display->SetLowerDeltaDenominator(8);
        // Half an inch in metres, so the value is 1/2 with no whole part, hence the empty first
        // string below; the deltas are 1/8 each.
        f.dim->SetValue(0.5 * 0.0254);
        f.dim->SetUpperDelta(0.125 * 0.0254);
        f.dim->SetLowerDelta(-0.125 * 0.0254);
        Layout l(f);
        l.yo = yo;
        l.Stroke();
        Drawing d(*l.frame);
        float y = yo;
        d.at = 0.0f;
        l.frame->StrokeFractionNumber(String(), String("1"), String("2"), 1.0f, 1.0f, &d.at, &y, d.breaks,
                                      d.points, 0, 1.0f);
        const float s = 0.6666667f;
        if (equal)
        {
            // The bracket is twice the text height and set 0.5 lower, so it covers the fraction's
            // part below the line as well: from -0.2 to 1.8 on a baseline of 0.3, if it fills its
            // height.
            d.Glyph(8, d.at, yo - 0.5f, 2.0f);
            d.Text("±", d.at, yo);
            l.frame->StrokeFractionNumber(String(), String("1"), String("8"), 1.0f, 1.0f, &d.at, &y, d.breaks,
                                          d.points, 0, 1.0f);
            d.Glyph(9, d.at, yo - 0.5f, 2.0f);
        }
        else
        {
            d.Glyph(8, d.at + 0.1f, yo - 0.4f, 8.0f / 3.0f);
            const float x0 = d.at;
            // Both rows start at the same x0, so each needs a pen of its own. Their baselines are
            // 1.8 and -0.2, two apart, which leaves room for a fraction in each.
            float up = yo + 1.5f, down = yo - 0.5f, lowPen = x0;
            l.frame->StrokeFractionNumber(String("+"), String("1"), String("8"), 1.0f, 1.0f, &d.at, &up,
                                          d.breaks, d.points, 0, s);
            l.frame->StrokeFractionNumber(String("-"), String("1"), String("8"), 1.0f, 1.0f, &lowPen, &down,
                                          d.breaks, d.points, 0, s);
            // Placed after the longer of the two rows, so that it clears both.
            d.Glyph(9, std::max(d.at, lowPen), yo - 0.4f, 8.0f / 3.0f);
        }
        ExpectSameStrokes(l.breaks, l.points, d.breaks, d.points);
        EXPECT_FLOAT_EQ(l.pen, d.at);
    }
}

TEST(DimensionLayout, TheLimitsStyleOrdersValueToleranceAndFit)
{
    // One run of strokes and the gap before it. A stacked piece has an empty text, as its two rows
    // are given where it is drawn.
    struct Piece
    {
        const char* text;
        float gapBefore;
        bool stacked;
    };
    const struct
    {
        const char* order;
        const char* parentheses;
        const char* tolerance;
        std::vector<Piece> pieces;
        double top;
    } cases[] = {
        {"valueToleranceLimitFit",
         "limitFit",
         "equalBilateral",
         {{"10.00", 0, false}, {"±0.05", 0.35f, false}, {"(H7)", 0, false}},
         1.3},
        {"valueToleranceLimitFit",
         "none",
         "equalBilateral",
         {{"10.00", 0, false}, {"±0.05", 0.35f, false}, {"H7", 0.35f, false}},
         1.3},
        {"valueToleranceLimitFit",
         "valueLimitFit",
         "+limit1",
         {{"(10.00)", 0, false}, {"10.05-9.95", 0, false}, {"(H7)", 0, false}},
         1.3},
        {"toleranceValueLimitFit",
         "valueLimitFit",
         "bilateral",
         {{"", 0, true}, {"(10.00H7)", 0, false}},
         2.1},
        {"toleranceValueLimitFit",
         "none",
         "-limit1",
         {{"9.95-10.05", 0, false}, {"10.00H7", 0.35f, false}},
         1.3},
        {"valueLimitFitTolerance",
         "none",
         "equalBilateral",
         {{"10.00H7", 0, false}, {"±0.05", 0.35f, false}},
         1.3},
        {"valueLimitFitTolerance",
         "tolerance",
         "equalBilateral",
         {{"10.00H7", 0, false}, {"(±0.05)", 0, false}},
         1.3},
        {"valueLimitFitTolerance", "limitFit", "unset", {{"10.00(H7)", 0, false}}, 2.1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.order << " " << c.parentheses << " " << c.tolerance);
        DimensionFixture f;
        f.Digits(2);
        f.dim->SetValue(10.0);
        f.dim->SetUpperDelta(0.05);
        f.dim->SetLowerDelta(-0.05);
        // Deviation and grade are joined into the fit text "H7".
        f.dim->SetDeviation(String("H"));
        f.dim->SetGrade(String("7"));
        f.display->SetStyle(varnel60::eAnn3DDimensionStyleLimits);
        f.display->SetLimitFitOrder(String(c.order));
        f.display->SetLimitFitParentheses(String(c.parentheses));
        f.display->SetToleranceDisplay(String(c.tolerance));
        auto frame = f.Frame();
        Array<int> breaks{0};
        Array<float> points;
        float pen = 0.0f, yo = 0.3f;
        EXPECT_EQ(frame->StrokeLimitsAndFit(&pen, 1.0f, 1.0f, breaks, points, &yo), 1);
        Drawing d(*frame);
        for (const Piece& p : c.pieces)
        {
            // The bilateral pair has its base 0.2 under the line, 0.3 - 0.2 = 0.1, and each row
            // carries its sign.
            if (p.stacked)
                d.Stacked("+0.05", "-0.05", d.at + p.gapBefore, 0.1f);
            else
                d.Text(p.text, d.at + p.gapBefore, 0.3f);
        }
        ExpectSameStrokes(breaks, points, d.breaks, d.points);
        // Top and bottom are compared as doubles, so they must come from double constants: a float
        // 0.3 widened to double would already differ too much. The right edge comes from the float
        // pen and is compared as a float.
        EXPECT_DOUBLE_EQ(Access::MainTop(*frame), c.top);
        EXPECT_DOUBLE_EQ(Access::MainBottom(*frame), 0.3);
        EXPECT_FLOAT_EQ(static_cast<float>(Access::MainRight(*frame)), d.at);
    }
}

} // namespace
} // namespace rynadapter::test
