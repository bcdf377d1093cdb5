/*
 * Checks how datum feature symbols and datum targets are stroked and how their leaders are fitted
 * to the outline. A fixture holds a document with one annotation and its display; a frame made
 * from the two either returns its strokes through BuildStrokes or, through Tessellate, puts them
 * into the display as curves and adjusts the leader ends. Labels, sizes and leaders are therefore
 * set before those calls. Expected text strokes come from a ReferenceDrawing, so text widths are
 * measured and not written down here.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/LeaderChecks.h"
#include "pmi_tess/PMITessDfsFrame.h"
#include "pmi_tess/PMITessDtFrame.h"
#include "pmi_tess/ReferenceDrawing.h"

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::String;

template <typename Annotation, typename Display> struct DatumFixture
{
    DatumFixture()
    {
        annotation = new Annotation();
        doc.AddAnnotation3D(annotation);
        display = new Display();
        doc.AddAnn3DDisplay(display);
        // With a text height of 1, the expected sizes below can be read as multiples of the text
        // height.
        display->SetTextHeight(1.0);
    }
    // Joins the curves of the Text_Stroking geometries into one list of x,y values in their stored
    // order, which lets a test pick the box from the end.
    std::vector<double> TextStroking() const
    {
        std::vector<double> all;
        for (ConstructionGeometry* g : display->GetGeometries())
            if (g->GetName() == String("Text_Stroking"))
                for (Curve* c : g->GetCurves())
                    for (double v : PolyLine::Cast(c)->GetPoints())
                        all.push_back(v);
        return all;
    }

    Document doc;
    Annotation* annotation;
    Display* display;
};
using DfsFixture = DatumFixture<DatumFeatureSymbol, DatumFeatureSymbolDisplay>;
using DtFixture = DatumFixture<DatumTarget, DatumTargetDisplay>;

float Advance(const char16_t* text)
{
    ReferenceDrawing r;
    r.Text(text, 0);
    return r.pen;
}

TEST(DatumFeatureSymbol, TheLabelStandsCentredInItsBoxAndWithoutLabelNothingIsDrawn)
{
    {
        DfsFixture f;
        f.annotation->SetLabel(String("A"));
        PMITessDfsFrame frame(f.annotation, f.display);
        varnel_api::Array<int> breaks;
        varnel_api::Array<float> points;
        frame.BuildStrokes(breaks, points);
        // The box reaches half the label's width plus 0.5 to either side, and starting the pen at
        // -L / 2 centres the text in it.
        const float L = Advance(u"A"), hx = L / 2 + 0.5f;
        ReferenceDrawing r;
        r.pen = -L / 2;
        r.Text(u"A", -0.5f).Line({-hx, -1, hx, -1, hx, 1, -hx, 1, -hx, -1});
        ExpectSameStrokes(breaks, points, r.breaks, r.points);
    }
    {
        DfsFixture f;
        Ann3DLeader* leader = AddLeader(*f.display, {5, 1, 0, 0, 0, 0});
        PMITessDfsFrame frame(f.annotation, f.display);
        frame.Tessellate();
        EXPECT_TRUE(f.TextStroking().empty());
        ExpectValues(CurveValues(leader), {5, 1, 0, 0, 0, 0});
    }
}

TEST(DatumFeatureSymbol, TheLeaderEndMovesToTheSideOfTheBoxItArrivesFrom)
{
    // For slope -1 the end lies at distance hx from the centre at 45 degrees, so both coordinates
    // have the size hx / sqrt(2).
    const double hx = Advance(u"A") / 2 + 0.5, h = 2.0, diagonal = hx / std::sqrt(2.0);
    const struct
    {
        // The point before the leader's end; the end itself starts at the origin, the centre of
        // the box.
        double bx, by;
        double x, y;
    } cases[] = {
        {5, 1, hx, 0},                // from the right, flat
        {-5, 1, -hx, 0},              // from the left
        {5, 5, hx, 0},                // slope 1 counts as flat
        {5, 5.0000025, hx, 0},        // within 1e-6 of slope 1
        {1, 1.1, 0, h / 2},           // steeper than 1: from above
        {0, 5, 0, h / 2},             // straight above: half the box of two text heights
        {5e-7, -5, 0, -h / 2},        // below, within 1e-6 of vertical
        {-5, 5, -diagonal, diagonal}, // slope -1: half the box towards the point before
        {5, -5, diagonal, -diagonal},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bx) + " " + std::to_string(c.by));
        DfsFixture f;
        f.display->SetTextHeight(h / 2);
        f.annotation->SetLabel(String("A"));
        Ann3DLeader* leader = AddLeader(*f.display, {c.bx, c.by, 0, 0, 0, 0});
        PMITessDfsFrame frame(f.annotation, f.display);
        frame.Tessellate();
        ExpectValues(CurveValues(leader), {c.bx, c.by, 0, c.x, c.y, 0}, 1e-6);
    }
}

TEST(DatumFeatureSymbol, ALeaderEndingBeyondTheLabelWidensTheBoxAndIsLeftAsItIs)
{
    DfsFixture f;
    f.annotation->SetLabel(String("A"));
    // The end at x 3 gives a half width of 3 / 2 + 0.5 = 2, in place of the one the label asks
    // for.
    Ann3DLeader* leader = AddLeader(*f.display, {9, 9, 0, 3, 0.5, 0});
    PMITessDfsFrame frame(f.annotation, f.display);
    frame.Tessellate();
    ExpectValues(CurveValues(leader), {9, 9, 0, 3, 0.5, 0});
    const std::vector<double> strokes = f.TextStroking();
    // Ten values are the five points of the closed box; ASSERT keeps the iterator arithmetic below
    // in range.
    ASSERT_GE(strokes.size(), 10u);
    // The box, drawn last, reaches half the leader's x plus 0.5 on each side.
    ExpectValues(std::vector<double>(strokes.end() - 10, strokes.end()), {-2, -1, 2, -1, 2, 1, -2, 1, -2, -1},
                 1e-6);
}

TEST(DatumTarget, TheSizeStandsOverTheLineAndTheLabelWithItsIndexUnderIt)
{
    DtFixture f;
    // 0.01 is expected as the text 10.0, in millimetres with one decimal.
    f.annotation->SetDiameter(0.01);
    f.annotation->SetLabel(String("A"));
    f.annotation->SetIndex(2);
    f.display->SetUnits(ePreferredPartUnitsTypeMillimetres);
    f.display->SetPrecision(1);
    PMITessDtFrame frame(f.annotation, f.display);
    varnel_api::Array<int> breaks;
    varnel_api::Array<float> points;
    frame.BuildStrokes(breaks, points);

    ReferenceDrawing r;
    r.Glyph(92, 1, 0.3f).Text(u"10.0", 0.3f);
    // The first pass only measures: its strokes are dropped, and its width sets the start of the
    // second pass, whose strokes are scaled by 0.75.
    const float upper = r.pen;
    r.breaks = varnel_api::Array<int>{0};
    r.points = varnel_api::Array<float>();
    r.pen = -upper / 2;
    r.frame.StrokeBuiltinGlyph(92, 1, &r.pen, 0.75f, 0.75f, r.breaks, r.points, 0.3f, 1, 0, 0);
    r.frame.StrokeString(1, &r.pen, 0.75f, 0.75f, String("10.0"), r.breaks, r.points, 0.3f, 1, 0, 0);
    r.pen = -Advance(u"A2") / 2;
    r.Text(u"A2", -1.3f).Line({-1.9f, 0, 1.9f, 0});
    varnel_api::Array<float> circle;
    for (int degrees = 0; degrees <= 360; degrees += 20)
    {
        // With 3.14 for pi the last angle is 6.28, and 1.9 * sin(6.28) is about -0.006, the small
        // gap checked below.
        circle.Append(static_cast<float>(1.9f * std::cos(degrees * 3.14 / 180)));
        circle.Append(static_cast<float>(1.9f * std::sin(degrees * 3.14 / 180)));
    }
    // Steps of 20 degrees from 0 to 360 give 19 points.
    r.breaks.Append(r.breaks[r.breaks.Count() - 1] + 19);
    for (float v : circle)
        r.points.Append(v);
    ExpectSameStrokes(breaks, points, r.breaks, r.points);
    // The circle stops just short of its start.
    EXPECT_LT(circle[circle.Count() - 1], 0.0f);
    EXPECT_GT(circle[circle.Count() - 1], -0.01f);

    // A size text in place of the diameter, at full size.
    DtFixture sized;
    sized.annotation->SetSize(String("10x20"));
    PMITessDtFrame sizedFrame(sized.annotation, sized.display);
    varnel_api::Array<int> sizedBreaks;
    varnel_api::Array<float> sizedPoints;
    sizedFrame.BuildStrokes(sizedBreaks, sizedPoints);
    ReferenceDrawing s;
    s.pen = -Advance(u"10x20") / 2;
    s.Text(u"10x20", 0.3f);
    // Only the leading points are compared, since the text is drawn first; the check on the count
    // keeps the indexing in range.
    ASSERT_GE(sizedPoints.Count(), s.points.Count());
    for (std::size_t i = 0; i < s.points.Count(); ++i)
        EXPECT_FLOAT_EQ(sizedPoints[i], s.points[i]) << i;
}

TEST(DatumTarget, TheLeaderEndMovesAlongTheLeaderOntoTheCircle)
{
    // The end moves to a distance of 1.9 from where it was, towards the point before. From (5, 5)
    // to (8, 9) the direction is (0.6, 0.8), which gives (6.14, 6.52); a leader of no length has
    // no direction and stays.
    const struct
    {
        std::vector<double> leader;
        std::vector<double> fitted;
    } cases[] = {
        {{10, 0, 0, 0, 0, 0}, {10, 0, 0, 1.9, 0, 0}},
        {{8, 9, 0, 5, 5, 0}, {8, 9, 0, 5 + 1.9 * 0.6, 5 + 1.9 * 0.8, 0}},
        {{5, 5, 0, 5, 5, 0}, {5, 5, 0, 5, 5, 0}},
    };
    for (const auto& c : cases)
    {
        DtFixture f;
        f.annotation->SetLabel(String("A"));
        Ann3DLeader* leader = AddLeader(*f.display, c.leader);
        PMITessDtFrame frame(f.annotation, f.display);
        frame.Tessellate();
        ExpectValues(CurveValues(leader), c.fitted, 1e-6);
    }
}

} // namespace
} // namespace rynadapter::test
