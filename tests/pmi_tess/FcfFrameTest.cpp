/*
 * Checks the strokes, box measures and leader curves that a frame makes from a feature control
 * frame, mostly against a ReferenceDrawing whose pen repeats the same steps. Each test first puts
 * texts, outline and leaders on the annotation and its display, then constructs the frame, then
 * runs it. BuildStrokes alone gives strokes in the frame's own coordinates, PlaceStrokes moves
 * them, and Tessellate is run where fitted leaders are checked. The use of the origin anchor is a
 * static setting shared by frames, so tests that turn it on also turn it off. The last test sends
 * extreme values of four annotation types through CreatePMITessFrame.
 */
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "pmi_tess/LeaderChecks.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/ReferenceDrawing.h"

namespace rynadapter
{
// Hands out the frame's measures by value, so a number read here stays as it was when later steps
// change the frame. The tests read the box only after BuildStrokes or Tessellate.
struct PMITessFcfFrameTestAccess
{
    static float Right(const PMITessFcfFrame& f) { return f.m_box.right; }
    static float Top(const PMITessFcfFrame& f) { return f.m_box.top; }
    static float Bottom(const PMITessFcfFrame& f) { return f.m_box.bottom; }
    static float TopRowEnd(const PMITessFcfFrame& f) { return f.m_box.topRowEnd; }
    static float BottomRowEnd(const PMITessFcfFrame& f) { return f.m_box.bottomRowEnd; }
    static float BeforeLeft(const PMITessFcfFrame& f) { return f.m_box.beforeLeft; }
    static float AfterRight(const PMITessFcfFrame& f) { return f.m_box.afterRight; }
    static float AboveTop(const PMITessFcfFrame& f) { return f.m_box.aboveTop; }
    static float BelowBottom(const PMITessFcfFrame& f) { return f.m_box.belowBottom; }
    static double FrameHeight(const PMITessFcfFrame& f) { return f.m_frameHeight; }
    // Unlike the box measures, this can be asked as soon as the frame is constructed.
    static bool UsesGeometry(const PMITessFcfFrame& f) { return f.GeometryInUse(); }
};
} // namespace rynadapter

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::String;
using Access = PMITessFcfFrameTestAccess;

// A feature control frame "position 0.1" (one compartment per value given) with its display, text height 1.
struct FcfFixture
{
    // The compartments are added in the order of the values, which is also the drawing order: with
    // {"0.1", "0.2"} the first value ends up in the upper row.
    explicit FcfFixture(std::initializer_list<const char*> values = {"0.1"})
    {
        fcf = new FeatureControlFrame();
        doc.AddAnnotation3D(fcf);
        fcf->SetCharacteristic(eAnn3DFCFPosition);
        for (const char* v : values)
            fcf->AddToleranceCompartment()->SetValue(String(v));
        display = new FeatureControlFrameDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
    }
    // An outline geometry of the display with one 2D rectangle per row (x0, x1, y0, y1), named as given.
    ConstructionGeometry* Outline(std::initializer_list<std::array<double, 4>> rows,
                                  const char* name = "Frame_Geometry",
                                  std::initializer_list<const char*> curveNames = {})
    {
        // The geometry is returned so that a test can still set its purpose or read its curves
        // back. It has to be added before the frame is constructed, because the choice to use it
        // is already visible then.
        ConstructionGeometry* g = display->AddGeometry();
        g->SetName(String(name));
        // The names are dealt out in row order. When there are fewer names than rows, the
        // remaining curves stay unnamed.
        auto curveName = curveNames.begin();
        for (const auto& r : rows)
        {
            auto* line = new PolyLine();
            line->SetDimension(2);
            // Goes round the rectangle and repeats the first corner to close it: {0, 3, -2, 0}
            // becomes (0, -2), (3, -2), (3, 0), (0, 0), (0, -2).
            line->SetPoints(
                varnel_api::Array<double>{r[0], r[2], r[1], r[2], r[1], r[3], r[0], r[3], r[0], r[2]});
            if (curveName != curveNames.end())
                line->SetName(String(*curveName++));
            g->AddCurve(line);
        }
        return g;
    }
    // A geometry named "Text_Stroking" does not count, so only an outline left on the display
    // makes this true.
    bool HasFrameGeometry() const
    {
        for (ConstructionGeometry* g : display->GetGeometries())
            if (g->GetName() != String("Text_Stroking"))
                return true;
        return false;
    }

