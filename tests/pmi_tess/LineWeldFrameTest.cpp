/*
 * Checks the strokes a weld symbol layout produces, from single figures up to whole layouts, by
 * comparing point coordinates, stroke counts and final pen positions with worked-out values.
 * Drawing calls append to two parallel arrays: points holds x, y pairs, and breaks holds the point
 * index where each stroke starts, plus a closing end. Most drawing calls also move a pen that is
 * passed by pointer, so a test sets the pen, draws, then reads it back. Draw version and flip
 * behaviour are global switches, which must be set before the frame that depends on them is built
 * or drawn.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessLineWeldFrame.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::String;
using Frame = PMITessLineWeldFrame;

// The draw version and flip behaviour are process-wide: every test starts from the defaults and leaves them.
class LineWeldFrame : public ::testing::Test
{
protected:
    // Resetting before the test as well as after it keeps a test independent of switches left by
    // code that ran outside this fixture in the same process.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // The version goes first because setting it can overwrite the flip behaviour, as versions
        // 2 and 3 do. With the flip behaviour written last, 0 stands whatever the first call did.
        Frame::SetDrawVersion(1);
        Frame::SetFlipBehaviour(0);
    }
};

// A line weld with its display in a document, text height and width 1.
struct WeldFixture
{
    WeldFixture()
    {
        // Both objects are handed to the document as raw pointers and the fixture has no delete
        // for them. The weld is added before the display, and the two stay reachable through the
        // members for the tests to configure.
        weld = new LineWeld();
        doc.AddAnnotation3D(weld);
        display = new LineWeldDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
    }
    // The first leader's terminator lies along the plane's x axis from the text origin.
    void Flip()
    {
        // From the origin (1, 1, 0) to the terminator (5, 0, 0) the vector is (4, -1, 0), which
        // has 4 along the plane's x axis, so the layout runs to the left. Tests call this before
        // they construct the Frame.
        display->SetTextOrigin(varnel_api::Vector(1, 1, 0));
        display->AddDisplayPlane()->SetXAxis(varnel_api::Vector(1, 0, 0));
        display->AddLeader()->SetTerminator(varnel_api::Vector(5, 0, 0));
    }
    // Constructs a new frame each time, so changes made to the weld, the display or the switches
    // since the last call take part. The returned reference names the frame held by the fixture,
    // and a later Build destroys it, so values needed from an earlier frame must be read first.
    Frame& Build()
    {
        frame.reset(new Frame(weld, display));
        // Drawing appends, so without clearing both arrays a second Build would put its strokes
        // after the old ones and the stroke numbers used by the tests would be off.
        breaks.Clear();
        points.Clear();
        EXPECT_EQ(frame->BuildStrokes(breaks, points), 1);
        return *frame;
    }
    // Points of stroke i as x, y pairs.
    std::vector<float> Stroke(std::size_t i) const
    {
        // Breaks count points while the array holds two floats for each point, hence the factor 2.
        // With breaks {0, 2, 5}, stroke 1 is floats 4 to 9. The caller must keep i below
        // Strokes(), since breaks[i + 1] is read too.
        return std::vector<float>(points.begin() + 2 * breaks[i], points.begin() + 2 * breaks[i + 1]);
    }
    // Breaks hold one entry more than there are strokes because of the leading 0. An array nothing
    // was drawn into has no leading 0 either, and is counted as 0 strokes instead of subtracting
    // from an empty count.
    std::size_t Strokes() const { return breaks.IsEmpty() ? 0 : breaks.Count() - 1; }

    // Members are destroyed in reverse order, so the frame, which was given the weld and display
    // pointers, goes before the document that those objects were added to.
    Document doc;
    LineWeld* weld;
    LineWeldDisplay* display;
    std::unique_ptr<Frame> frame;
    Array<int> breaks;
    Array<float> points;
};

// Turns the running point indices into the length of each stroke by taking neighbouring
// differences: {0, 4, 4} gives {4, 0}, so an empty stroke shows up as 0. Empty breaks, or a lone
// leading 0, give an empty result, which the tables use for symbols that draw nothing.
std::vector<int> PointsPerStroke(const Array<int>& breaks, std::size_t from = 0)
{
    std::vector<int> counts;
    for (std::size_t i = from + 1; i < breaks.Count(); ++i)
        counts.push_back(breaks[i] - breaks[i - 1]);
    return counts;
}

void ExpectPoints(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1e-5f)
{
    // The sizes must agree before the loop, which indexes actual by the length of expected. A
    // fatal assertion in a helper returns from the helper alone, so the calling test carries on
    // after a mismatch here.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

std::vector<float> Slice(const Array<float>& points, int fromPoint, int toPoint)
{
    // Both bounds are point numbers and the end is exclusive: Slice(points, 4, 6) returns floats 8
    // to 11, the points 4 and 5. Unlike Stroke it ignores the breaks, so it can pick part of a
    // stroke or span several.
    return std::vector<float>(points.begin() + 2 * fromPoint, points.begin() + 2 * toPoint);
}

// ---- The shape appender

TEST_F(LineWeldFrame, AppendShapePlacesByTheSmallerCellSizeAndReadsOnlyWholePoints)
{
    // Two points, (1, 2) and (3, 4). The figure is scaled by the smaller cell side, while the
    // offsets 1.0 and 0.5 are scaled by the width and the height. For height 2 and width 3, x = 1
    // * 2 + 1 * 3 = 5 and y = 2 * 2 + 0.5 * 2 = 5. Mirrored, y = -2 * 2 + 1 = -3, which shows that
    // the offset itself is not negated.
    const float square[4] = {1, 2, 3, 4};
    struct Case
    {
        const char* name;
        Array<int> breaksBefore;
        // The count is in floats, not points: 4 gives two points, 3 gives one, and 0 still closes
        // a stroke, so the breaks gain a repeated 4.
        int count;
        int mirror;
        float cellHeight, cellWidth;
        Array<int> breaks;
        std::vector<float> points;
    } cases[] = {
        {"empty breaks get the leading 0", {}, 4, 0, 2, 3, {0, 2}, {5, 5, 9, 9}},
        {"mirror negates y before scaling", {}, 4, 1, 2, 3, {0, 2}, {5, -3, 9, -7}},
        {"the width when it is smaller", {}, 4, 0, 3, 2, {0, 2}, {4, 5.5f, 8, 9.5f}},
        {"a tie takes the height", {}, 4, 0, 2, 2, {0, 2}, {4, 5, 8, 9}},
        {"count 0 adds an empty stroke", {0, 4}, 0, 0, 2, 3, {0, 4, 4}, {}},
        {"an odd count leaves the last value", {0}, 3, 0, 2, 3, {0, 1}, {5, 5}},
    };
    for (const Case& c : cases)
    {
        // A copy, because the call appends to the breaks it is given and the table row is const.
        // Starting from the row's own breaks covers both the array that still needs its leading 0
        // and one that already holds a stroke.
        Array<int> breaks = c.breaksBefore;
        Array<float> points;
        // Exactly count values, so that a read past the outline shows under the sanitizer.
        std::vector<float> outline(square, square + c.count);
        Frame::AppendShape(c.count, outline.data(), c.mirror, 1.0f, c.cellHeight, c.cellWidth, 1.0f, 0.5f, breaks,
                           points);
        ASSERT_EQ(breaks.Count(), c.breaks.Count()) << c.name;
        for (std::size_t i = 0; i < breaks.Count(); ++i)
            EXPECT_EQ(breaks[i], c.breaks[i]) << c.name;
        ExpectPoints(std::vector<float>(points.begin(), points.end()), c.points);
    }
}

// ---- Switches and the frame's own state

// (The PMI writer's option rules are the writer's tests.)
TEST_F(LineWeldFrame, TheDrawVersionBringsInOrderFromVersionTwo)
{
    for (int version : {1, 2, 3})
    {
        // The flip behaviour is set to 1 before the version, so that the version's effect on it
        // can be seen: version 1 leaves the 1 alone, versions 2 and 3 replace it with 2. In the
        // other order the 1 would be the last word and the test would say nothing.
        Frame::SetFlipBehaviour(1);
        Frame::SetDrawVersion(version);
        EXPECT_EQ(Frame::GetDrawVersion(), version);
        EXPECT_EQ(Frame::GetFlipBehaviour(), version == 1 ? 1 : 2) << version;
    }
}

TEST_F(LineWeldFrame, OnlyATerminatorAlongThePlaneXAxisFlipsAndTheDisplayGivesTheSides)
{
    // Plane, leader and terminator are each needed: the rows take one away at a time and the frame
    // then stays unflipped. The own anchor follows the same answer, middle right when flipped and
    // middle left otherwise, before any strokes are built.
    struct Case
    {
        const char* name;
        bool plane, leader, terminator;
        bool flipped;
    } cases[] = {
        {"terminator along the axis", true, true, true, true},
        {"no display plane", false, true, true, false},
        {"a leader without terminator", true, true, false, false},
        {"no leader", true, false, false, false},
    };
    for (const Case& c : cases)
    {
        LineWeldDisplay display;
        display.SetTextOrigin(varnel_api::Vector(1, 1, 0));
        if (c.plane)
            display.AddDisplayPlane()->SetXAxis(varnel_api::Vector(1, 0, 0));
        if (c.leader)
        {
            Ann3DLeader* leader = display.AddLeader();
            if (c.terminator)
                leader->SetTerminator(varnel_api::Vector(5, 0, 0));
        }
        LineWeld weld;
        Frame frame(&weld, &display);
        EXPECT_EQ(frame.IsFlipped(), c.flipped) << c.name;
        EXPECT_EQ(frame.GetOwnAnchor(),
                  c.flipped ? eAnn3DOriginAnchorEnumMiddleRight : eAnn3DOriginAnchorEnumMiddleLeft)
            << c.name;
    }

    LineWeldDisplay display;
    display.SetArrowSideAboveLine(true);
    // The display asks for the identification line below the reference from the start, but a frame
    // reports it as below only once the identification line itself is switched on. The second
    // frame is constructed after that switch, with the same display and weld.
    display.SetIdentificationBelowReference(true);
    LineWeld weld;
    Frame without(&weld, &display);
    EXPECT_TRUE(without.IsArrowSideAboveLine());
    EXPECT_FALSE(without.IsIdentificationBelowReference()) << "only with an identification line";
    display.SetIdentificationLine(true);
    Frame with(&weld, &display);
    EXPECT_TRUE(with.HasIdentificationLine());
    EXPECT_TRUE(with.IsIdentificationBelowReference());
}

// ---- Reference line, marks and texts

TEST_F(LineWeldFrame, TheIdentificationLineDashesFollowTheLengthEitherWay)
{
    // At length 3 the dashes are 0.75 long with equal gaps, 0 to 0.75 and 1.5 to 2.25, and the
    // last 0.75 stays bare. At length 2 or 1 the line is cut in three, with a dash at each end. A
    // negative length gives the same pattern with the signs turned. Version 2 draws no dashes even
    // though the identification line is set.
    struct Case
    {
        float length;
        bool below;
        int version;
        std::vector<float> dashes; // x0, x1 of each dash
    } cases[] = {
        {3.0f, false, 3, {0, 0.75f, 1.5f, 2.25f}},
        {2.0f, false, 3, {0, 2.0f / 3, 4.0f / 3, 2.0f}},
        {1.0f, true, 3, {0, 1.0f / 3, 2.0f / 3, 1.0f}},
        {-3.0f, false, 3, {0, -0.75f, -1.5f, -2.25f}},
        {-2.0f, true, 3, {0, -2.0f / 3, -4.0f / 3, -2.0f}},
        {6.0f, false, 2, {}},
    };
    for (const Case& c : cases)
    {
        Frame::SetDrawVersion(c.version);
        WeldFixture f;
        f.display->SetIdentificationLine(true);
        f.display->SetIdentificationBelowReference(c.below);
        Frame frame(f.weld, f.display);
        frame.DrawReferenceLine(c.length, 2.0f, 1.0f, 0.0f, f.breaks, f.points);
        ASSERT_EQ(f.Strokes(), 1 + c.dashes.size() / 2) << c.length;
        ExpectPoints(f.Stroke(0), {0, 0, c.length, 0});
        // The dashes run parallel to the reference line at a distance of 0.4, and only the sign
        // depends on the below setting, not on the direction of the length.
        const float y = c.below ? -0.4f : 0.4f;
        for (std::size_t k = 0; k < c.dashes.size() / 2; ++k)
            ExpectPoints(f.Stroke(1 + k), {c.dashes[2 * k], y, c.dashes[2 * k + 1], y});
    }
}

TEST_F(LineWeldFrame, TheTailCarriesTheProcessTextAndItsBoxOnTheSideTheLayoutRuns)
{
    {
        WeldFixture f;
        // The reference sign asks for a box, but with no process text neither box nor tail appears
        // and the frame width stays 0, so the sign has no effect alone.
        f.weld->SetReferenceSign(true);
        Frame bare(f.weld, f.display);
        bare.DrawTail(11.0f, 1.0f, 1.0f, 0.0f, f.breaks, f.points);
        EXPECT_EQ(f.Strokes(), 0u) << "no process text, no tail and no box";
        EXPECT_EQ(bare.GetFrameWidth(), 0.0);
    }
    // This is 2.5 * 0.707107: each arm of the tail is 2.5 long and leaves the line's end at 45
    // degrees, so it reaches equally far in x and in y.
    const float a = 1.7677675f;
    for (int fb : {0, 1})
    {
        // Behaviour 1 is paired with a flipped fixture and a negative length, behaviour 0 with an
        // unflipped one, so that the tail opens away from the line on either side.
        Frame::SetFlipBehaviour(fb);
        WeldFixture f;
        f.weld->SetReferenceSign(true);
        f.weld->AddProcessText();
        if (fb)
            f.Flip();
        Frame frame(f.weld, f.display);
        const float length = fb ? -9.0f : 11.0f;
        frame.DrawTail(length, 1.0f, 1.0f, 0.0f, f.breaks, f.points);
        // An empty process text: the tail, and the box around nothing (the text's pen stays at its start),
        // as high as the tail.
        const float e = fb ? -a : a;
        ASSERT_EQ(f.Strokes(), 2u) << fb;
        ExpectPoints(f.Stroke(0), {length + e, a, length, 0, length + e, -a});
        // The box touches the tail's arm tips and extends outwards from them: 1.0 to the right
        // when unflipped, 0.5 to the left when flipped. With length 11 it runs from 12.7677675 to
        // 13.7677675, and with -9 from -11.2677675 to -10.7677675. The reported frame width is 0.5
        // plus the arm in both layouts, so it does not follow the box's own width.
        const float left = fb ? length + e - 0.5f : length + e;
        const float right = fb ? length + e : length + e + 1.0f;
        ExpectPoints(f.Stroke(1), {left, -a, right, -a, right, a, left, a, left, -a});
        EXPECT_NEAR(frame.GetFrameWidth(), 0.5 + a, 1e-6);
    }
}

TEST_F(LineWeldFrame, ATwoLineProcessTextIsCentredOnTheLineInItsBox)
{
    WeldFixture f;
    f.weld->SetReferenceSign(true);
    Ann3DText* text = f.weld->AddProcessText();
    // The line break inside one item's content is what makes the text two lines high, and the
    // second glyph row therefore lands 1.5 below the first.
    text->AddItem()->SetContent(String("A\nB"));
    Frame frame(f.weld, f.display);
    frame.DrawTail(11.0f, 1.0f, 1.0f, 0.0f, f.breaks, f.points);
    // half = ((2 - 1) * 1.5 + 1) / 2 = 1.25: the first line's base line at 0.25, the second 1.5 lower.
    float low = 1e9f, high = -1e9f;
    // Skips the three points of the tail at the front and the five points of the closed box at the
    // back, which leaves the glyphs. Including either would let the arms at 1.7677675 decide the
    // extremes. Adding 5 on the left avoids a subtraction that could go below zero.
    for (std::size_t i = 3; i + 5 < f.points.Count() / 2; ++i)
    {
        low = std::min(low, f.points[2 * i + 1]);
        high = std::max(high, f.points[2 * i + 1]);
    }
    EXPECT_NEAR(high, 1.25f, 0.05f);
    EXPECT_NEAR(low, -1.25f, 0.05f);
    // The box is the last stroke and starts at its lower left corner, so box[0] and box[1] are the
    // left and bottom edges and box[5], the y of the third point, is the top.
    const std::vector<float> box = f.Stroke(f.Strokes() - 1);
    // Half the block plus 0.5 is 1.75, below the tail's arm: the box takes the arm.
    EXPECT_FLOAT_EQ(box[1], -1.7677675f);
    EXPECT_FLOAT_EQ(box[5], 1.7677675f);
    EXPECT_FLOAT_EQ(box[0], 11.0f + 1.7677675f);
}

TEST_F(LineWeldFrame, TheFieldWeldFlagStandsUpOrHangsDownWithSeventeenFillLines)
{
    // The slope of the flag's edges, just under 30 degrees. The edges start 0.5 above and below
    // the flag's middle and meet where x * t = 0.5, so x = 0.5 / t = 0.8665565, which is the tip
    // below.
    const float t = std::tan(0.5233333333333333f);
    const float tip = 0.8665565f;
    for (auto direction : {eAnn3DFieldWeldDirectionEnumUp, eAnn3DFieldWeldDirectionEnumDown,
                           eAnn3DFieldWeldDirectionEnumUnset})
    {
        // Only the down direction turns the flag over. An unset direction draws the same flag as
        // up.
        const float s = direction == eAnn3DFieldWeldDirectionEnumDown ? -1.0f : 1.0f;
        Array<int> breaks;
        Array<float> points;
        Frame::DrawFieldWeldFlag(2.0f, 1.0f, breaks, points, direction);
        // One outline of four points, then seventeen fill lines of two points each. The outline
        // climbs the pole from 0 to 5, goes out to the tip at 4 and returns to the pole at 3. The
        // remaining side lies on the pole, which is already drawn.
        std::vector<int> counts(18, 2);
        counts[0] = 4;
        ASSERT_EQ(PointsPerStroke(breaks), counts);
        ExpectPoints(Slice(points, 0, 4), {0, 0, 0, 5 * s, tip, 4 * s, 0, 3 * s});
        // The first fill line, at x = 0.05, is pulled in by 0.05 * t at both ends so that it stays
        // between the edges. The last lies at 0.85, and one more step of 0.05 would give 0.90,
        // beyond the tip at 0.8666.
        ExpectPoints(Slice(points, 4, 6), {0.05f, (1.5f + 0.05f * t) * 2 * s, 0.05f, (2.5f - 0.05f * t) * 2 * s});
        EXPECT_NEAR(points[points.Count() - 2], 0.85f, 1e-5);
    }
}

TEST_F(LineWeldFrame, TheAllAroundCircleTakesTheSmallerCellSize)
{
    Array<int> breaks;
    Array<float> points;
    // With cell sizes 1 and 4 the radius is half the smaller one, 0.5, so the circle stays round
    // in an uneven cell. Nineteen points in steps of 20 degrees make point 9 the opposite side and
    // repeat the start as point 18. Point 1 is 0.5 * (cos 20, sin 20) = (0.4698, 0.171).
    Frame::DrawAllAround(1.0f, 4.0f, breaks, points);
    ASSERT_EQ(PointsPerStroke(breaks), std::vector<int>{19});
    ExpectPoints(Slice(points, 0, 2), {0.5f, 0, 0.4698f, 0.171f});
    ExpectPoints(Slice(points, 9, 10), {-0.5f, 0});
    ExpectPoints(Slice(points, 18, 19), {0.5f, 0});
}

TEST_F(LineWeldFrame, GrooveTextsSitOnTheSideTheirStyleNamesAndMoveThePenAway)
{
    Frame::SetDrawVersion(3);
    // The text is 1 high. Inside puts it on the near side of the pen's line and moves the pen by
    // 0.5; outside puts it on the far side and moves the pen by 1.5, past the text. Unmirrored
    // outside text spans 0 to 1 with the pen ending at 1.5, mirrored it spans -1 to 0 with the pen
    // at -1.5. Unset is treated as outside, and arrow has the same rows with an arrow in front.
    struct Case
    {
        eAnn3DGrooveGapTextStyleEnum style;
        int mirror;
        float textBottom; // the text's y offset
        float penEnd;
    } cases[] = {
        {eAnn3DGrooveGapTextStyleEnumInside, 0, -1.0f, 0.5f},
        {eAnn3DGrooveGapTextStyleEnumInside, 1, 0.0f, -0.5f},
        {eAnn3DGrooveGapTextStyleEnumOutside, 0, 0.0f, 1.5f},
        {eAnn3DGrooveGapTextStyleEnumOutside, 1, -1.0f, -1.5f},
        {eAnn3DGrooveGapTextStyleEnumUnset, 1, -1.0f, -1.5f},
        {eAnn3DGrooveGapTextStyleEnumArrow, 0, 0.0f, 1.5f},
        {eAnn3DGrooveGapTextStyleEnumArrow, 1, -1.0f, -1.5f},
    };
    for (const Case& c : cases)
    {
        WeldFixture f;
        Frame frame(f.weld, f.display);
        const float penX = 4.0f;
        float penY = 0.0f;
        frame.DrawGrooveGap(String("1"), c.mirror, &penX, 1.0f, 1.0f, 1.0f, &penY, f.breaks, f.points, c.style);
        EXPECT_FLOAT_EQ(penY, c.penEnd) << c.style.GetName().ToUTF8() << c.mirror;
        // The text is what follows the arrow and its 19 fills.
        const bool arrow = c.style == eAnn3DGrooveGapTextStyleEnumArrow;
        // Stroke 0 is the arrow and strokes 1 to 19 are its fills, so breaks[20] is the point
        // where the text begins. The other styles draw text alone, which starts at point 0.
        const int first = arrow ? f.breaks[20] : 0;
        // Without at least one text point the loop below would not run, and bottom and left would
        // keep their large start values.
        ASSERT_GT(f.breaks[f.breaks.Count() - 1], first);
        float bottom = 1e9f, left = 1e9f;
        for (int i = first; i < f.breaks[f.breaks.Count() - 1]; ++i)
        {
            left = std::min(left, f.points[2 * i]);
            bottom = std::min(bottom, f.points[2 * i + 1]);
        }
        EXPECT_NEAR(bottom, c.textBottom, 0.05f) << c.style.GetName().ToUTF8() << c.mirror;
        if (arrow)
        {
            EXPECT_GE(left, 7.5f) << "the arrow's text starts past its shelf";
            // The triangle's point is towards the line: one cell from the pen line.
            EXPECT_FLOAT_EQ(f.points[1], c.mirror ? 1.0f : -1.0f);
            EXPECT_EQ(PointsPerStroke(f.breaks).front(), 6);
        }
        else
            EXPECT_LT(left, 4.0f) << "centred on the pen";
    }

    WeldFixture f;
    Frame frame(f.weld, f.display);
    const float penX = 0.0f;
    float penY = 0.0f;
    Array<int> once, twice;
    Array<float> pointsOnce, pointsTwice;
    frame.DrawGrooveAngle(String("60"), 0, &penX, 1.0f, 1.0f, 1.0f, &penY, once, pointsOnce);
    EXPECT_FLOAT_EQ(penY, 1.5f);
    // The pen is both input and output, so it goes back to the line before each drawing. Otherwise
    // the second text would start 1.5 higher and its strokes could not match the first.
    penY = 0.0f;
    // Writing the degree sign in the text or leaving it out makes no difference to the strokes, so
    // the caller may pass either form.
    frame.DrawGrooveAngle(String(u"60\u00B0"), 0, &penX, 1.0f, 1.0f, 1.0f, &penY, twice, pointsTwice);
    ExpectSameStrokes(once, pointsOnce, twice, pointsTwice);
    penY = 0.0f;
    Array<int> below;
    Array<float> pointsBelow;
    frame.DrawGrooveAngle(String("60"), 1, &penX, 1.0f, 1.0f, 1.0f, &penY, below, pointsBelow);
    EXPECT_FLOAT_EQ(penY, -1.5f);
}

// ---- Supplementary, finish and compound symbols

TEST_F(LineWeldFrame, SupplementaryFiguresUprightAndTiltedByVersion)
{
    // The shift is how far the pen moves in x, the advance how far in y. Mirroring turns the
    // advance but not the shift: a tilted flush takes the pen from (1, 0.5) to (1.7, 1.7), or
    // mirrored to (1.7, -0.7). The upright arcs have 13 points in version 1 and 11 from version 2
    // on, with smaller advances. Backing and spacer draw nothing yet move the pen by one cell,
    // while unset does not move it.
    struct Case
    {
        eAnn3DLineWeldSupplementalSymbol symbol;
        int version;
        bool tilted;
        std::vector<int> points;
        float shift, advance;
    } cases[] = {
        {eAnn3DLineWeldSupplementalSymbolFlush, 2, false, {2}, 0, 0.3f},
        {eAnn3DLineWeldSupplementalSymbolConvex, 2, false, {11}, 0, 0.6f},
        {eAnn3DLineWeldSupplementalSymbolConvex, 1, false, {13}, 0, 1.4f},
        {eAnn3DLineWeldSupplementalSymbolConcave, 3, false, {11}, 0, 0.6f},
        {eAnn3DLineWeldSupplementalSymbolConcave, 1, false, {13}, 0, 1.3f},
        {eAnn3DLineWeldSupplementalSymbolToesBlended, 1, false, {27}, 0, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasic, 1, false, {3}, 0, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasicComplete, 1, false, {4}, 0, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRR, 1, false, {4}, 0, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRRComplete, 1, false, {5}, 0, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRP, 1, false, {3, 21}, 0, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRPComplete, 1, false, {4, 21}, 0, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolMeltThrough, 1, false, {53}, 0, 1.1f},
        {eAnn3DLineWeldSupplementalSymbolBacking, 1, false, {}, 0, 1.0f},
        {eAnn3DLineWeldSupplementalSymbolUnset, 1, false, {}, 0, 0.0f},
        {eAnn3DLineWeldSupplementalSymbolFlush, 2, true, {2}, 0.7f, 1.2f},
        {eAnn3DLineWeldSupplementalSymbolConvex, 2, true, {11}, 0.9f, 1.4f},
        {eAnn3DLineWeldSupplementalSymbolConcave, 2, true, {11}, 0.7f, 1.2f},
        {eAnn3DLineWeldSupplementalSymbolToesBlended, 2, true, {27}, 0.8f, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRPComplete, 2, true, {4, 21}, 2.6f, 2.3f},
        {eAnn3DLineWeldSupplementalSymbolMeltThrough, 2, true, {53}, 0.8f, 2.1f},
        {eAnn3DLineWeldSupplementalSymbolSpacer, 2, true, {}, 0, 1.0f},
    };
    for (const Case& c : cases)
    {
        Frame::SetDrawVersion(c.version);
        WeldFixture f;
        Frame frame(f.weld, f.display);
        for (int mirror : {0, 1})
        {
            Array<int> breaks;
            Array<float> points;
            // The pen starts away from zero on both axes, so a call that overwrote the pen instead
            // of adding to it would fail.
            float penX = 1.0f;
            float penY = 0.5f;
            if (c.tilted)
                frame.DrawTiltedSupplementalSymbol(c.symbol, mirror, &penX, 1.0f, 1.0f, 1.0f, &penY, breaks, points,
                                                   0);
            else
                frame.DrawSupplementalSymbol(c.symbol, mirror, &penX, 1.0f, 1.0f, 1.0f, &penY, breaks, points);
            const std::string name = c.symbol.GetName().ToUTF8();
            EXPECT_EQ(PointsPerStroke(breaks), c.points) << name << " v" << c.version;
            EXPECT_FLOAT_EQ(penX, 1.0f + c.shift) << name;
            EXPECT_NEAR(penY, 0.5f + (mirror ? -c.advance : c.advance), 1e-6) << name;
        }
    }
}

TEST_F(LineWeldFrame, TiltedFiguresAreTheUprightOnesTurnedAboutTheCell)
{
    WeldFixture f;
    Frame frame(f.weld, f.display);
    // Draws one figure alone into the fixture's arrays, with the pen at x = 0, and returns where
    // the pen ends in y. The reset argument reaches the tilted call only, since the upright one
    // has no such parameter.
    auto draw = [&](eAnn3DLineWeldSupplementalSymbol symbol, bool tilted, int reset, float startY = 0.0f) {
        f.breaks.Clear();
        f.points.Clear();
        float penX = 0.0f;
        float penY = startY;
        if (tilted)
            frame.DrawTiltedSupplementalSymbol(symbol, 0, &penX, 1.0f, 1.0f, 1.0f, &penY, f.breaks, f.points, reset);
        else
            frame.DrawSupplementalSymbol(symbol, 0, &penX, 1.0f, 1.0f, 1.0f, &penY, f.breaks, f.points);
        return penY;
    };
    draw(eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRRComplete, true, 0);
    ExpectPoints(f.Stroke(0),
                 {1.5f, 1.5f, 0.7928932f, 2.2071068f, 0.4393398f, 1.1464466f, 2.5606601f, 1.8535534f, 3.0556350f,
                  1.3585787f});
    draw(eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRP, true, 0);
    // The figure's first stroke has three points, so point 3 is where its circle starts.
    ExpectPoints(Slice(f.points, 3, 4), {1.1422871f, 1.8577129f});

    // T(x, y) = ((x + y) / sqrt 2, (y - x) / sqrt 2), checked against the upright arcs.
    const double r2 = std::sqrt(2.0);
    // After the turn each figure is moved by its own dx, dy, and the sign of ry decides which way
    // the arc bends. The convex arc's middle point (0, 0.5) becomes (0.3536, 0.3536) and lands at
    // (0.3536, 1.3536). The concave one's (0, -0.5) lands at (0.1464, 0.9464).
    for (auto [symbol, dx, dy, ry] : {std::tuple<eAnn3DLineWeldSupplementalSymbol, double, double, double>(
                                          eAnn3DLineWeldSupplementalSymbolConvex, 0.0, 1.0, 0.5),
                                      {eAnn3DLineWeldSupplementalSymbolConcave, 0.5, 1.3, -0.5}})
    {
        draw(symbol, true, 0);
        for (int k = 0; k < 11; ++k)
        {
            // Eleven points in steps of 15 degrees run from 15 to 165, so the arc stops short of
            // the full half circle at both ends.
            const double a = (15 + 15 * k) * M_PI / 180, x = std::cos(a), y = ry * std::sin(a);
            EXPECT_NEAR(f.points[2 * k], (x + y) / r2 + dx, 1e-5);
            EXPECT_NEAR(f.points[2 * k + 1], (y - x) / r2 + dy, 1e-5);
        }
    }
    draw(eAnn3DLineWeldSupplementalSymbolToesBlended, true, 0);
    // Points 12 to 14 are the joint, the spike's tip and the joint again, all in one stroke. The
    // tip is 0.9192391 from the joint in both x and y, which is the upright spike (0, 1.3) turned:
    // 1.3 / sqrt 2.
    ExpectPoints(Slice(f.points, 12, 15), {0.45962f, 1.4f, 1.378859f, 2.3192391f, 0.45962f, 1.4f});
    // The upright one: the spike 1.3 up from the joint of the two half circles.
    draw(eAnn3DLineWeldSupplementalSymbolToesBlended, false, 0);
    ExpectPoints(Slice(f.points, 0, 1), {-1.3f, 0.65f});
    ExpectPoints(Slice(f.points, 12, 15), {0, 0.65f, 0, 1.95f, 0, 0.65f});
    ExpectPoints(Slice(f.points, 26, 27), {1.3f, 0.65f});

    // With reset set, the pen returns to the line before the figure is placed, so a start at 5
    // ends at 1.2 and not at 6.2. An unset symbol leaves the function without touching the pen,
    // and the 5 survives.
    EXPECT_NEAR(draw(eAnn3DLineWeldSupplementalSymbolFlush, true, 1, 5.0f), 1.2f, 1e-6) << "from the line";
    EXPECT_FLOAT_EQ(draw(eAnn3DLineWeldSupplementalSymbolUnset, true, 1, 5.0f), 5.0f) << "not reset";
}

TEST_F(LineWeldFrame, FinishLettersHangUpsideDownInVersionOneAndStandUprightLater)
{
    WeldFixture f;
    Frame frame(f.weld, f.display);
    Array<int> letterBreaks{0};
    Array<float> letter;
    float advance = 0.0f;
    // Strokes the bare letter at the origin as the reference. The loop below predicts every drawn
    // point from it, so the test does not depend on the font's actual coordinates.
    frame.StrokeString(1, &advance, 1.0f, 1.0f, String("H"), letterBreaks, letter, 0.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(letterBreaks.Count(), 4u) << "H is three strokes";

    // The factor u turns the letter over and baseline is where its foot stands, in cells. Version
    // 1 mirrored uses u = -1 and leaves the pen at 0.5. From version 2 the mirrored letter keeps u
    // = 1 and the pen drops by 1.2 first, 0.5 - 1.2 = -0.7. Unmirrored letters leave the pen where
    // it was.
    struct Case
    {
        int version, mirror;
        float u, baseline, penEnd;
    } cases[] = {
        {1, 0, 1, 0.5f, 0.5f},  {1, 1, -1, 0.5f, 0.5f}, {2, 1, 1, -0.7f, -0.7f},
        {3, 1, 1, -0.7f, -0.7f}, {3, 0, 1, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        Frame::SetDrawVersion(c.version);
        // Pretends that a stroke of seven points is already there. The letter has to be appended
        // after these 14 floats and its breaks raised by 7.
        Array<int> breaks{0, 7};
        Array<float> points{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        const float penX = 3.0f;
        float penY = 0.5f;
        frame.DrawFinishSymbol(eAnn3DLineWeldFinishSymbolHammering, c.mirror, &penX, 2.0f, 1.0f, 1.0f, &penY, breaks,
                               points);
        EXPECT_FLOAT_EQ(penY, c.penEnd);
        ASSERT_EQ(breaks.Count(), 5u) << "one stroke each after what was there";
        for (std::size_t i = 1; i < letterBreaks.Count(); ++i)
            EXPECT_EQ(breaks[i + 1], 7 + letterBreaks[i]);
        for (std::size_t i = 0; i < letter.Count(); i += 2)
        {
            // The letter begins half a cell left of the pen: 3 - 0.5 = 2.5. In y the cell is 2
            // high, so a point at letter height 1 lands at (1 - 0.7) * 2 = 0.6 in the later
            // mirrored layout and at (-1 + 0.5) * 2 = -1 in version 1.
            EXPECT_NEAR(points[14 + i], letter[i] + 2.5f, 1e-5);
            EXPECT_NEAR(points[14 + i + 1], (c.u * letter[i + 1] + c.baseline) * 2.0f, 1e-5);
        }
    }
    for (auto none : {eAnn3DLineWeldFinishSymbolNone, eAnn3DLineWeldFinishSymbolUnset})
    {
        // Version 2 with mirror 1 is the combination in which a real letter lowers the pen, so
        // this shows that none and unset return before that step and do not even add a leading 0
        // to the breaks.
        Frame::SetDrawVersion(2);
        Array<int> breaks;
        Array<float> points;
        const float penX = 0.0f;
        float penY = 0.0f;
        frame.DrawFinishSymbol(none, 1, &penX, 1.0f, 1.0f, 1.0f, &penY, breaks, points);
        EXPECT_TRUE(breaks.IsEmpty());
        EXPECT_EQ(penY, 0.0f);
    }
}

TEST_F(LineWeldFrame, CompoundFiguresPutAFilletOnTheGrooveBar)
{
    WeldFixture f;
    Frame frame(f.weld, f.display);
    struct Drawn
    {
        Array<int> breaks;
        Array<float> points;
        float penX = 2.0f, penY = 0.0f;
    };
    // Each call starts from a fresh Drawn with the pen at (2, 0), so the results stand side by
    // side and can be compared with one another.
    auto draw = [&](eAnn3DLineWeldSymbol symbol, int mirror) {
        Drawn d;
        frame.DrawCompoundSymbol(symbol, mirror, &d.penX, 1.0f, 1.0f, 1.0f, &d.penY, d.breaks, d.points);
        return d;
    };
    // Penx and peny are end positions. Mirroring turns the y movement only, the figure still
    // shifts to the right. A fillet has no compound figure here but moves the pen by 0.5 and 1.0,
    // whereas unset leaves it in place.
    struct Case
    {
        eAnn3DLineWeldSymbol symbol;
        std::vector<int> points;
        float penX, penY;
    } cases[] = {
        {eAnn3DLineWeldSymbolSquare, {4, 2}, 2.5f, 2.8f},
        {eAnn3DLineWeldSymbolSingleBevelBroadRootFace, {4, 2}, 2.5f, 2.8f},
        {eAnn3DLineWeldSymbolSingleJ, {7, 4}, 3.0f, 3.5f},
        {eAnn3DLineWeldSymbolFillet, {}, 2.5f, 1.0f},
        {eAnn3DLineWeldSymbolUnset, {}, 2.0f, 0.0f},
    };
    for (const Case& c : cases)
        for (int mirror : {0, 1})
        {
            Drawn d = draw(c.symbol, mirror);
            EXPECT_EQ(PointsPerStroke(d.breaks), c.points) << c.symbol.GetName().ToUTF8();
            EXPECT_FLOAT_EQ(d.penX, c.penX);
            EXPECT_FLOAT_EQ(d.penY, mirror ? -c.penY : c.penY);
        }
    Drawn square = draw(eAnn3DLineWeldSymbolSquare, 0);
    Drawn bevel = draw(eAnn3DLineWeldSymbolSingleBevel, 0);
    ExpectSameStrokes(bevel.breaks, bevel.points, square.breaks, square.points);
    // The bar stands half a cell left of the pen, at 1.5, and rises to 4.5. The same stroke then
    // slopes down to (3.5, 2.5) and returns to the bar, forming the fillet on top. The square's
    // second bar is the separate stroke of two points.
    ExpectPoints(Slice(square.points, 0, 4), {1.5f, 0, 1.5f, 4.5f, 3.5f, 2.5f, 1.5f, 2.5f});
    Drawn j = draw(eAnn3DLineWeldSymbolSingleJ, 0);
    ExpectPoints(Slice(j.points, 0, 1), {2.0f, 1.0f});
    ExpectPoints(Slice(j.points, 6, 7), {3.4f, 2.6f});
}

// ---- Weld symbols

TEST_F(LineWeldFrame, EveryWeldSymbolRowDrawsItsStrokesAndMovesThePenByItsAdvance)
{
    // Each row gives the points of every stroke in drawing order and the distance the pen moves
    // away from the line at scale 1. Symbols that share a figure have equal rows. The iso edge and
    // the heat symbol draw nothing but move the pen by 1, and unset does neither.
    struct Case
    {
        eAnn3DLineWeldSymbol symbol;
        std::vector<int> points;
        float advance;
    } cases[] = {
        {eAnn3DLineWeldSymbolSquare, {2, 2}, 2.1f},
        {eAnn3DLineWeldSymbolSquareGroove, {2, 2}, 2.1f},
        {eAnn3DLineWeldSymbolPlug, {4}, 1.1f},
        {eAnn3DLineWeldSymbolPlugAndSlot, {4}, 1.1f},
        {eAnn3DLineWeldSymbolSeam, {2, 2, 25}, 2.7f},
        {eAnn3DLineWeldSymbolSpot, {25}, 2.9f},
        {eAnn3DLineWeldSymbolSpotProjected, {25}, 2.9f},
        {eAnn3DLineWeldSymbolFoldJoint, {15, 15}, 3.1f},
        {eAnn3DLineWeldSymbolJisSpotFlatElectrode, {2, 2, 2, 2}, 2.5f},
        {eAnn3DLineWeldSymbolJisSpot, {2, 2, 2}, 2.5f},
        {eAnn3DLineWeldSymbolJisSeam, {3, 3, 2, 2}, 2.5f},
        {eAnn3DLineWeldSymbolFillet, {4}, 2.0f},
        {eAnn3DLineWeldSymbolJisFillet, {4}, 2.0f},
        {eAnn3DLineWeldSymbolJisStaggeredFillet1, {4}, 2.0f},
        {eAnn3DLineWeldSymbolJisStaggeredFillet2, {4}, 2.0f},
        {eAnn3DLineWeldSymbolSingleBevel, {3}, 2.1f},
        {eAnn3DLineWeldSymbolSingleBevelGroove, {3}, 2.1f},
        {eAnn3DLineWeldSymbolSingleBevelBroadRootFace, {2, 2}, 2.8f},
        {eAnn3DLineWeldSymbolSingleVBroadRootFace, {3, 2}, 2.8f},
        {eAnn3DLineWeldSymbolSurfaceJoint, {2, 2}, 2.5f},
        {eAnn3DLineWeldSymbolSolder, {2, 2, 2}, 2.5f},
        {eAnn3DLineWeldSymbolOverlay, {2}, 2.0f},
        {eAnn3DLineWeldSymbolSingleV, {3}, 2.0f},
        {eAnn3DLineWeldSymbolSingleVGroove, {3}, 2.0f},
        {eAnn3DLineWeldSymbolSingleU, {13, 2}, 2.7f},
        {eAnn3DLineWeldSymbolSingleUGroove, {13, 2}, 2.7f},
        {eAnn3DLineWeldSymbolSingleJ, {7, 2}, 2.7f},
        {eAnn3DLineWeldSymbolSingleJGroove, {7, 2}, 2.7f},
        {eAnn3DLineWeldSymbolEdgeFlange, {2, 2, 7, 7}, 2.0f},
        {eAnn3DLineWeldSymbolDoubleFlange, {2, 2, 7, 7}, 2.0f},
        {eAnn3DLineWeldSymbolFlareSingleVGroove, {7, 7}, 1.6f},
        {eAnn3DLineWeldSymbolFlareSingleBevelGroove, {7, 2}, 3.1f},
        {eAnn3DLineWeldSymbolSteepFlankedSingleV, {2, 2}, 2.0f},
        {eAnn3DLineWeldSymbolSteepFlankedSingleBevel, {2, 2}, 2.0f},
        {eAnn3DLineWeldSymbolBacking, {13}, 1.1f},
        {eAnn3DLineWeldSymbolBead, {13}, 1.1f},
        {eAnn3DLineWeldSymbolSurface, {13, 13}, 0.5f},
        {eAnn3DLineWeldSymbolBackingPlate, {4}, 1.0f},
        {eAnn3DLineWeldSymbolInclinedJoint, {2, 2}, 1.9f},
        {eAnn3DLineWeldSymbolStud, {25, 2, 2}, 2.7f},
        {eAnn3DLineWeldSymbolEdge, {7}, 1.9f},
        {eAnn3DLineWeldSymbolMeltThrough, {53}, 1.1f},
        {eAnn3DLineWeldSymbolSingleFlange, {8, 2}, 2.0f},
        {eAnn3DLineWeldSymbolKGroove, {4}, 2.2f},
        {eAnn3DLineWeldSymbolKeyHole, {4}, 2.2f},
        {eAnn3DLineWeldSymbolStake, {4}, 2.2f},
        {eAnn3DLineWeldSymbolIntermittent, {2}, 2.2f},
        {eAnn3DLineWeldSymbolIsoEdge, {}, 1.0f},
        {eAnn3DLineWeldSymbolEskdHeat, {}, 1.0f},
        {eAnn3DLineWeldSymbolUnset, {}, 0.0f},
    };
    WeldFixture f;
    Frame frame(f.weld, f.display);
    for (const Case& c : cases)
        for (int mirror : {0, 1})
        {
            Array<int> breaks;
            Array<float> points;
            float penX = 0.0f;
            float penY = 0.0f;
            frame.DrawWeldSymbol(c.symbol, mirror, &penX, 1.0f, 1.0f, 1.0f, &penY, breaks, points);
            EXPECT_EQ(PointsPerStroke(breaks), c.points) << c.symbol.GetName().ToUTF8();
            // Weld symbols move the pen in y only, so what follows on the same side stays in the
            // same column.
            EXPECT_EQ(penX, 0.0f);
            EXPECT_NEAR(penY, mirror ? -c.advance : c.advance, 1e-6) << c.symbol.GetName().ToUTF8();
        }

    // A row's advance scales; a value without a figure moves by one cell whatever the scale.
    for (auto [symbol, end] : {std::pair<eAnn3DLineWeldSymbol, float>(eAnn3DLineWeldSymbolFillet, 1.0f),
                               {eAnn3DLineWeldSymbolIsoEdge, 1.0f}})
    {
        Array<int> breaks;
        Array<float> points;
        float penX = 0.0f;
        float penY = 0.0f;
        frame.DrawWeldSymbol(symbol, 0, &penX, 1.0f, 1.0f, 0.5f, &penY, breaks, points);
        EXPECT_FLOAT_EQ(penY, end);
    }
}

TEST_F(LineWeldFrame, WeldFiguresArePlacedInCellsAndSomeKeepRisingToTheRightBelowTheLine)
{
    WeldFixture f;
    Frame frame(f.weld, f.display);
    auto draw = [&](eAnn3DLineWeldSymbol symbol, int mirror, float penX, float penY, float ch, float cw) {
        f.breaks.Clear();
        f.points.Clear();
        frame.DrawWeldSymbol(symbol, mirror, &penX, ch, cw, 1.0f, &penY, f.breaks, f.points);
        return penY;
    };
    // The pen is in cells: 4 * 0.5 = 2 across and 0.5 * 2 = 1 up. The figure is scaled by the
    // smaller side, 0.5, so the bars stand at 2 -/+ 0.25 and are 2 * 0.5 = 1 high. The returned
    // pen is again in cells and takes the unscaled advance, 0.5 + 2.1 = 2.6.
    EXPECT_FLOAT_EQ(draw(eAnn3DLineWeldSymbolSquare, 0, 4.0f, 0.5f, 2.0f, 0.5f), 2.6f);
    ExpectPoints(std::vector<float>(f.points.begin(), f.points.end()), {1.75f, 1, 1.75f, 2, 2.25f, 1, 2.25f, 2});
    EXPECT_FLOAT_EQ(draw(eAnn3DLineWeldSymbolSquare, 1, 4.0f, 0.5f, 2.0f, 0.5f), -1.6f);
    ExpectPoints(std::vector<float>(f.points.begin(), f.points.end()), {1.75f, 1, 1.75f, 0, 2.25f, 1, 2.25f, 0});

    // The intermittent stroke goes from (-1, -2) to (1, 0) and the inclined joint from (-1.6,
    // -1.9) to (0, 0), so both rise to the right although they hang below the line. The fillet
    // keeps its upright leg on the left.
    struct Case
    {
        eAnn3DLineWeldSymbol symbol;
        std::vector<float> mirrored;
    } cases[] = {
        {eAnn3DLineWeldSymbolFillet, {-1, 0, -1, -2, 1, 0, -1, 0}},
        {eAnn3DLineWeldSymbolIntermittent, {-1, -2, 1, 0}},
        {eAnn3DLineWeldSymbolInclinedJoint, {0, 0, -1.6f, -1.9f, 0.3f, 0, -1.3f, -1.9f}},
    };
    for (const Case& c : cases)
    {
        draw(c.symbol, 1, 0, 0, 1, 1);
        ExpectPoints(std::vector<float>(f.points.begin(), f.points.end()), c.mirrored);
    }

    // The computed circle closes only to the draw-time constant; the stud's cross ends on it.
    draw(eAnn3DLineWeldSymbolStud, 0, 0, 0, 1, 1);
    // Floats 1 and 49 are the y of the circle's first and 25th point. They must be close but not
    // equal, so a figure with the start copied into its last point would fail here.
    EXPECT_NE(f.points[1], f.points[49]);
    EXPECT_NEAR(f.points[1], f.points[49], 1e-5);
    // The circle has radius 1.3 and is centred 1.3 above the line. The ends of the cross are at 45
    // degrees, so each lies d = 0.919 from the centre in x and in y.
    const float d = 1.3f * std::cos(static_cast<float>(M_PI / 4));
    ExpectPoints(Slice(f.points, 25, 29), {d, 1.3f + d, -d, 1.3f - d, d, 1.3f - d, -d, 1.3f + d});
}

TEST_F(LineWeldFrame, BackingStripLabelsStandUprightInsideTheirBoxesOneStrokeAPolyline)
{
    WeldFixture f;
    Frame frame(f.weld, f.display);
    struct Case
    {
        eAnn3DLineWeldSymbol symbol;
        const char* label;
        int mirror;
        float penY, penEnd;
    } cases[] = {
        {eAnn3DLineWeldSymbolPermanentBackingStrip, "MR", 0, 0.0f, 2.25f},
        {eAnn3DLineWeldSymbolPermanentBackingStrip, "MR", 1, 0.0f, -2.25f},
        {eAnn3DLineWeldSymbolPermanentBackingStrip, "MR", 0, 0.2f, 2.45f},
        {eAnn3DLineWeldSymbolRemovableBackingStrip, "M", 0, 0.0f, 2.15f},
        {eAnn3DLineWeldSymbolRemovableBackingStrip, "M", 1, 0.0f, -2.15f},
    };
    for (const Case& c : cases)
    {
        Array<int> labelBreaks;
        Array<float> label;
        float advance = 0.0f;
        // The label alone, with the breaks left empty at the start, so they receive no leading 0
        // from the test. Its entries are then compared as stroke ends, directly after the 0 and 4
        // of the box.
        frame.StrokeString(1, &advance, 1.0f, 1.0f, String(c.label), labelBreaks, label, 0.0f, 1.0f, 0.0f, 0.0f);
        float top = 0.0f;
        for (std::size_t i = 1; i < label.Count(); i += 2)
            top = std::max(top, label[i]);
        const bool mr = std::string(c.label) == "MR";
        // MR is moved left by a fixed 1.0 in a box of half width 1.3. M is centred by half of its
        // own advance in a box of half width 1.0, so its shift depends on the font.
        const float shift = mr ? 1.0f : 0.5f * advance;
        const float half = mr ? 1.3f : 1.0f;

        Array<int> breaks;
        Array<float> points;
        float penX = 0.0f;
        float penY = c.penY;
        frame.DrawWeldSymbol(c.symbol, c.mirror, &penX, 1.0f, 1.0f, 1.0f, &penY, breaks, points);
        EXPECT_NEAR(penY, c.penEnd, 1e-6) << c.label << c.mirror;
        EXPECT_EQ(penX, 0.0f);
        const float s = c.mirror ? -1.0f : 1.0f;
        // The box is one stroke of four points and stays open where it meets the pen's line. With
        // the pen at 0.2 it rises to 2.0, and the pen ends at 2.45.
        ExpectPoints(Slice(points, 0, 4), {-half, c.penY, -half, c.penY + s * 1.8f, half, c.penY + s * 1.8f, half,
                                           c.penY});
        ASSERT_EQ(breaks.Count(), 2 + labelBreaks.Count()) << "the box, then every stroke of the label";
        for (std::size_t i = 0; i < labelBreaks.Count(); ++i)
            EXPECT_EQ(breaks[2 + i], 4 + labelBreaks[i]);
        // Upright on both sides: above, the base line 0.25 over the pen; below, the top 0.25 under it.
        const float baseline = c.mirror ? c.penY - 0.25f - top : c.penY + 0.25f;
        for (std::size_t i = 0; i < label.Count(); i += 2)
        {
            EXPECT_NEAR(points[8 + i], label[i] - shift, 1e-5);
            EXPECT_NEAR(points[8 + i + 1], label[i + 1] + baseline, 1e-5);
            const float y = points[8 + i + 1];
            EXPECT_TRUE(c.mirror ? (y <= 0 && y >= -1.8f) : (y >= c.penY && y <= c.penY + 1.8f)) << "in the box";
        }
    }
}

// ---- Whole layouts

TEST_F(LineWeldFrame, TheLayoutPutsTheLineTailAndAnchorWhereVersionFlipAndSideAsk)
{
    // The bare line is 11 long. Flipped it runs left, for 11, 9 or 8 depending on the flip
    // behaviour. The ISO staggered mark lengthens it by 4, 11 to 15 and 9 to 13, and sits with its
    // centre 2 before the end. Its points still run left to right when flipped. The anchor takes
    // left or right from the flip, and bottom when the arrow side is above the line.
    struct Case
    {
        const char* name;
        int version, flip;
        bool flipped, arrowAbove, iso, staggered;
        std::vector<float> line; // the reference line, the last stroke
        std::vector<float> mark; // the ISO mark, the first stroke
        eAnn3DOriginAnchorEnum anchor;
    } cases[] = {
        {"bare", 1, 0, false, false, false, false, {0, 0, 11, 0}, {}, eAnn3DOriginAnchorEnumTopLeft},
        {"flipped mirrorY", 1, 0, true, false, false, false, {0, 0, -11, 0}, {}, eAnn3DOriginAnchorEnumTopRight},
        {"flipped shiftX", 1, 1, true, false, false, false, {0, 0, -9, 0}, {}, eAnn3DOriginAnchorEnumTopRight},
        {"flipped inOrder", 2, 2, true, false, false, false, {0, 0, -8, 0}, {}, eAnn3DOriginAnchorEnumTopRight},
        {"arrow side above", 1, 0, false, true, false, false, {0, 0, 11, 0}, {}, eAnn3DOriginAnchorEnumBottomLeft},
        {"ISO staggered", 3, 0, false, false, true, true, {0, 0, 15, 0},
         {12.5f, 1.5f, 13.5f, 1.5f, 12.5f, -1.5f, 13.5f, -1.5f}, eAnn3DOriginAnchorEnumTopLeft},
        {"ISO staggered shiftX", 3, 1, true, false, true, true, {0, 0, -13, 0},
         {-11.5f, 1.5f, -10.5f, 1.5f, -11.5f, -1.5f, -10.5f, -1.5f}, eAnn3DOriginAnchorEnumTopRight},
        {"ISO staggered in version 2", 2, 0, false, false, true, true, {0, 0, 11, 0}, {},
         eAnn3DOriginAnchorEnumTopLeft},
    };
    for (const Case& c : cases)
    {
        Frame::SetDrawVersion(c.version);
        // The version has to be set before the flip behaviour: versions 2 and 3 replace the
        // behaviour with 2, and the rows that combine version 3 with behaviour 0 or 1 would
        // otherwise lay out as 2.
        Frame::SetFlipBehaviour(c.flip);
        WeldFixture f;
        if (c.flipped)
            f.Flip();
        f.display->SetArrowSideAboveLine(c.arrowAbove);
        if (c.staggered)
            f.weld->SetStaggeredWeld(true);
        if (c.iso)
            f.weld->SetStandard(eAnn3DLineWeldStandardTypeISO);
        Frame& frame = f.Build();
        ExpectWellFormed(f.breaks, f.points);
        ASSERT_EQ(f.Strokes(), c.mark.empty() ? 1u : 2u) << c.name;
        // The reference line is drawn after the marks, so it is the last stroke whatever came
        // before it, and the mark, if there is one, is stroke 0.
        ExpectPoints(f.Stroke(f.Strokes() - 1), c.line);
        if (!c.mark.empty())
            ExpectPoints(f.Stroke(0), c.mark);
        EXPECT_FLOAT_EQ(frame.GetFrameWidth(), std::fabs(c.line[2])) << c.name;
        // Without symbols both sides stay on the line, so the height is 0 even where the ISO mark
        // reaches 1.5 above and below.
        EXPECT_EQ(frame.GetFrameHeight(), 0.0) << c.name;
        EXPECT_EQ(frame.GetOwnAnchor(), c.anchor) << c.name;
    }
}

TEST_F(LineWeldFrame, SidesStackTheirSymbolsAndAFinishOnEachSideAddsALine)
{
    // Fillets with finish letters on both sides: the arrow side below, the other above, both at 5.
    WeldFixture f;
    f.weld->SetArrowSideSymbol(eAnn3DLineWeldSymbolFillet);
    f.weld->SetOtherSideSymbol(eAnn3DLineWeldSymbolFillet);
    f.weld->SetArrowSideFinishSymbol(eAnn3DLineWeldFinishSymbolGrinding);
    f.weld->SetOtherSideFinishSymbol(eAnn3DLineWeldFinishSymbolGrinding);
    f.weld->SetArrowSideSupplementalSymbol(eAnn3DLineWeldSupplementalSymbolFlush);
    Frame& frame = f.Build();
    ExpectWellFormed(f.breaks, f.points);
    // The arrow side is drawn first, so its fillet is stroke 0, hanging from the pen at x = 5. It
    // leaves the pen at -2, the flush follows 0.1 lower at -2.1, and its advance of 0.3 ends the
    // side at -2.3.
    ExpectPoints(f.Stroke(0), {4, 0, 4, -2, 6, 0, 4, 0});
    ExpectPoints(f.Stroke(1), {4, -2.1f, 6, -2.1f}); // the upright flush of version 1
    // |yA - yO| = 2.3 + 2.0, and a line spacing for each finish.
    EXPECT_NEAR(frame.GetFrameHeight(), 4.3 + 2 * 1.5, 1e-6);
    EXPECT_EQ(frame.GetOwnAnchor(), eAnn3DOriginAnchorEnumMiddleLeft) << "neither side stayed on the line";

    Frame::SetDrawVersion(2);
    Frame& tilted = f.Build();
    ExpectPoints(f.Stroke(1), {4.1f, -2.2f, 6.1f, -0.2f}); // the tilted flush, from the line
    // The tilted flush starts again from the line, which ends it at 1.2, and the finish letter
    // adds another 1.2. That gives 2.4 for the arrow side. The other side keeps its 2.0, and the
    // two finish letters add 1.5 each as before.
    EXPECT_NEAR(tilted.GetFrameHeight(), 2.4 + 2.0 + 2 * 1.5, 1e-6) << "the letter below stands 1.2 lower";
}

TEST_F(LineWeldFrame, StaggeredSymmetricAndIdentifiedWeldsMoveTheirSides)
{
    // Another standard staggers the side below the line by one text width, in version 3 only.
    for (int version : {3, 1})
    {
        Frame::SetDrawVersion(version);
        WeldFixture f;
        f.weld->SetArrowSideSymbol(eAnn3DLineWeldSymbolFillet);
        f.weld->SetOtherSideSymbol(eAnn3DLineWeldSymbolFillet);
        f.weld->SetJisStaggeredFilletWeld(true);
        f.Build();
        // A fillet's first point is one unit left of the pen, so 5 means a pen at 6 and 4 a pen at
        // 5: the stagger is one text width and leaves the side above the line where it was.
        EXPECT_FLOAT_EQ(f.Stroke(0)[0], version == 3 ? 5.0f : 4.0f) << "arrow side, below";
        EXPECT_FLOAT_EQ(f.Stroke(1)[0], 4.0f) << "other side, above";
    }

    // A symmetric spot weld: one circle across the line, the sides' marks at +-1.35 from one pen x.
    {
        WeldFixture f;
        f.weld->SetSymmetric(true);
        f.weld->SetArrowSideSymbol(eAnn3DLineWeldSymbolSpot);
        f.weld->SetOtherSideSymbol(eAnn3DLineWeldSymbolSpot);
        f.weld->SetArrowSideSupplementalSymbol(eAnn3DLineWeldSupplementalSymbolFlush);
        f.weld->SetOtherSideSupplementalSymbol(eAnn3DLineWeldSupplementalSymbolFlush);
        Frame& frame = f.Build();
        // The circle is drawn once for both sides, then come one flush for each side and the
        // reference line. Two separate spot symbols would show as a second stroke of 25 points.
        ASSERT_EQ(PointsPerStroke(f.breaks), (std::vector<int>{25, 2, 2, 2}));
        ExpectPoints(f.Stroke(0).size() ? std::vector<float>{f.Stroke(0)[0], f.Stroke(0)[1]} : std::vector<float>(),
                     {6.3f, 0});
        ExpectPoints(f.Stroke(1), {4, -1.45f, 6, -1.45f});
        ExpectPoints(f.Stroke(2), {4, 1.45f, 6, 1.45f});
        // Each side's mark starts at 1.35 and advances by 0.3, so the sides end 2 * 1.65 = 3.3
        // apart. The circle itself has radius 1.3 about (5, 0), which puts its first point at 6.3.
        EXPECT_NEAR(frame.GetFrameHeight(), 3.3, 1e-6);
    }

    // Version 3 with the identification line below and the arrow side below: rows and pens move 0.2 down.
    for (int version : {3, 2})
    {
        Frame::SetDrawVersion(version);
        WeldFixture f;
        f.display->SetIdentificationLine(true);
        f.display->SetIdentificationBelowReference(true);
        f.weld->SetArrowSideSymbol(eAnn3DLineWeldSymbolSquare);
        f.weld->SetArrowSideMainSize(String("1"));
        Frame& frame = f.Build();
        Array<int> sizeBreaks{0};
        Array<float> sizePoints;
        float advance = 0.0f;
        frame.StrokeString(1, &advance, 1.0f, 1.0f, String("1"), sizeBreaks, sizePoints, 0.0f, 1.0f, 0.0f, 0.0f);
        // The main size is drawn before the symbol, so the number of strokes in its glyph is the
        // index of the square's first bar. The glyph is measured with a leading 0, hence the 1
        // taken off.
        const std::size_t square = sizeBreaks.Count() - 1;
        // The size starts at 2 and ends after its advance, the symbol's pen stands 3 beyond that,
        // and the square's left bar is half a cell to the left of the pen.
        const float x = 2.0f + advance + 3.0f - 0.5f;
        const float y = version == 3 ? -0.2f : 0.0f;
        ExpectPoints(f.Stroke(square), {x, y, x, y - 2});
        // The size's strokes, the two bars and the reference line, plus eight dashes in version 3.
        // Version 2 ignores the identification line, so it has no dashes and no 0.2 shift.
        EXPECT_EQ(f.Strokes(), square + 3 + (version == 3 ? 8 : 0)) << "and the identification line's dashes";
        float low = 1e9f;
        for (int i = 0; i < f.breaks[1]; ++i)
            low = std::min(low, f.points[2 * i + 1]);
        EXPECT_NEAR(low, version == 3 ? -1.8f : -1.6f, 0.06f) << "the size's row (the glyph stands a little above it)";
    }
}

TEST_F(LineWeldFrame, ACompoundSideDrawsItsFigureAndItsSizeOnTheOuterRowInVersionThree)
{
    for (int version : {3, 2})
    {
        Frame::SetDrawVersion(version);
        WeldFixture f;
        f.weld->SetArrowSideSymbol(eAnn3DLineWeldSymbolSquare);
        f.weld->SetArrowSideCompoundWeld(1);
        f.weld->SetArrowSideCompoundMainSize(String("1"));
        Frame& frame = f.Build();
        ExpectWellFormed(f.breaks, f.points);
        Array<int> sizeBreaks{0};
        Array<float> sizePoints;
        float advance = 0.0f;
        frame.StrokeString(1, &advance, 1.0f, 1.0f, String("1"), sizeBreaks, sizePoints, 0.0f, 1.0f, 0.0f, 0.0f);
        // As the size is drawn first, its stroke count is also the index of the compound figure's
        // first stroke in version 3.
        const std::size_t sizeStrokes = sizeBreaks.Count() - 1;
        if (version == 3)
        {
            // The size on the arrow side's outer row, -1.6 - 2.85; the symbol 3 past its end, hanging below.
            float low = 0.0f;
            for (int i = 0; i < f.breaks[sizeStrokes]; ++i)
                low = std::min(low, f.points[2 * i + 1]);
            EXPECT_NEAR(low, -4.45f, 0.06f);
            const float x = 2.0f + advance + 3.0f - 0.5f;
            // The compound square figure turned over to hang below the line: the bar reaches -4.5
            // and the fillet joins it at -2.5, one stroke of four points.
            ExpectPoints(f.Stroke(sizeStrokes), {x, 0, x, -4.5f, x + 2, -2.5f, x, -2.5f});
            EXPECT_NEAR(frame.GetFrameHeight(), 2.8, 1e-6) << "the compound figure's advance";
        }
        else
        {
            // Before version 3 neither the compound size nor the compound figure: the plain square.
            EXPECT_EQ(PointsPerStroke(f.breaks), (std::vector<int>{2, 2, 2}));
            // With the compound size left out, no text pushes the symbol along. The square's pen
            // stays at 5, so its left bar is at 4.5.
            ExpectPoints(f.Stroke(0), {4.5f, 0, 4.5f, -2});
        }
    }
}

TEST_F(LineWeldFrame, TheGrooveGapTakesItsFormatsSizeAndUnusableSizesCountAsAbsent)
{
    Frame::SetDrawVersion(3);
    // A positive height in the gap's own format is used as it is, and the aspect does not change
    // how high the text becomes. An unset, negative or NaN height falls back to the display's text
    // height of 1.
    struct Case
    {
        double height, aspect; // of the gap's text format; 0: not set
        float textHeight;      // what the gap text is drawn with
    } cases[] = {{2.0, 0.0, 2.0f}, {2.0, 2.0, 2.0f}, {0.0, 0.0, 1.0f}, {-1.0, 0.0, 1.0f}, {NAN, NAN, 1.0f}};
    for (const Case& c : cases)
    {
        WeldFixture f;
        f.weld->SetArrowSideSymbol(eAnn3DLineWeldSymbolSingleV);
        f.weld->SetArrowSideGrooveGap(String("1"));
        Ann3DTextFormat* format = f.display->AddGrooveGapTextFormat();
        // NaN compares unequal to 0, so the NaN row does reach the setters. Only the zeros are
        // skipped, which leaves those attributes unset.
        if (c.height != 0.0)
            format->SetTextHeight(c.height);
        if (c.aspect != 0.0)
            format->SetTextAspect(c.aspect);
        f.Build();
        ExpectWellFormed(f.breaks, f.points);
        // The V hangs from 0 to -2; the gap's text, below it, is as high as its own format says.
        float low = 0.0f;
        // Stroke 0 is the V and the last stroke is the reference line. The glyphs lie between
        // breaks[1] and the next to last entry, where the reference line starts. For a height of 2
        // they reach down to -4, for 1 to -3.
        for (int i = f.breaks[1]; i < f.breaks[f.breaks.Count() - 2]; ++i)
            low = std::min(low, f.points[2 * i + 1]);
        EXPECT_NEAR(low, -2.0f - c.textHeight, 0.1f) << c.height;
    }
}

} // namespace
} // namespace rynadapter::test
