/*
 * Checks how PMITessFitDesignationFrame lays out a hole and shaft fit by drawing the same picture
 * twice and comparing the strokes. FitFixture supplies a fit and a display, a case changes some
 * settings, and BuildStrokes fills the arrays of breaks and points. ReferenceDrawing then draws
 * the expected texts and glyphs while its pen moves along, so the order of calls in an expectation
 * is the order from left to right. In the one-line cases the final pen position must also equal
 * the right edge of the frame's box. The last test leaves strokes aside and checks the text of the
 * nominal value in several units.
 */
#include <functional>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessFitDesignationFrame.h"
#include "pmi_tess/ReferenceDrawing.h"

namespace rynadapter
{
struct PMITessFitDesignationFrameTestAccess
{
    // The box edges hold their final values only after BuildStrokes has run, so the tests read
    // them last.
    static double Top(const PMITessFitDesignationFrame& f) { return f.m_boxTop; }
    static double Bottom(const PMITessFitDesignationFrame& f) { return f.m_boxBottom; }
    static double Right(const PMITessFitDesignationFrame& f) { return f.m_boxRight; }
};
} // namespace rynadapter

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::String;
using Access = PMITessFitDesignationFrameTestAccess;

// 25H7/g6: a fit of 0.025 m in a millimetre display, precision 0, on one line.
struct FitFixture
{
    FitFixture()
    {
        // The fixture keeps plain pointers and deletes neither object itself; both are handed to
        // doc.
        fit = new FitDesignation();
        doc.AddAnnotation3D(fit);
        fit->SetValue(0.025);
        fit->SetHoleDeviation(String("H"));
        fit->SetHoleGrade(7);
        fit->SetShaftDeviation(String("g"));
        fit->SetShaftGrade(6);
        // The deltas are in the display's unit, unlike the value in metres: the limit cases scale
        // 0.025 to 25 and add 0.021 as it stands, giving 25.021.
        fit->SetHoleUpperDelta(0.021);
        fit->SetHoleLowerDelta(0.0);
        fit->SetShaftUpperDelta(-0.007);
        fit->SetShaftLowerDelta(-0.02);
        display = new FitDesignationDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
        display->SetUnits(ePreferredPartUnitsTypeMillimetres);
        display->SetPrecision(0);
        display->SetLimitFitSingleLine(true);
    }
    // Gives value and tolerance three decimals with leading and trailing zeros, so 25 turns into
    // 25.000. It overwrites the fixture's precision of 0; a test that wants another value
    // precision must set it after this call.
    void ShowTolerance(const eAnn3DDimensionTolerance& shape)
    {
        display->SetDisplayTolerance(true);
        display->SetToleranceDisplay(shape);
        display->SetPrecision(3);
        display->SetTolerancePrecision(3);
        display->SetValueLeadingZero(true);
        display->SetValueTrailingZero(true);
        display->SetToleranceLeadingZero(true);
        display->SetToleranceTrailingZero(true);
    }

    Document doc;
    FitDesignation* fit;
    FitDesignationDisplay* display;
};

// Stacked strings as the fit frame draws tolerances and clearances.
void Stacked(ReferenceDrawing& r, const char16_t* top, const char16_t* bottom, float y)
{
    // The pen goes in by address, so whatever is drawn next continues after the stack.
    r.frame.StrokeStackedTolerance(String(top), String(bottom), 1, 1, &r.pen, y, r.breaks, r.points,
                                   2.0f / 3.0f, 0, 0);
}

// A parenthesis of another height, its foot at the base line y.
void Parenthesis(ReferenceDrawing& r, int glyph, float height, float y)
{
    r.frame.StrokeBuiltinGlyph(glyph, 1, &r.pen, height, 1, r.breaks, r.points, 0, 1, 0, y);
}