    // The plain pointers below refer to objects added to this document, and the fixture deletes
    // none of them itself. A frame is given the same pointers, so the fixture is declared before
    // the frame and outlives it.
    Document doc;
    FeatureControlFrame* fcf;
    FeatureControlFrameDisplay* display;
};

// The strokes as two flat arrays: points holds x and y in turn, so one point takes two entries.
struct Drawing
{
    varnel_api::Array<int> breaks;
    varnel_api::Array<float> points;
};

// Runs BuildStrokes only. The strokes are not yet moved to the text origin, and FitLeaders is not
// called, but the box measures of the frame can be read afterwards.
Drawing Build(PMITessFcfFrame& frame)
{
    Drawing d;
    frame.BuildStrokes(d.breaks, d.points);
    return d;
}

// The characteristic, the separator and "0.1" of a single row from `bottom`, pen from `start`.
void SingleRowContent(ReferenceDrawing& r, float start = 0.3f, float bottom = -1.0f, float height = 2.0f)
{
    // The pen is set first because the calls in the chain draw from it and move it on. With the
    // default bottom of -1 the symbol sits at y -0.6 and the text at -0.5.
    r.pen = start;
    r.Glyph(74, 9, bottom + 0.4f, 1.2f).Separator(height, bottom).Text(u"0.1", bottom + 0.5f);
}

// The closing of a single row: right and left edges, bottom and top.
void CloseRow(ReferenceDrawing& r, float bottom = -1.0f, float height = 2.0f)
{
    // This has to come first: the bottom and top lines run to the pen as this call leaves it. The
    // order of the strokes matters as well, since they are compared in sequence and one test takes
    // the top line to be the last four floats.
    r.Separator(height, bottom, 2);
    r.Line({0, bottom, 0, bottom + height});
    r.Line({0, bottom, r.pen, bottom});
    r.Line({0, bottom + height, r.pen, bottom + height});
}

TEST(FcfFrame, ASingleRowDrawsItsOwnBoxFromTheLeftEdge)
{
    FcfFixture f;
    PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
    // The anchor is settled by the constructor, before any stroke is built.
    EXPECT_EQ(PMITessFrameTestAccess::OwnAnchor(frame), eAnn3DOriginAnchorEnumMiddleLeft);
    const Drawing d = Build(frame);
    ReferenceDrawing r;
    SingleRowContent(r);
    CloseRow(r);
    ExpectSameStrokes(d.breaks, d.points, r.breaks, r.points);
    // After CloseRow the reference pen stands on the right edge, so it doubles as the expected
    // width of the box, whose left edge is at x 0.
    EXPECT_FLOAT_EQ(Access::Right(frame), r.pen);
    EXPECT_FLOAT_EQ(Access::Top(frame), 1.0f);
    EXPECT_FLOAT_EQ(Access::Bottom(frame), -1.0f);
}

TEST(FcfFrame, ATextBeforeTheFrameEndsHalfAWidthLeftOfItAndUnsetsTheAnchor)
{
    FcfFixture f;
    Ann3DDimensionText* before = f.fcf->AddFCFText();
    before->SetPosition(eAnn3DDimensionTextPositionBefore);
    before->AddText()->AddItem()->SetContent(String("2X"));
    PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
    EXPECT_TRUE(PMITessFrameTestAccess::OwnAnchor(frame).IsUnset());
    const Drawing d = Build(frame);
    ReferenceDrawing measure;
    measure.Text(u"2X", 0);
    // The pen of a drawing that holds nothing but the text gives the text's width. The gap of 0.5
    // is added to it, and the sign is negative because the box starts at x 0.
    EXPECT_FLOAT_EQ(Access::BeforeLeft(frame), -measure.pen - 0.5f);
    // The text is the last thing drawn, left of x -0.5.
    ReferenceDrawing r;
    SingleRowContent(r);
    CloseRow(r);
    // Without this the loop below would check nothing if the text had not been drawn.
    ASSERT_GT(d.points.Count(), r.points.Count());
    // Starts behind the strokes of the box and steps by two, so only x values are looked at.
    for (std::size_t i = r.points.Count(); i < d.points.Count(); i += 2)
        EXPECT_LE(d.points[i], -0.5f + 1e-5f);
}

