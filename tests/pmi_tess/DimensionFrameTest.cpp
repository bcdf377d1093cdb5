/*
 * Checks the whole layout of a dimension: what stands around its value, the frames drawn about it,
 * the dual value, and how leaders are cut to fit the text. Most tests set up a fixture, build the
 * strokes through the frame and compare them with a Drawing made from hand-computed pens and
 * baselines. At text height 1 the value's baseline is 0.3, its box top 1.3 and the line spacing
 * 1.5, and the expected numbers follow from these. Leader tests go on from building to placing and
 * then fitting, since fitting works on the placed boxes. Two switches of the frame class are
 * static, so the tests that change them set them to 0 at the end.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "pmi_tess/DimensionFixture.h"
#include "pmi_tess/LeaderChecks.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::String;
using Access = PMITessDimFrameTestAccess;
using namespace varnel60;

// A length of 25 mm shown as "25.00" (millimetres, two decimals) unless a case changes it.
void Millimetres(DimensionFixture& f, double metres = 0.025)
{
    f.Digits(2);
    f.display->SetUnits(ePreferredPartUnitsTypeMillimetres);
    f.dim->SetValue(metres);
}

// Builds in the constructor, so the fixture must be complete and the frame made before this. The
// result is 1 for a bare dimension and 0 once an inspection frame, an outline or a text box is
// asked for. Unlike in a Drawing, breaks starts empty and the frame fills it.
struct Built
{
    explicit Built(PMITessDimFrame& frame) { result = frame.BuildStrokes(breaks, points); }
    Array<int> breaks;
    Array<float> points;
    int result = -1;
};

// The points of stroke i.
std::vector<float> Stroke(const Built& b, std::size_t i)
{
    std::vector<float> out;
    for (int k = b.breaks[i]; k < b.breaks[i + 1]; ++k)
    {
        out.push_back(b.points[2 * k]);
        out.push_back(b.points[2 * k + 1]);
    }
    return out;
}

TEST(DimensionFrame, PrefixesAndTheDiameterSignStandBeforeTheValue)
{
    const struct
    {
        const char* name;
        eAnn3DDimensionStyle style;
        const char* beforeSymbol; // the last item of a "before" text, without content
        const char* prefix;
        bool sign;
        float gap;
    } cases[] = {
        {"diametral", eAnn3DDimensionStyleDiametral, nullptr, "", true, 0.0f},
        {"spherical diametral", eAnn3DDimensionStyleSphericalDiametral, nullptr, "S", true, 0.0f},
        {"radial", eAnn3DDimensionStyleRadial, nullptr, "R", false, 0.4f},
        {"controlled radial", eAnn3DDimensionStyleControlledRadial, nullptr, "CR", false, 0.4f},
        {"spherical radial", eAnn3DDimensionStyleSphericalRadial, nullptr, "SR", false, 0.4f},
        {"phi symbol", eAnn3DDimensionStyleRadial, "phi", "", true, 0.0f},
        {"radial symbol", eAnn3DDimensionStyleSphericalDiametral, "radial", "R", false, 0.4f},
        {"none", eAnn3DDimensionStyleNone, nullptr, "", false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DimensionFixture f;
        Millimetres(f);
        f.display->SetStyle(c.style);
        if (c.beforeSymbol)
            f.AddText(f.DimensionText("before"), nullptr)->SetSymbol(String(c.beforeSymbol));
        auto frame = f.Frame();
        Built b(*frame);
        EXPECT_EQ(b.result, 1);
        Drawing d(*frame);
        if (c.prefix[0])
            d.Text(c.prefix, 0.0f, 0.3f);
        // A letter prefix is kept 0.4 away from the value, while the diameter sign is followed by
        // the value at once. For "CR" the value starts 0.4 after the R ends; for "S" the sign
        // starts right where the S ends.
        d.at += c.gap;
        if (c.sign)
            d.Glyph(92, d.at, 0.3f);
        d.Text("25.00", d.at, 0.3f);
        ExpectSameStrokes(b.breaks, b.points, d.breaks, d.points);
    }
}

TEST(DimensionFrame, TextsStandAfterBeforeAboveAndBelowTheValue)
{
    DimensionFixture f;
    Millimetres(f);
    f.AddText(f.DimensionText("after"), "TYP");
    f.AddText(f.DimensionText("before"), "2X");
    f.AddText(f.DimensionText("above"), "A");
    f.AddText(f.DimensionText("below"), "B");
    auto frame = f.Frame();
    Built b(*frame);
    Drawing d(*frame);
    d.Text("25.00", 0.0f, 0.3f);
    // The value's end is kept because each further piece moves d.at. The same holds for right
    // below, which must be read before "2X" sends the pen to the left of the origin.
    const float value = d.at;
    d.Text("TYP", value + 0.5f, 0.3f);
    const float right = d.at, before = d.Advance("2X");
    d.Text("2X", -before - 0.5f, 0.3f);
    // Above: 0.3 over the box top (1.3), centred over the box from -before - 0.5 to right; below: one line
    // spacing under its bottom (0.3).
    const float left = -before - 0.5f, middle = (left + right) * 0.5f;
    d.Text("A", middle - d.Advance("A") * 0.5f, 1.6f);
    d.Text("B", middle - d.Advance("B") * 0.5f, 0.3f - 1.5f);
    ExpectSameStrokes(b.breaks, b.points, d.breaks, d.points);
    // The main box has grown to take in the texts around the value. Its top is the upper text's
    // baseline 1.6 plus one line spacing, 3.1, and its bottom the lower text's baseline, -1.2.
    EXPECT_FLOAT_EQ(static_cast<float>(Access::MainLeft(*frame)), left);
    EXPECT_FLOAT_EQ(static_cast<float>(Access::MainRight(*frame)), right);
    EXPECT_FLOAT_EQ(static_cast<float>(Access::MainTop(*frame)), 1.6f + 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(Access::MainBottom(*frame)), 0.3f - 1.5f);
}

TEST(DimensionFrame, UserDataAsksForAnInspectionFrameOrAnOutline)
{
    const struct
    {
        const char* name;
        std::vector<std::array<const char*, 3>> data; // type, title, value
        int inspection;
        eAnn3DOutlineEnum outline;
        // TextFrame entries are taken off the dimension when the frame is constructed, even for
        // NONE, which gives no outline. InspectionDimension entries stay, so the mixed case ends
        // with 1 attribute of 2.
        std::size_t attributesLeft;
    } cases[] = {
        {"inspection false", {{"x", "InspectionDimension", "false"}}, 0, eAnn3DOutlineEnumUnset, 1},
        {"inspection TRUE", {{"x", "InspectionDimension", "TRUE"}}, 1, eAnn3DOutlineEnumUnset, 1},
        {"inspection without value", {{"x", "InspectionDimension", nullptr}}, 1, eAnn3DOutlineEnumUnset, 1},
        {"frame NONE", {{"TextFrame", nullptr, "NONE"}}, 0, eAnn3DOutlineEnumUnset, 0},
        {"frame FIX_TRIANGLE", {{"TextFrame", nullptr, "FIX_TRIANGLE"}}, 0, eAnn3DOutlineEnumTriangle, 0},
        {"frame passed on", {{"TextFrame", nullptr, "oblong"}}, 0, eAnn3DOutlineEnumOblong, 0},
        {"frame then inspection",
         {{"TextFrame", nullptr, "RECTANGLE"}, {"x", "InspectionDimension", nullptr}},
         1,
         eAnn3DOutlineEnumBox,
         1},
        {"two frames, the last wins",
         {{"TextFrame", nullptr, "CIRCLE"}, {"TextFrame", nullptr, "DIAMOND"}},
         0,
         eAnn3DOutlineEnumDiamond,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DimensionFixture f;
        Millimetres(f);
        for (const auto& d : c.data)
            f.UserData(d[0], d[1], d[2]);
        auto frame = f.Frame();
        EXPECT_EQ(Access::Inspection(*frame), c.inspection);
        EXPECT_EQ(f.dim->NumberOfAttributes(), c.attributesLeft);
        // The outline is read from the display, where the frame's constructor has put it. A null
        // pointer means no outline and is matched with the Unset entry of the table.
        const auto* outline = AnnotationOutline::Cast(f.display->ResolveOutlineURI());
        EXPECT_EQ(outline ? outline->GetType() : eAnn3DOutlineEnumUnset, c.outline);
        Built b(*frame);
        // The || binds tighter than the conditional, so this reads (inspection or outline) ? 0 :
        // 1.
        EXPECT_EQ(b.result, c.inspection || outline ? 0 : 1);
        ExpectWellFormed(b.breaks, b.points);
        // With an outline as well, the last stroke is not looked at as an obround, so the mixed
        // case stops at the checks above.
        if (c.inspection && !outline)
        {
            // The obround: 39 points from (left, bottom - 0.002), closed; top at least one line spacing.
            const std::vector<float> frameStroke = Stroke(b, b.breaks.Count() - 2);
            ASSERT_EQ(frameStroke.size(), 78u);
            EXPECT_FLOAT_EQ(frameStroke[0], 0.0f);
            EXPECT_FLOAT_EQ(frameStroke[1], 0.3f - 0.002f);
            EXPECT_FLOAT_EQ(frameStroke[76], 0.0f);
            EXPECT_FLOAT_EQ(frameStroke[77], 0.3f - 0.002f);
            // Point 20 lies on the upper edge. The value's box ends at 1.3, below the line
            // spacing, so the edge is raised to 1.5 and then moved out by 0.002.
            EXPECT_FLOAT_EQ(frameStroke[2 * 20 + 1], 1.5f + 0.002f);
        }
    }
}

TEST(DimensionFrame, ATextBoxFramesTheValueWithAMargin)
{
    DimensionFixture f;
    Millimetres(f);
    f.display->SetTextBox(Array<double>{1.0});
    auto frame = f.Frame();
    Built b(*frame);
    EXPECT_EQ(b.result, 0);
    const float right = Drawing(*frame).Advance("25.00");
    // Top raised to the line spacing, bottom 0.3 under the value's box bottom (0.3).
    const std::size_t n = b.breaks.Count();
    // Four box strokes need five break entries. Without this stop a smaller count would make the
    // unsigned n - 5 wrap round to a huge index.
    ASSERT_GE(n, 5u);
    // Right, left, bottom, top, in the order they are drawn after the value. The sides stand at 0
    // and at the end of the text, so the margin is vertical: the bottom goes from 0.3 down to 0.
    const std::vector<std::vector<float>> box = {{right, 0.0f, right, 1.5f},
                                                 {0.0f, 0.0f, 0.0f, 1.5f},
                                                 {0.0f, 0.0f, right, 0.0f},
                                                 {0.0f, 1.5f, right, 1.5f}};
    for (std::size_t i = 0; i < box.size(); ++i)
    {
        const std::vector<float> stroke = Stroke(b, n - 5 + i);
        ASSERT_EQ(stroke.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(stroke[k], box[i][k], 1e-6) << "stroke " << i << " value " << k;
    }
    // A text box of 0 is off.
    DimensionFixture g;
    Millimetres(g);
    g.display->SetTextBox(Array<double>{0.0});
    auto off = g.Frame();
    EXPECT_EQ(Built(*off).result, 1);
}

// 0.0254 m reads "25.40" in millimetres and "1.00" in inches. The dual value has its own precision
// setter, which Digits does not touch. Placed after, it follows glyph 15 with 0.4 on both sides;
// placed below, it is centred one line spacing down, at 0.3 - 1.5 = -1.2. The bracket type goes
// below even though its placement says after.
TEST(DimensionFrame, ADualValueStandsAfterASlashOrCentredBelow)
{
    const struct
    {
        const char* name;
        eAnn3DDimensionDual type;
        eAnn3DDimensionDualPlacement placement;
        bool after;
        bool separator;
    } cases[] = {
        {"positional after", eAnn3DDimensionDualPositional, eAnn3DDimensionDualPlacementAfter, true, false},
        {"bracket: always below", eAnn3DDimensionDualBracket, eAnn3DDimensionDualPlacementAfter, false,
         false},
        {"line separated below", eAnn3DDimensionDualLineSeparated, eAnn3DDimensionDualPlacementBelow, false,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DimensionFixture f;
        Millimetres(f, 0.0254);
        f.display->SetDualUnits(String("inches"));
        f.display->SetDualPrecision(2);
        f.display->SetDualType(c.type);
        f.display->SetDualPlacement(c.placement);
        auto frame = f.Frame();
        Built b(*frame);
        Drawing d(*frame);
        d.Text("25.40", 0.0f, 0.3f);
        const float main = d.at, dual = d.Advance("1.00");
        if (c.after)
        {
            d.Glyph(15, main + 0.4f, 0.3f);
            d.Text("1.00", d.at + 0.4f, 0.3f);
        }
        else
            d.Text("1.00", (main - dual) * 0.5f, -1.2f);
        if (c.separator)
        {
            // 0.2 under the dual box's top (-1.2 + 1), over both boxes.
            d.breaks.Append(d.breaks[d.breaks.Count() - 1] + 2);
            for (float v : {0.0f, -0.4f, main, -0.4f})
                d.points.Append(v);
        }
        ExpectSameStrokes(b.breaks, b.points, d.breaks, d.points);
    }
}

TEST(DimensionFrame, ADualValuesOwnTextsStandAroundIt)
{
    // After the slash: a "before" text of the dual value makes room for itself and stands 0.5 before the
    // value; an "after" text 0.5 after it.
    DimensionFixture f;
    Millimetres(f, 0.0254);
    f.display->SetDualUnits(String("inches"));
    f.display->SetDualPrecision(2);
    f.display->SetDualType(eAnn3DDimensionDualPositional);
    f.display->SetDualPlacement(eAnn3DDimensionDualPlacementAfter);
    f.AddText(f.DimensionText("before", true), "ca");
    f.AddText(f.DimensionText("after", true), "REF");
    auto frame = f.Frame();
    Built b(*frame);
    Drawing d(*frame);
    d.Text("25.40", 0.0f, 0.3f);
    d.Glyph(15, d.at + 0.4f, 0.3f);
    // This is where the space after the slash ends. "ca" starts here, and the value is pushed
    // right by the width of "ca" plus 0.5.
    const float slash = d.at + 0.4f, before = d.Advance("ca");
    d.Text("1.00", before + 0.5f + slash, 0.3f);
    // The expected strokes have REF ahead of "ca", although the texts were added the other way
    // round.
    d.Text("REF", d.at + 0.5f, 0.3f);
    d.Text("ca", slash, 0.3f);
    ExpectSameStrokes(b.breaks, b.points, d.breaks, d.points);
}

TEST(DimensionFrame, AsmeLimitsLowerTheValueAndRaiseThePrefix)
{
    DimensionFixture f;
    Millimetres(f);
    f.dim->SetStandard(eAnn3DDimensionStandardTypeASME);
    // The deltas are in metres like the value: 0.0001 is 0.1 mm, so 25.00 gives the limits 25.10
    // and 24.90.
    f.dim->SetUpperDelta(0.0001);
    f.dim->SetLowerDelta(-0.0001);
    f.display->SetToleranceDisplay(String("+limit2"));
    f.display->SetStyle(eAnn3DDimensionStyleRadial);
    auto frame = f.Frame();
    Built b(*frame);
    // shift (1.5 + 0.3) x 2/3 = 1.2: the value's line at 0.3 - 1.2, the prefix 0.35 higher.
    Drawing d(*frame);
    const float yo = 0.3f - 1.2f;
    d.Text("R", 0.0f, yo + 0.35f);
    // The limits replace the value and stack on a base 0.2 below the lowered line: -0.9 - 0.2 =
    // -1.1. The prefix stands at -0.9 + 0.35 = -0.55, with the usual 0.4 after it.
    d.Stacked("25.10", "24.90", d.at + 0.4f, yo - 0.2f);
    ExpectSameStrokes(b.breaks, b.points, d.breaks, d.points);
}

TEST(DimensionFrame, ACurveLengthsArcSpansAtMostFourCells)
{
    for (double metres : {0.001, 12345.678})
    {
        SCOPED_TRACE(metres);
        DimensionFixture f;
        Millimetres(f, metres);
        f.dim->SetType(eAnn3DDimensionCurveLength);
        auto frame = f.Frame();
        Built b(*frame);
        String text;
        frame->FormatLength(metres, 1, text, 0, 0, 0, nullptr);
        const float right = Drawing(*frame).Advance(text.ToUTF8().c_str());
        // The arc runs over 40 degrees, 20 to each side of the vertical, in five points; 0.3420202
        // and 0.9396926 are the sine and cosine of 20 degrees. The radius of 1.5 widths makes the
        // chord 3 x 0.342 = 1.026 widths, just over the text. Capped at 4 the radius is 6, however
        // long the number gets.
        const float q = std::min(right, 4.0f) * 1.5f, cx = right * 0.5f;
        // The centre is set so that the arc's ends lie at 1.5, which is 0.2 over the value's box.
        // At the cap cy = 1.5 - 5.638 = -4.138, the crown is at 1.862 and the box top 0.3 above
        // that, at 2.162.
        const float cy = 1.0f + 0.3f + 0.2f - q * 0.9396926f;
        const std::vector<float> arc = Stroke(b, b.breaks.Count() - 2);
        ASSERT_EQ(arc.size(), 10u);
        EXPECT_NEAR(arc[0], q * 0.3420202f + cx, 1e-5);
        EXPECT_NEAR(arc[8], -q * 0.3420202f + cx, 1e-5);
        EXPECT_NEAR(arc[4], cx, 1e-5);
        EXPECT_NEAR(arc[5], q + cy, 1e-5);
        EXPECT_NEAR(Access::MainTop(*frame), cy + q + 0.3, 1e-5);
    }
}

// A dimension line along y = 0.8 through the value's box, with an arrow at both ends.
void DimensionLine(DimensionFixture& f, eAnn3DArrow arrow = eAnn3DArrowFilled)
{
    AddLeader(*f.display, {-10, 0.8, 0, 20, 0.8, 0}, 3, arrow);
}

TEST(DimensionFrame, ALeaderThroughTheTextIsSplitUnlessAnAngleIsLeftAlone)
{
    const struct
    {
        const char* name;
        eAnn3DDimension type;
        int clip;
        bool split;
    } cases[] = {
        {"linear", eAnn3DDimensionLinear, 0, true},
        {"angular, clip off", eAnn3DDimensionAngular, 0, false},
        {"angular, clip on", eAnn3DDimensionAngular, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Static, so it holds for all frames until set again; it must be right before FitLeaders
        // runs.
        PMITessDimFrame::SetClipAngularDimensions(c.clip);
        DimensionFixture f;
        Millimetres(f);
        f.dim->SetType(c.type);
        DimensionLine(f);
        auto frame = f.Frame();
        Array<int> breaks;
        Array<float> points, z;
        // The order matters: building gives the text boxes, placing moves them to where the text
        // stands, and fitting cuts the leaders against the result.
        frame->BuildStrokes(breaks, points);
        frame->PlaceStrokes(breaks, points, z);
        frame->FitLeaders();
        String text;
        // The box is as wide as the drawn text, and an angle is written differently from a length.
        // The test therefore formats the value the same way the dimension does before measuring
        // it.
        if (c.type == eAnn3DDimensionAngular)
            frame->FormatAngle(0.025, 1, text, 0, 0, 0, nullptr);
        else
            frame->FormatLength(0.025, 1, text, 0, 0, 0, nullptr);
        const double right = Drawing(*frame).Advance(text.ToUTF8().c_str());
        if (c.split)
        {
            // Each part ends on the box edge; the copy runs back from the far end with the arrow type.
            ASSERT_EQ(f.display->NumberOfLeaders(), 2u);
            ExpectValues(CurveValues(f.display->GetLeader(0)), {-10, 0.8, 0, 0, 0.8, 0}, 1e-5);
            ExpectValues(CurveValues(f.display->GetLeader(1)), {20, 0.8, 0, right, 0.8, 0}, 1e-5);
            EXPECT_EQ(f.display->GetLeader(1)->GetArrowType(), eAnn3DArrowFilled);
            EXPECT_EQ(Access::LeaderMode(*frame), 1);
        }
        else
        {
            ASSERT_EQ(f.display->NumberOfLeaders(), 1u);
            ExpectValues(CurveValues(f.display->GetLeader(0)), {-10, 0.8, 0, 20, 0.8, 0});
            EXPECT_EQ(Access::LeaderMode(*frame), 2);
        }
    }
    // Two arrowed leaders count two: terminators at their first points only, also when left alone.
    DimensionFixture f;
    Millimetres(f);
    f.dim->SetType(eAnn3DDimensionAngular);
    DimensionLine(f);
    AddLeader(*f.display, {30, 0, 0, 25, 0, 0}, 3, eAnn3DArrowOpen);
    auto frame = f.Frame();
    frame->FitLeaders();
    EXPECT_EQ(Access::LeaderMode(*frame), 1);
    PMITessDimFrame::SetClipAngularDimensions(0);
}

TEST(DimensionFrame, TheOriginSymbolStandsByTheLeadersOrTheirTerminators)
{
    const struct
    {
        const char* name;
        int byTerminator;
        int terminators; // leaders with a terminator at (0,0,0), (10,0,0), then a third without
        eAnn3DDimensionOrigin origin;
        double px, py;
        bool drawn;
    } cases[] = {
#define YO static_cast<double>(0.3f)
        // Polyline method, one arrowed leader from (0,0,0) to (10,0,0): d = last - first for origin First.
        {"polyline, first", 0, 0, eAnn3DDimensionOriginFirst, 10.0, YO - 0.5, true},
        {"polyline, second", 0, 0, eAnn3DDimensionOriginSecond, -10.0, YO - 0.5, true},
        {"unset origin", 0, 0, eAnn3DDimensionOrigin(), 0, 0, false},
        // The switch on but fewer than three leaders: the polyline method.
        {"switch on, two leaders", 1, 1, eAnn3DDimensionOriginFirst, 10.0, YO - 0.5, true},
        // Terminator method: P1 (0,0,0), P2 (10,0,0), m = -|P2| = -10: py = 0.3 - 0.5 - (-10 + 1) x 1.
        {"terminators, first", 1, 3, eAnn3DDimensionOriginFirst, 10.0, YO - 0.5 + 9.0, true},
#undef YO
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PMITessDimFrame::SetOriginPositionedByTerminator(c.byTerminator);
        DimensionFixture f;
        Millimetres(f);
        f.dim->SetDirection(varnel_api::Vector(1, 0, 0));
        if (!c.origin.IsUnset())
            f.dim->SetOrigin(c.origin);
        Ann3DLeader* arrowed = AddLeader(*f.display, {0, 0, 0, 5, 3, 0, 10, 0, 0}, 3, eAnn3DArrowFilled);
        // A count of 1 gives the one leader a terminator. A count of 3 also adds two more leaders,
        // which reaches the three that the terminator method needs.
        if (c.terminators >= 1)
            arrowed->SetTerminator(varnel_api::Vector(0, 0, 0));
        if (c.terminators >= 3)
        {
            AddLeader(*f.display, {1, 1, 0, 2, 2, 0})->SetTerminator(varnel_api::Vector(10, 0, 0));
            AddLeader(*f.display, {3, 3, 0, 4, 4, 0});
        }
        auto frame = f.Frame();
        Built b(*frame);
        Drawing d(*frame);
        d.Text("25.00", 0.0f, 0.3f);
        // The middle point (5, 3, 0) of the leader has no effect, as the offset is taken from the
        // last and first points: (10, 0, 0) along the direction (1, 0, 0) gives 10, and -10 for
        // the second origin.
        if (c.drawn)
            d.Glyph(16, static_cast<float>(c.px), static_cast<float>(c.py));
        ExpectSameStrokes(b.breaks, b.points, d.breaks, d.points);
    }
    PMITessDimFrame::SetOriginPositionedByTerminator(0);
}

TEST(DimensionFrame, ADualBoxMovesWithThePlacedText)
{
    // The text placed at (100, 50): the leader is fitted to the placed boxes, the dual one included.
    DimensionFixture f;
    Millimetres(f, 0.0254);
    f.display->SetDualUnits(String("inches"));
    f.display->SetDualPrecision(2);
    // The leader comes up from y = 30 at x = 100.5, inside the text's width, and reaches into the
    // main value. It meets the dual value first, so it must stop at 50 - 1.5 = 48.5; a higher end
    // would mean the dual box had not moved along.
    f.display->SetTextOrigin(varnel_api::Vector(100, 50, 0));
    AddLeader(*f.display, {100.5, 30, 0, 100.5, 50.8, 0}, 3, eAnn3DArrowFilled);
    auto frame = f.Frame();
    Array<int> breaks;
    Array<float> points, z;
    frame->BuildStrokes(breaks, points);
    frame->PlaceStrokes(breaks, points, z);
    frame->FitLeaders();
    // The dual value's bottom lies 1.2 under the main line, and the margin 0.3 under that.
    ExpectValues(CurveValues(f.display->GetLeader(0)), {100.5, 30, 0, 100.5, 50 - 1.2 - 0.3, 0}, 1e-5);
}

TEST(DimensionFrame, ATextOfNoHeightWritesOnlyFinitePoints)
{
    DimensionFixture f;
    Millimetres(f);
    // With a height of 0 a division by the height would give infinity or NaN. The curve length,
    // the origin and the arrowed leader are set so that the arc, symbol and fitting paths run as
    // well.
    f.display->SetTextHeight(0.0);
    f.dim->SetType(eAnn3DDimensionCurveLength);
    f.dim->SetDirection(varnel_api::Vector(1, 0, 0));
    f.dim->SetOrigin(eAnn3DDimensionOriginFirst);
    AddLeader(*f.display, {0, 0, 0, 10, 0, 0}, 3, eAnn3DArrowFilled);
    // The frame is a temporary and is gone after this statement; the strokes are read back from
    // the display, where Tessellate has put them.
    f.Frame()->Tessellate();
    for (ConstructionGeometry* g : f.display->GetGeometries())
        for (Curve* c : g->GetCurves())
            for (double v : PolyLine::Cast(c)->GetPoints())
                EXPECT_TRUE(std::isfinite(v));
}

TEST(DimensionFrame, WithoutADimensionDisplayTheValueIsStillDrawn)
{
    // A display of another class, and none at all for an inspection dimension: defaults, no frame read.
    DimensionFixture f;
    f.dim->SetValue(0.5);
    f.UserData("x", "InspectionDimension", nullptr);
    auto* plain = new Ann3DDisplay();
    f.doc.AddAnn3DDisplay(plain);
    plain->SetTextHeight(1.0);
    // Built directly, as Frame() would pass the fixture's own DimensionDisplay. With no settings
    // to read, 0.5 is drawn unscaled and without its leading zero.
    PMITessDimFrame other(f.dim, plain);
    Built b(other);
    Drawing d(other);
    d.Text(".5", 0.0f, 0.3f);
    EXPECT_EQ(b.breaks.Count(), d.breaks.Count() + 1); // and the inspection frame
    PMITessDimFrame none(f.dim, nullptr);
    EXPECT_EQ(Built(none).result, 0);
    EXPECT_EQ(none.Tessellate(), 1);
}

TEST(DimensionFrame, AValueTextWithoutItemsDrawsNoValue)
{
    DimensionFixture f;
    f.dim->SetManual(true);
    f.dim->AddValueText();
    f.AddText(f.DimensionText("after"), "X");
    auto frame = f.Frame();
    Built b(*frame);
    Drawing d(*frame);
    // The value adds no width, so its pen stays at 0 and the text after it starts at the usual gap
    // of 0.5.
    d.Text("X", 0.5f, 0.3f);
    ExpectSameStrokes(b.breaks, b.points, d.breaks, d.points);
}

} // namespace
} // namespace rynadapter::test