TEST(FitDesignationFrame, OneLineByParenthesesOrderAndToleranceDisplay)
{
    const float y = 0.3f;
    using Setup = std::function<void(FitFixture&)>;
    using Expect = std::function<void(ReferenceDrawing&)>;
    // The expectations capture y by reference, so the table may only be used while y is in scope.
    // Glyph 15 stands where 25H7/g6 has its slash, and glyphs 8 and 9 are the opening and closing
    // parenthesis.
    const struct
    {
        const char* name;
        Setup setup;
        Expect expect;
        // The top is 1.5 while everything stands on one line of text and 2.2 once a two-line stack
        // is drawn; the bottom stays at 0 in both situations.
        double top;
    } cases[] = {
        {"plain", [](FitFixture&) {},
         [&](ReferenceDrawing& r) { r.Text(u"25", y).Text(u"H7", y).Glyph(15, 1, y).Text(u"g6", y); }, 1.5},
        {"limitFit",
         [](FitFixture& f) { f.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumLimitFit); },
         [&](ReferenceDrawing& r)
         {
             r.Text(u"25", y).Glyph(8, 1, y).Text(u"H7", y).Glyph(9, 1, y).Glyph(15, 1, y);
             r.Glyph(8, 1, y).Text(u"g6", y).Glyph(9, 1, y);
         },
         1.5},
        {"valueLimitFit",
         [](FitFixture& f) { f.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumValueLimitFit); },
         [&](ReferenceDrawing& r)
         {
             r.Glyph(8, 1, y).Text(u"25", y).Text(u"H7", y).Glyph(9, 1, y).Glyph(15, 1, y);
             r.Glyph(8, 1, y).Text(u"g6", y).Glyph(9, 1, y);
         },
         1.5},
        {"upper limit first: the nominal size in millimetres plus the deltas",
         [](FitFixture& f)
         {
             f.ShowTolerance(eAnn3DDimensionToleranceUpperLimit1);
             f.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumNone);
         },
         [&](ReferenceDrawing& r)
         {
             // The hole limits are 25 + 0.021 and 25 + 0, the shaft limits 25 - 0.007 and 25 -
             // 0.02. Without parentheses a gap of 0.35 stands before and after the limits; the
             // next case, with parentheses, has no such gaps.
             r.Text(u"25.000", y).Text(u"H7", y).Step(0.35f).Text(u"25.021-25.000", y).Step(0.35f);
             r.Glyph(15, 1, y).Text(u"g6", y).Step(0.35f).Text(u"24.993-24.980", y).Step(0.35f);
         },
         1.5},
        {"lower limit first, tolerance before the fit, in parentheses",
         [](FitFixture& f)
         {
             f.ShowTolerance(eAnn3DDimensionToleranceLowerLimit1);
             f.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumTolerance);
             f.display->SetLimitFitOrder(eAnn3DLimitFitOrderEnumValueToleranceLimitFit);
             // With deviation and grade unset the shaft text disappears, but glyph 15 and the
             // shaft's limits are still drawn.
             f.fit->UnsetShaftDeviation();
             f.fit->UnsetShaftGrade();
         },
         [&](ReferenceDrawing& r)
         {
             r.Text(u"25.000", y);
             Parenthesis(r, 8, 1, y);
             r.Text(u"25.000-25.021", y);
             Parenthesis(r, 9, 1, y);
             r.Text(u"H7", y).Glyph(15, 1, y);
             Parenthesis(r, 8, 1, y);
             r.Text(u"24.980-24.993", y);
             Parenthesis(r, 9, 1, y);
         },
         1.5},
        {"equal bilateral: the absolute upper delta",
         [](FitFixture& f)
         {
             f.ShowTolerance(eAnn3DDimensionToleranceEqualBilateral);
             f.fit->SetHoleUpperDelta(-0.01);
             f.fit->UnsetShaftDeviation();
             f.fit->UnsetShaftGrade();
             f.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumLimitFit);
         },
         [&](ReferenceDrawing& r)
         {
             r.Text(u"25.000", y).Glyph(8, 1, y).Text(u"H7", y).Glyph(9, 1, y).Text(u"\u00B10.010", y);
             // The parentheses are drawn even though the unset shaft fit leaves nothing between
             // them.
             r.Glyph(15, 1, y).Glyph(8, 1, y).Glyph(9, 1, y).Text(u"\u00B10.007", y);
         },
         1.5},
        {"deviations in two lines",
         [](FitFixture& f)
         {
             f.ShowTolerance(eAnn3DDimensionToleranceBilateral);
             f.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumLimitFit);
         },
         [&](ReferenceDrawing& r)
         {
             r.Text(u"25.000", y).Glyph(8, 1, y).Text(u"H7", y).Glyph(9, 1, y);
             // The zero deviation carries a space in place of a sign. The stack is placed 0.3
             // below the text's base line, which is 0 here, the bottom of the box.
             Stacked(r, u"+0.021", u" 0.000", y - 0.3f);
             r.Glyph(15, 1, y).Glyph(8, 1, y).Text(u"g6", y).Glyph(9, 1, y);
             Stacked(r, u"-0.007", u"-0.020", y - 0.3f);
         },
         2.2},
        {"clearance",
         [](FitFixture& f)
         {
             f.display->SetDisplayClearance(true);
             // Trailing zeros stay off, so the value is still 25 at three decimals, while the
             // clearances need those decimals for 0.041 and 0.007.
             f.display->SetPrecision(3);
             f.display->SetValueLeadingZero(true);
         },
         [&](ReferenceDrawing& r)
         {
             // Maximum 0.021 - -0.020, minimum 0 - -0.007.
             r.Text(u"25", y).Text(u"H7", y).Glyph(15, 1, y).Text(u"g6", y);
             Parenthesis(r, 8, 4.0f / 3, y);
             Stacked(r, u"0.041", u"0.007", y - 0.2f);
             Parenthesis(r, 9, 4.0f / 3, y);
         },
         2.2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each row keeps one row's settings out of the next.
        FitFixture f;
        c.setup(f);
        PMITessFitDesignationFrame frame(f.fit, f.display);
        varnel_api::Array<int> breaks;
        varnel_api::Array<float> points;
        frame.BuildStrokes(breaks, points);
        ReferenceDrawing r;
        c.expect(r);
        ExpectSameStrokes(breaks, points, r.breaks, r.points);
        // The pen is a float that has gathered rounding from many steps, so the double edge is
        // narrowed and compared with a tolerance of a few units in the last place.
        EXPECT_FLOAT_EQ(static_cast<float>(Access::Right(frame)), r.pen);
        EXPECT_DOUBLE_EQ(Access::Top(frame), c.top);
        EXPECT_DOUBLE_EQ(Access::Bottom(frame), 0.0);
    }
}