TEST(FcfFrame, TextsAboveBelowAndAfterGrowTheBoxAndALeaderWithItsStubRightEndsAtTheTextAfter)
{
    FcfFixture f;
    for (const auto& [position, text] : {std::pair{eAnn3DDimensionTextPositionAbove, "ABOVE"},
                                         std::pair{eAnn3DDimensionTextPositionBelow, "BELOW"},
                                         std::pair{eAnn3DDimensionTextPositionAfter, "AFTER"}})
    {
        Ann3DDimensionText* t = f.fcf->AddFCFText();
        t->SetPosition(position);
        t->AddText()->AddItem()->SetContent(String(text));
    }
    // The leader comes from the right at y 0.5, within the box's height of -1 to 1. Its end at x
    // 20 is the point that should move; its start at x 30 should stay.
    Ann3DLeader* leader = AddLeader(*f.display, {30, 0.5, 0, 20, 0.5, 0});
    leader->SetStubDirection(eAnn3DDimensionStubDirectionRight);
    PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
    frame.Tessellate();
    ReferenceDrawing r;
    SingleRowContent(r);
    CloseRow(r);
    ReferenceDrawing after;
    after.Text(u"AFTER", 0);
    // After: from 0.5 past the box; above: one line spacing over the box top, less half a line; below:
    // one line spacing under the bottom.
    EXPECT_FLOAT_EQ(Access::AfterRight(frame), r.pen + 0.5f + after.pen);
    EXPECT_FLOAT_EQ(Access::AboveTop(frame), 2.0f - 0.5f + 1.5f);
    EXPECT_FLOAT_EQ(Access::BelowBottom(frame), -1.0f - 1.5f);
    // In numbers: 2.0 for the box, 1.0 for the text above and 1.5 for the text below make 4.5. The
    // text after the box adds width only.
    EXPECT_DOUBLE_EQ(Access::FrameHeight(frame), 2.0 + (1.5 - 0.5) + 1.5);
    ExpectValues(CurveValues(leader), {30, 0.5, 0, Access::AfterRight(frame), 0.5, 0}, 1e-5);
}

TEST(FcfFrame, LeadersAreFittedToTheFrameWhereItWasPlaced)
{
    FcfFixture f;
    // With the middle left anchor the box starts at x 100 and spans y 49 to 51. The leader at y
    // 50.5 therefore meets its left edge and is lengthened from x 90 to 100.
    f.display->SetTextOrigin(varnel_api::Vector(100, 50, 0));
    Ann3DLeader* leader = AddLeader(*f.display, {60, 50.5, 0, 90, 50.5, 0});
    PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
    frame.Tessellate();
    ExpectValues(CurveValues(leader), {60, 50.5, 0, 100, 50.5, 0}, 1e-5);
}

TEST(FcfFrame, WithTheOriginAnchorATextBeforeTheFrameIsPlacedFromItsLeftAndTheTopOfTheBox)
{
    FcfFixture f;
    Ann3DDimensionText* before = f.fcf->AddFCFText();
    before->SetPosition(eAnn3DDimensionTextPositionBefore);
    before->AddText()->AddItem()->SetContent(String("2X"));
    f.display->SetOriginAnchor(eAnn3DOriginAnchorEnumTopLeft);
    // A static setting rather than one of this frame. It is turned on before the frame is
    // constructed and must be turned off again, or later tests in the same run would place their
    // frames differently.
    PMITessFrame::SetUseOriginAnchor(1);
    PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
    varnel_api::Array<int> breaks;
    varnel_api::Array<float> points, z;
    frame.BuildStrokes(breaks, points);
    // Read before PlaceStrokes, so it is measured from the unplaced box with its left edge at x 0.
    // The value is negative, which makes -left the shift to the right.
    const float left = Access::BeforeLeft(frame);
    frame.PlaceStrokes(breaks, points, z);
    PMITessFrame::SetUseOriginAnchor(0);
    // The box's top line, the last stroke of the frame before the text, moves from y 1 to 0 and right by
    // the text's width and gap.
    ReferenceDrawing r;
    SingleRowContent(r);
    CloseRow(r);
    // The last line of the reference is the top edge from (0, 1) to (pen, 1). Its two points fill
    // four floats, so it begins four entries before the end, and the frame's own array has it at
    // the same index.
    const std::size_t top = r.points.Count() - 4;
    EXPECT_FLOAT_EQ(points[top], -left);
    EXPECT_FLOAT_EQ(points[top + 1], 0.0f);
    EXPECT_FLOAT_EQ(points[top + 2], r.pen - left);
    EXPECT_FLOAT_EQ(points[top + 3], 0.0f);
}

TEST(FcfFrame, WithTheOriginAnchorInTheMiddleTheBoxIsTwiceAsHighAsTheTextsAbove)
{
    for (bool middle : {true, false})
    {
        // Each pass gets a new document, so the second anchor is tried on a display no earlier
        // frame has worked on.
        FcfFixture f;
        for (const auto& [position, text] : {std::pair{eAnn3DDimensionTextPositionBefore, "2X"},
                                             std::pair{eAnn3DDimensionTextPositionAbove, "ABOVE"}})
        {
            Ann3DDimensionText* t = f.fcf->AddFCFText();
            t->SetPosition(position);
            t->AddText()->AddItem()->SetContent(String(text));
        }
        f.display->SetOriginAnchor(middle ? eAnn3DOriginAnchorEnumMiddleCentre
                                          : eAnn3DOriginAnchorEnumTopLeft);
        PMITessFrame::SetUseOriginAnchor(1);
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        // The strokes are dropped; the call is needed because the frame height is read after it.
        Build(frame);
        PMITessFrame::SetUseOriginAnchor(0);
        // For the top left anchor the height is the box plus the text above, 2.0 + 1.0 = 3.0. In
        // the middle case the top of the texts is counted again below y 0, so that the height is
        // even about the anchor.
        EXPECT_DOUBLE_EQ(Access::FrameHeight(frame),
                         middle ? Access::AboveTop(frame) * 2.0 : 2.0 + (1.5 - 0.5));
    }
}

TEST(FcfFrame, AnOutlineGeometryStandsInWhileTheTextFitsAndGoesWhenOutgrown)
{
    // Here taken means that the frame uses the geometry once constructed, and kept that it is
    // still on the display after Tessellate. The outline ending at x 2.0 is taken and then
    // removed, as the text outgrows it. A "border" is taken only with the outline purpose, and one
    // that is not taken is left alone.
    const struct
    {
        const char* name;
        eGeometryPurposeEnum purpose;
        const char* curve;
        double right;
        bool taken;
        bool kept;
    } cases[] = {
        {"Frame_Geometry", eGeometryPurposeEnumUnset, "main", 20.0, true, true},
        {"Frame_Geometry", eGeometryPurposeEnumUnset, "MAIN", 20.0, true, true},
        {"border", eGeometryPurposeEnumOutline, "main", 20.0, true, true},
        {"Frame_Geometry", eGeometryPurposeEnumUnset, "main", 2.0, true, false},
        {"border", eGeometryPurposeEnumUnset, "main", 20.0, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.curve + " " + std::to_string(c.right));
        FcfFixture f;
        ConstructionGeometry* g = f.Outline({{-0.2, c.right, -0.8, 0.8}}, c.name, {c.curve});
        if (!c.purpose.IsUnset())
            g->SetPurpose(c.purpose);
        Ann3DLeader* leader = AddLeader(*f.display, {-6, 3, 0, -1, 0, 0});
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        // Asked before Tessellate, so a geometry that is too narrow still counts as in use at this
        // point.
        EXPECT_EQ(Access::UsesGeometry(frame), c.taken);
        frame.Tessellate();
        const bool stands = c.taken && c.kept;
        EXPECT_EQ(f.HasFrameGeometry(), c.kept);
        // A geometry in use moves the pen 0.5 past the text, its leader unfitted; otherwise the frame draws
        // its box, at the geometry's rows once it was read.
        const float start = c.taken ? 0.1f : 0.3f, bottom = c.taken ? -0.8f : -1.0f,
                    height = c.taken ? 1.6f : 2.0f;
        // Only the pen of this drawing is used, not its strokes. The outline starts at x -0.2, and
        // the usual 0.3 from there gives the start of 0.1; its rows from y -0.8 to 0.8 give the
        // height of 1.6.
        ReferenceDrawing r;
        SingleRowContent(r, start, bottom, height);
        if (stands)
            r.Step(0.5f);
        else
            CloseRow(r, bottom, height);
        EXPECT_FLOAT_EQ(Access::Right(frame), r.pen);
        // Index 3 is the x of the leader's second point. An exact comparison works because a
        // leader that is not fitted keeps its value of -1 untouched.
        EXPECT_EQ(CurveValues(leader)[3] == -1.0, stands);
    }
}