TEST(FitDesignationFrame, StackedTheHoleFitStandsOverTheShaftFitAndTwoLineTolerancesMakeItTaller)
{
    for (bool twoLines : {false, true})
    {
        SCOPED_TRACE(twoLines);
        FitFixture f;
        f.display->SetLimitFitSingleLine(false);
        if (twoLines)
            f.ShowTolerance(eAnn3DDimensionToleranceBilateral);
        // This has to follow ShowTolerance, which sets the value precision to 3. The tolerance
        // precision remains 3, so 25 stands beside +0.021.
        f.display->SetPrecision(0);
        PMITessFitDesignationFrame frame(f.fit, f.display);
        varnel_api::Array<int> breaks;
        varnel_api::Array<float> points;
        frame.BuildStrokes(breaks, points);

        ReferenceDrawing r;
        r.Text(u"25", 0.3f);
        const float x0 = r.pen;
        r.Text(u"H7", 1.05f);
        if (twoLines)
            Stacked(r, u"+0.021", u" 0.000", 0.75f);
        const float x1 = r.pen;
        // The pen returns to the end of the value so that the shaft fit starts directly below the
        // hole fit.
        r.pen = x0;
        const float lower = twoLines ? 1.05f - 2.2f : 1.05f - 1.7f;
        r.Text(u"g6", lower);
        if (twoLines)
            Stacked(r, u"-0.007", u"-0.020", lower - 0.3f);
        // The dividing line reaches to the end of the wider fit, whichever of the two that is.
        r.pen = std::max(r.pen, x1);
        r.Line({x0, 0.8f, r.pen, 0.8f}).Step(0.1f);
        ExpectSameStrokes(breaks, points, r.breaks, r.points);
        EXPECT_DOUBLE_EQ(Access::Top(frame), twoLines ? 3.0 : 2.5);
        EXPECT_DOUBLE_EQ(Access::Bottom(frame), twoLines ? -1.7 : -1.0);
    }
}

// The stored 0.025 m is converted before rounding to four decimals: divided by 0.0254 it is
// 0.98425..., shown as 0.9843 inches. An unset unit leaves the value in metres.
TEST(FitDesignationFrame, TheNominalValueIsGivenInTheDisplaysUnits)
{
    const struct
    {
        ePreferredPartUnitsType units;
        const char* text;
    } cases[] = {
        {ePreferredPartUnitsTypeMillimetres, "25.0000"}, {ePreferredPartUnitsTypeInches, "0.9843"},
        {ePreferredPartUnitsTypeFeet, "0.0820"},         {ePreferredPartUnitsTypeMetres, "0.0250"},
        {ePreferredPartUnitsTypeUnset, "0.0250"},
    };
    for (const auto& c : cases)
    {
        FitFixture f;
        f.display->SetPrecision(4);
        f.display->SetValueLeadingZero(true);
        f.display->SetValueTrailingZero(true);
        if (c.units.IsUnset())
            f.display->UnsetUnits();
        else
            f.display->SetUnits(c.units);
        PMITessFitDesignationFrame frame(f.fit, f.display);
        String text;
        frame.FormatNominalValue(0.025, 1, text, 0);
        EXPECT_EQ(text.ToUTF8(), c.text);
    }
}

} // namespace
} // namespace rynadapter::test