TEST(FcfFrame, TwoRowsShareOneOutlineSplitAtHalfHeightOrDrawTheirOwn)
{
    // One outline around both rows: the divider runs at y 0 from half a width before the compartments.
    {
        FcfFixture f({"0.1", "0.2"});
        f.Outline({{0, 20, -2, 2}}, "Frame_Geometry", {"main"});
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        const Drawing d = Build(frame);
        EXPECT_TRUE(Access::UsesGeometry(frame));
        ReferenceDrawing r;
        r.pen = 0.3f;
        r.Glyph(74, 9, static_cast<float>(1.0f - 2.0f + 0.4), 1.2f).Separator(4, -2);
        // Both texts start right behind the shared separator, so the pen is kept here and set back
        // before the second one.
        const float p0 = r.pen;
        r.Text(u"0.1", 0.5f);
        r.pen = p0;
        r.Text(u"0.2", -1.5f);
        // The divider ends at x 20, the right edge of the outline, and not at the end of either
        // text.
        r.Line({p0 - 0.5f, 0, 20, 0});
        ExpectSameStrokes(d.breaks, d.points, r.breaks, r.points);
        EXPECT_FLOAT_EQ(Access::Bottom(frame), -2.0f);
        EXPECT_FLOAT_EQ(Access::Top(frame), 2.0f);
    }
    // Without geometry the rows end 0.5 past their texts and a leader is fitted to the longer row.
    {
        FcfFixture f({"0.1", "0.12345"});
        // At y -1 the leader lies within the lower row, from -2 to 0, which has the longer text
        // here.
        Ann3DLeader* leader = AddLeader(*f.display, {30, -1, 0, 20, -1, 0});
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        frame.Tessellate();
        ReferenceDrawing upper, lower;
        upper.pen = lower.pen = 0.3f;
        upper.Glyph(74, 9, -0.6f, 1.2f).Separator(4, -2).Text(u"0.1", 0.5f);
        lower.Glyph(74, 9, -0.6f, 1.2f).Separator(4, -2).Text(u"0.12345", -1.5f);
        EXPECT_FLOAT_EQ(Access::TopRowEnd(frame), upper.pen + 0.5f);
        EXPECT_FLOAT_EQ(Access::BottomRowEnd(frame), lower.pen + 0.5f);
        ExpectValues(CurveValues(leader), {30, -1, 0, lower.pen + 0.5, -1, 0}, 1e-5);
    }
    // Only the first two of three compartments are drawn.
    {
        FcfFixture two({"0.1", "0.2"}), three({"0.1", "0.2", "0.3"});
        PMITessFcfFrame a(two.fcf, two.display, nullptr, -1), b(three.fcf, three.display, nullptr, -1);
        const Drawing da = Build(a), db = Build(b);
        ExpectSameStrokes(db.breaks, db.points, da.breaks, da.points);
    }
}

TEST(FcfFrame, CompositeMembersStackWithoutGeometryAndTakeTheirRowOfASharedOne)
{
    GDE composite;
    for (int i = 0; i < 3; ++i)
        composite.AddGdeInstanceURI(String("#m") + String(std::to_string(i).c_str()));
    // Without geometry: member 0 on top, 2 at the bottom, rows of 2.
    for (int index = 0; index < 3; ++index)
    {
        FcfFixture f;
        PMITessFcfFrame frame(f.fcf, f.display, &composite, index);
        Build(frame);
        // The bottoms are 1, -1 and -3 and the tops 3, 1 and -1, so the three members together
        // fill y -3 to 3, centred on 0.
        EXPECT_FLOAT_EQ(Access::Bottom(frame), 1.0f - 2.0f * index);
        EXPECT_FLOAT_EQ(Access::Top(frame), 3.0f - 2.0f * index);
    }
    // A shared geometry of two rows: members 0 and 1 use theirs (the last one stretched to its text); a
    // member beyond the rows draws a box of its own and leaves the geometry alone.
    const struct
    {
        int index;
        bool own;
        float bottom;
    } cases[] = {{0, false, 0.0f}, {1, false, -2.0f}, {2, true, -3.0f}, {7, true, -13.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        FcfFixture f;
        ConstructionGeometry* g = f.Outline({{0, 20, 0, 2}, {0, 3, -2, 0}});
        PMITessFcfFrame frame(f.fcf, f.display, &composite, c.index);
        const Drawing d = Build(frame);
        EXPECT_TRUE(f.HasFrameGeometry());
        EXPECT_EQ(Access::UsesGeometry(frame), !c.own);
        // Members 0 and 1 take the bottoms of their rows in the geometry, 0 and -2. The others
        // keep the place they have in a stack without geometry, 1 - 2 * index: -3 for index 2 and
        // -13 for index 7, although the composite has only three members.
        EXPECT_FLOAT_EQ(Access::Bottom(frame), c.bottom);
        ReferenceDrawing r;
        SingleRowContent(r, 0.3f, c.bottom, 2.0f);
        if (c.own)
            CloseRow(r, c.bottom, 2.0f);
        else
            r.Step(0.5f);
        ExpectSameStrokes(d.breaks, d.points, r.breaks, r.points);
        const varnel_api::Array<double> second = PolyLine::Cast(g->GetCurve(1))->GetPoints();
        // Step left the pen 0.5 past the text, so taking 0.5 off gives the end of the text as the
        // new right edge. For the other members the second row must keep its right edge at 3.
        const double stretched = c.index == 1 ? r.pen - 0.5 : 3.0;
        ExpectValues(std::vector<double>(second.begin(), second.end()),
                     {0, -2, stretched, -2, stretched, 0, 0, 0, 0, -2}, 1e-5);
    }
}

TEST(FcfFrame, TheAllAroundCircleIsSplicedIntoTheLeaderInItsOwnDimension)
{
    for (int dimension : {3, 2})
    {
        SCOPED_TRACE(dimension);
        FcfFixture f;
        f.fcf->SetAllAround(true);
        const std::vector<double> leader3 = {-9, 5, 0, -6, 3, 0, -4, 3, 0, -1, 0, 0};
        std::vector<double> given;
        // Takes the first two or three values of each point, so the 2D leader is the same path
        // without z.
        for (std::size_t i = 0; i < leader3.size(); i += 3)
            given.insert(given.end(), leader3.begin() + i, leader3.begin() + i + dimension);
        Ann3DLeader* leader = AddLeader(*f.display, given, dimension);
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        // The circle must be in the curve without a call to FitLeaders, and for the same reason
        // the last point is still at x -1 below.
        Build(frame);
        EXPECT_EQ(leader->GetCurve()->GetDimension(), dimension);
        const std::vector<double> v = CurveValues(leader);
        // The count is 2 points up to P, 25 on the circle, then Q and the end. The 25 points make
        // 24 steps of 15 degrees, the last one falling on the first again, at indices 2 and 26.
        ASSERT_EQ(v.size(), 29u * dimension);
        auto at = [&](std::size_t i, int c) { return v[i * dimension + c]; };
        // P (-6, 3) onto the circle of radius 0.5 about the bend Q (-4, 3), once around, back to Q, on.
        EXPECT_DOUBLE_EQ(at(1, 0), -6);
        EXPECT_NEAR(at(2, 0), -4.5, 1e-9);
        EXPECT_NEAR(at(2, 1), 3, 1e-9);
        // Six steps of 15 degrees lead from the left of the circle to its lowest point, which
        // shows that it runs counterclockwise.
        EXPECT_NEAR(at(8, 0), -4, 1e-6);
        EXPECT_NEAR(at(8, 1), 2.5, 1e-6);
        EXPECT_NEAR(at(26, 0), -4.5, 1e-9);
        EXPECT_DOUBLE_EQ(at(27, 0), -4);
        EXPECT_DOUBLE_EQ(at(28, 0), -1);
        for (std::size_t i = 2; i < 27; ++i)
            EXPECT_NEAR(std::hypot(at(i, 0) + 4, at(i, 1) - 3), 0.5, 1e-8) << i;
    }
}

} // namespace
} // namespace rynadapter::test

namespace rynadapter::test
{
namespace
{
// Hostile values give a well-formed drawing of finite points and leave the leaders in their dimension.
TEST(GdtFrames, HostileValuesDrawSomethingWellFormed)
{
    using varnel60::Ann3DLeader;
    // 1e300 is finite as a double but far beyond the range of a float, and the points are floats.
    const double huge = 1e300, nan = std::nan("");
    Document doc;
    auto* fcf = new FeatureControlFrame();
    doc.AddAnnotation3D(fcf);
    fcf->SetAllAround(true);
    for (const char* value : {"<<>>", "<", "9999999999999999999999.5", ""})
    {
        Ann3DFCFToleranceCompartment* c = fcf->AddToleranceCompartment();
        c->SetValue(String(value));
        c->SetPrecision(1000);
        c->SetUnitBasisValue(String("X"));
        c->SetProjected(true);
        c->SetProjectedValue(String("."));
    }
    auto* target = new DatumTarget();
    doc.AddAnnotation3D(target);
    target->SetDiameter(nan);
    target->SetIndex(INT_MIN);
    auto* fit = new FitDesignation();
    doc.AddAnnotation3D(fit);
    fit->SetValue(huge);
    fit->SetHoleGrade(INT_MIN);
    fit->SetHoleUpperDelta(-huge);
    auto* symbol = new DatumFeatureSymbol();
    doc.AddAnnotation3D(symbol);
    symbol->SetLabel(String(std::string(20000, 'W').c_str()));
    for (Object* annotation : std::initializer_list<Object*>{fcf, target, fit, symbol})
    {
        // The same kind of display is used for all four annotations, so the frame also has to cope
        // with a display that does not match its annotation.
        auto* display = new FitDesignationDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
        display->SetPrecision(-7);
        display->SetDisplayTolerance(true);
        display->SetDisplayClearance(true);
        // Four points in 2D, while the next leader is a single 3D point and has no segment to fit.
        Ann3DLeader* flat = AddLeader(*display, {1, 1, 2, 2, 3, 3, 4, 4}, 2);
        Ann3DLeader* single = AddLeader(*display, {5, 5, 5}, 3);
        // The composite below has one member, so these indices lie before it, on it and past it.
        // The three frames work on the same display in turn, and the later ones meet the leaders
        // as the earlier ones left them.
        for (int index : {-5, 0, 1})
        {
            GDE composite;
            composite.AddGdeInstanceURI(String("#a"));
            // The factory returns a plain pointer, which the test owns and frees at the end of
            // each pass.
            std::unique_ptr<PMITessFrame> frame(
                CreatePMITessFrame(PMITessFrameContext(&composite, index, annotation, display)));
            ASSERT_TRUE(frame);
            varnel_api::Array<int> breaks;
            varnel_api::Array<float> points, z;
            frame->BuildStrokes(breaks, points);
            frame->PlaceStrokes(breaks, points, z);
            frame->FitLeaders();
            ExpectWellFormed(breaks, points, z);
        }
        // A fitted leader may lose its curve; one that stays keeps its dimension and whole points.
        if (const PolyLine* line = flat->GetCurve())
        {
            EXPECT_EQ(line->GetDimension(), 2);
            EXPECT_EQ(line->GetPoints().Count() % 2, 0u);
        }
        if (const PolyLine* line = single->GetCurve())
        {
            EXPECT_EQ(line->GetPoints().Count(), 3u);
        }
    }
}

} // namespace
} // namespace rynadapter::test
