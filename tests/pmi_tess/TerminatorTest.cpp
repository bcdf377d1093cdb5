/*
 * Checks the figures drawn at the ends of leaders, first on their own and then spliced into a
 * display's leader curves. Draw gets one figure from PMITessFrame::DrawTerminator, and ToLocal
 * turns it back into the leader's axes in units of its size, so the same expected points serve
 * different leader angles. The later tests build leaders in an Ann3DDisplay, run DrawTerminators
 * or Tessellate and read the curves back, since those calls rewrite the leaders in place. The last
 * test settles which member frame of a composite does so.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "pmi_tess/LeaderChecks.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using Local = std::vector<std::pair<double, double>>;

const double kHalf15 = 0.26179938779914164;
// 0.5 times the cosine of 45 degrees, so (kR, kR) lies on the circle of radius 0.5. Cutting it to
// ten digits costs far less than the 1e-8 the comparisons allow.
const double kR = 0.3535533905;

// A figure in its own axes: (along, across) in sizes, for a leader from `tip` at `angle` radians.
Local ToLocal(const varnel_api::Array<double>& out, const double* tip, double angle, double size)
{
    Local local;
    const double c = std::cos(angle), s = std::sin(angle);
    for (std::size_t i = 0; i + 2 < out.Count(); i += 3)
    {
        const double dx = out[i] - tip[0], dy = out[i + 1] - tip[1];
        // Rotates by -angle about the tip and divides by the size: with angle 0, size 0.25 and tip
        // (1, 2), the point (1.25, 2) becomes (1, 0).
        local.emplace_back((dx * c + dy * s) / size, (-dx * s + dy * c) / size);
        EXPECT_EQ(out[i + 2], tip[2]);
    }
    return local;
}

// The neighbour is the leader's next point, 3 units from the tip, so (4, 2, 0.5) at angle 0. The
// size 0.25 has to be the same in both calls, or the local figure comes out scaled.
Local Draw(const eAnn3DArrow& arrow, double angle, double halfAngle = kHalf15, int sign = 1)
{
    const double tip[3] = {1.0, 2.0, 0.5};
    const double neighbour[3] = {tip[0] + 3 * std::cos(angle), tip[1] + 3 * std::sin(angle), 0.5};
    varnel_api::Array<double> out;
    PMITessFrame::DrawTerminator(arrow, 0.25, halfAngle, sign, tip, neighbour, out);
    return ToLocal(out, tip, angle, 0.25);
}

void ExpectLocal(const Local& actual, const Local& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i].first, expected[i].first, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, tolerance) << "point " << i;
    }
}

// An arc of radius 0.5 in steps of 15 degrees, both ends included: Circle(0, 24) has 25 points,
// the last on top of the first.
Local Circle(int from, int to, double centreAcross = 0.0)
{
    Local points;
    for (int k = from; k <= to; ++k)
        points.emplace_back(0.5 * std::cos(k * M_PI / 12), centreAcross + 0.5 * std::sin(k * M_PI / 12));
    return points;
}

Local Join(std::initializer_list<Local> parts)
{
    Local all;
    for (const Local& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The figures as the shapes are drawn by hand, in sizes, for a half angle of 15 degrees.
TEST(Terminators, EachShapeGivesItsPointsAlongTheLeader)
{
    const double w = 1.0 / std::cos(kHalf15), t = std::tan(kHalf15);
    Local integral = Circle(3, 13, 1.0);
    // The hook runs down steps 25 to 15 of the lower circle, with 25 written as step 1 and 24 as
    // (0.5, -1). They are steps 13 to 3 of the upper circle mirrored through the tip.
    Local hook = {{0.5 * std::cos(M_PI / 12), -1 + 0.5 * std::sin(M_PI / 12)}, {0.5, -1}};
    for (int k = 23; k >= 15; --k)
        hook.emplace_back(0.5 * std::cos(k * M_PI / 12), -1 + 0.5 * std::sin(k * M_PI / 12));
    Local back(hook.rbegin(), hook.rend());
    // The hook is retraced so that the line is back at its start before it goes to the tip: 11 +
    // 11 + 11 + 1 = 34 points.
    integral = Join({integral, hook, back, {{0, 0}}});
    const struct
    {
        eAnn3DArrow arrow;
        // Each figure is one unbroken line, so parts are drawn there and back. eAnn3DArrowXOrigin
        // leaves its circle at step 3 (45 degrees), crosses to the opposite side and returns, then
        // does the same at step 9 (135 degrees).
        Local points;
    } cases[] = {
        {eAnn3DArrowOpen, {{w, t}, {0, 0}, {w, -t}, {0, 0}}},
        {eAnn3DArrowWedge, {{w, t}, {0, 0}, {w, -t}, {0, 0}}},
        {eAnn3DArrowClosed, {{0, 0}, {w, t}, {w, -t}, {0, 0}}},
        {eAnn3DArrowClosedSolid, {{1, 0}, {w, t}, {0, 0}, {w, -t}, {1, 0}}},
        {eAnn3DArrowOpenDouble,
         {{w, t}, {0, 0}, {w, -t}, {0, 0}, {1, 0}, {1 + w, t}, {1, 0}, {1 + w, -t}, {1, 0}}},
        {eAnn3DArrowClosedDouble,
         {{0, 0}, {w, t}, {w, -t}, {0, 0}, {1, 0}, {1, 0}, {1 + w, t}, {1 + w, -t}, {1, 0}}},
        {eAnn3DArrowClosedDoubleSolid,
         {{1, 0}, {w, t}, {0, 0}, {w, -t}, {1, 0}, {1 + w, t}, {2, 0}, {1 + w, t}, {1, 0}, {1 + w, -t}, {2, 0}}},
        {eAnn3DArrowBox, {{.5, 0}, {.5, .5}, {-.5, .5}, {-.5, -.5}, {.5, -.5}, {.5, 0}, {0, 0}}},
        {eAnn3DArrowSolidBox, {{.5, 0}, {.5, .5}, {-.5, .5}, {-.5, -.5}, {.5, -.5}, {.5, 0}}},
        {eAnn3DArrowOrigin, Join({Circle(0, 24), {{0, 0}}})},
        {eAnn3DArrowDot, Join({Circle(0, 24), {{.5, 0}}})},
        {eAnn3DArrowXOrigin,
         Join({Circle(0, 3), {{-kR, -kR}, {kR, kR}}, Circle(4, 9), {{kR, -kR}, {-kR, kR}}, Circle(10, 24),
               {{.5, 0}}})},
        {eAnn3DArrowDatum, {{1, 0}, {0, t}, {0, -t}, {1, 0}}},
        {eAnn3DArrowCross, {{-kR, -kR}, {kR, kR}, {0, 0}}},
        {eAnn3DArrowX, {{-kR, -kR}, {kR, kR}, {0, 0}, {-kR, kR}, {kR, -kR}, {0, 0}}},
        {eAnn3DArrowPlus, {{0, .5}, {0, -.5}, {0, 0}, {-.5, 0}}},
        {eAnn3DArrowIntegral, integral},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arrow.GetName().ToUTF8());
        ExpectLocal(Draw(c.arrow, 0.0), c.points, 1e-8);
    }
}

// Every type: its point count, where it ends, the same figure for a leader at 30 degrees, and its
// symmetry about the leader (Cross and Integral about the tip).
TEST(Terminators, EveryTypeHasItsCountEndTurnsWithTheLeaderAndIsSymmetric)
{
    const struct
    {
        eAnn3DArrow arrow;
        // Filled shapes add fill lines to an outline: 43 is 19 lines of two points plus the 5 of
        // eAnn3DArrowClosedSolid, and for the double arrow 2 * 38 + 11 gives 87.
        std::size_t count;
        double endAlong;
        bool aboutTheTip;
    } cases[] = {
        {eAnn3DArrowOpen, 4, 0, false},           {eAnn3DArrowWedge, 4, 0, false},
        {eAnn3DArrowClosed, 4, 0, false},         {eAnn3DArrowClosedSolid, 5, 1, false},
        {eAnn3DArrowFilled, 43, 1, false},        {eAnn3DArrowOpenDouble, 9, 1, false},
        {eAnn3DArrowClosedDouble, 9, 1, false},   {eAnn3DArrowClosedDoubleSolid, 11, 2, false},
        {eAnn3DArrowFilledDouble, 87, 2, false},  {eAnn3DArrowBox, 7, 0, false},
        {eAnn3DArrowSolidBox, 6, .5, false},      {eAnn3DArrowFilledBox, 45, .5, false},
        {eAnn3DArrowOrigin, 26, 0, false},        {eAnn3DArrowSolidOrigin, 26, .5, false},
        {eAnn3DArrowFilledOrigin, 50, .5, false}, {eAnn3DArrowXOrigin, 30, .5, false},
        {eAnn3DArrowDot, 26, .5, false},          {eAnn3DArrowFilledDot, 50, .5, false},
        {eAnn3DArrowDatum, 4, 1, false},          {eAnn3DArrowFilledDatum, 42, 1, false},
        {eAnn3DArrowCross, 3, 0, true},           {eAnn3DArrowX, 6, 0, false},
        {eAnn3DArrowPlus, 4, -.5, false},         {eAnn3DArrowIntegral, 34, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arrow.GetName().ToUTF8());
        const Local flat = Draw(c.arrow, 0.0);
        ASSERT_EQ(flat.size(), c.count);
        EXPECT_NEAR(flat.back().first, c.endAlong, 1e-8);
        EXPECT_NEAR(flat.back().second, 0.0, 1e-8);
        ExpectLocal(Draw(c.arrow, M_PI / 6), flat, 1e-6);

        // Rounds to whole millionths, so that points differing only by rounding noise compare
        // equal: 0.2679492 becomes 267949.
        auto key = [](double a, double b) { return std::make_pair(std::round(a * 1e6), std::round(b * 1e6)); };
        std::vector<std::pair<double, double>> points, images; // as sets: some points repeat
        for (const auto& p : flat)
        {
            points.push_back(key(p.first, p.second));
            images.push_back(c.aboutTheTip ? key(-p.first, -p.second) : key(p.first, -p.second));
        }
        for (auto* list : {&points, &images})
        {
            // Mirroring changes the order in which the points come, so both lists are sorted and
            // stripped of repeats before they are compared.
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        EXPECT_EQ(points, images);
    }
}

TEST(Terminators, FillLinesRunNineteenTimesAndTheHalfAngleLimitDrawsNothing)
{
    const Local filled = Draw(eAnn3DArrowFilled, 0.0);
    const double w = 1.0 / std::cos(kHalf15), t = std::tan(kHalf15);
    EXPECT_NEAR(filled[0].first, 0.05 * w, 1e-8);
    EXPECT_NEAR(filled[0].second, 0.05 * t, 1e-8);
    // With two points to a line, index 37 ends the nineteenth, which stands at 19 * 0.05 = 0.95 of
    // the edge.
    EXPECT_NEAR(filled[37].first, 0.95 * w, 1e-6);
    EXPECT_NEAR(filled[37].second, -0.95 * t, 1e-6);
    const Local box = Draw(eAnn3DArrowFilledBox, 0.0);
    EXPECT_NEAR(box[0].first, -0.5, 1e-12);
    EXPECT_NEAR(box[38].first, 0.45, 1e-12);
    EXPECT_NEAR(box[39].second, 0.5, 1e-12);

    // The first value is the limit itself, slightly below the floating-point pi / 2, and already
    // draws nothing. Towards a right angle the cosine nears 0, so w and t would grow without
    // bound.
    for (double h : {1.57079632679485, M_PI / 2, 2.0})
    {
        EXPECT_TRUE(Draw(eAnn3DArrowOpen, 0.0, h).empty());
        EXPECT_TRUE(Draw(eAnn3DArrowFilledDatum, 0.0, h).empty());
    }
    EXPECT_EQ(Draw(eAnn3DArrowOpen, 0.0, 1.5707963267948).size(), 4u);
}

TEST(Terminators, PlacementOutTurnsTheFigureAwayFromTheLeader)
{
    const double w = 1.0 / std::cos(kHalf15), t = std::tan(kHalf15);
    // With sign -1 only the along coordinate is negated; the across one stays, so the barbs keep
    // their order.
    ExpectLocal(Draw(eAnn3DArrowOpen, M_PI / 6, kHalf15, -1), {{-w, t}, {0, 0}, {-w, -t}, {0, 0}}, 1e-6);
    // A dot starts on the far side and runs the other way round, back to where it started.
    const Local dot = Draw(eAnn3DArrowDot, 0.0, kHalf15, -1);
    ExpectLocal({dot[0], dot[1], dot.back()},
                {{-0.5, 0}, {-0.5 * std::cos(M_PI / 12), 0.5 * std::sin(M_PI / 12)}, {-0.5, 0}}, 1e-8);
}

// ---- Spliced into the display's leaders

TEST(Terminators, AnOpenArrowWithNeitherLengthNorAngleReplacesTheFirstPoint)
{
    Ann3DDisplay display;
    Ann3DLeader* leader = AddLeader(display, {20, -0.5, 0, 30, -0.5, 0, 30, 5, 0}, 3, eAnn3DArrowOpen);
    // Placed "out", the barbs lie beyond the tip.
    Ann3DLeader* out = AddLeader(display, {20, -0.5, 0, 30, -0.5, 0}, 3, eAnn3DArrowOpen);
    out->SetArrowPlacement(varnel_api::String("out"));
    ProbeFrame frame(&display);
    frame.DrawTerminators();
    // With no length or angle set, the figure falls back to a size of 0.002 and a half angle of 15
    // degrees.
    const double a = 0.002 / std::cos(kHalf15), b = 0.002 * std::tan(kHalf15);
    // Four figure points take the place of the first leader point. The last of them is the tip
    // itself, so the line runs on to (30, -0.5) without a gap.
    ExpectValues(CurveValues(leader),
                 {20 + a, -0.5 + b, 0, 20, -0.5, 0, 20 + a, -0.5 - b, 0, 20, -0.5, 0, 30, -0.5, 0, 30, 5, 0});
    ExpectValues(CurveValues(out), {20 - a, -0.5 + b, 0, 20, -0.5, 0, 20 - a, -0.5 - b, 0, 20, -0.5, 0, 30, -0.5, 0});
}

TEST(Terminators, LeadersThatDrawNothingKeepTheirPoints)
{
    struct Case
    {
        const char* name;
        std::vector<double> points;
        eAnn3DArrow arrow;
        // The full opening angle, which is halved before use: 2 * 1.57079632679485 lands exactly
        // on the limit, and 3.5 gives 1.75, beyond it.
        double arrowAngle; // 0: none
    } cases[] = {
        {"None", {0, 0, 0, 1, 0, 0}, eAnn3DArrowNone, 0},
        {"Unset", {0, 0, 0, 1, 0, 0}, eAnn3DArrowUnset, 0},
        {"one point", {0, 0, 0}, eAnn3DArrowOpen, 0},
        {"arrow at the half-angle limit", {0, 0, 0, 1, 0, 0}, eAnn3DArrowOpen, 2 * 1.57079632679485},
        {"datum at the half-angle limit", {0, 0, 0, 1, 0, 0}, eAnn3DArrowDatum, 3.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ann3DDisplay display;
        Ann3DLeader* leader = AddLeader(display, c.points, 3, c.arrow);
        if (c.arrowAngle != 0)
            leader->SetArrowAngle(c.arrowAngle);
        ProbeFrame frame(&display);
        frame.m_leaderMode = 2;
        frame.DrawTerminators();
        ExpectValues(CurveValues(leader), c.points);
    }
    // A leader with an arrow type but no curve must not be given one.
    Ann3DDisplay display;
    display.AddLeader()->SetArrowType(eAnn3DArrowOpen);
    ProbeFrame frame(&display);
    frame.DrawTerminators();
    EXPECT_FALSE(display.GetLeader(0)->HasCurve());
}

TEST(Terminators, SizesAnglesBothEndsAndDimensionsOfTheLeader)
{
    // A dot of diameter 0.004 on a 2D leader: a circle of radius 0.001, written back as pairs.
    {
        Ann3DDisplay display;
        Ann3DLeader* leader = AddLeader(display, {0, 0, 5, 0}, 2, eAnn3DArrowDot);
        leader->SetDotDiameter(0.004);
        // The dot must ignore the arrow length: its size is 0.004 / 2 = 0.002 and its radius half
        // of that. A size of 9 would put v[0] at 4.5.
        leader->SetArrowLength(9.0);
        ProbeFrame frame(&display);
        frame.DrawTerminators();
        const std::vector<double> v = CurveValues(leader);
        // The dot's 26 points and the leader's second point, two values each, so v[52] is the x of
        // that second point.
        ASSERT_EQ(v.size(), 2u * 27);
        EXPECT_NEAR(v[0], 0.001, 1e-12);
        EXPECT_NEAR(v[12], 0.0, 1e-12);
        EXPECT_NEAR(v[13], 0.001, 1e-12);
        EXPECT_EQ(v[52], 5.0);
        EXPECT_EQ(leader->GetCurve()->GetDimension(), 2);
    }
    // Mode 2, two points, length 1 and angle 90 degrees: the first figure, then the last, nothing between.
    {
        Ann3DDisplay display;
        Ann3DLeader* leader = AddLeader(display, {0, 0, 0, 10, 0, 0}, 3, eAnn3DArrowClosed);
        leader->SetArrowLength(1.0);
        leader->SetArrowAngle(M_PI / 2);
        ProbeFrame frame(&display);
        frame.m_leaderMode = 2;
        frame.DrawTerminators();
        // Half of 90 degrees gives t = 1 and w of about 1.414. At the far end the leader runs
        // towards -x, which negates both coordinates, so (w, t) lands at (10 - w, -t).
        const double w = 1.0 / std::cos(M_PI / 4), t = std::tan(M_PI / 4);
        ExpectValues(CurveValues(leader), {0,      0,  0, w,      t, 0, w,      -t, 0, 0,  0, 0,
                                           10,     0,  0, 10 - w, -t, 0, 10 - w, t, 0, 10, 0, 0},
                     1e-6);
    }
    // A first segment of zero length points the figure along +x.
    {
        Ann3DDisplay display;
        Ann3DLeader* leader = AddLeader(display, {1, 1, 0, 1, 1, 0, 1, 4, 0}, 3, eAnn3DArrowPlus);
        ProbeFrame frame(&display);
        frame.DrawTerminators();
        // The direction is not taken from the next distinct point: along +y the plus would end at
        // (1, 0.999), not at (0.999, 1). The doubled point stays in the curve.
        ExpectValues(CurveValues(leader), {1, 1.001, 0, 1, 0.999, 0, 1, 1, 0, 0.999, 1, 0, 1, 1, 0, 1, 4, 0});
    }
}

TEST(Terminators, TessellateDrawsThemOnceForAFrameOutsideACompositeOrForItsLastMember)
{
    struct Case
    {
        int members;
        int index;
        // True without a composite and for index members - 1. Drawing rewrites the curve, so a
        // second run on the same display would take a barb for the tip.
        bool drawn;
    } cases[] = {{0, -1, true}, {3, 0, false}, {3, 1, false}, {3, 2, true}};
    for (const Case& c : cases)
    {
        GDE composite;
        for (int i = 0; i < c.members; ++i)
            composite.AddGdeInstanceURI(varnel_api::String("#m"));
        FeatureControlFrame fcf;
        Ann3DDisplay display;
        // Well away from the frame, so that fitting leaves the leader alone.
        Ann3DLeader* leader = AddLeader(display, {0, 5, 0, 1, 5, 0}, 3, eAnn3DArrowOpen);
        PMITessFcfFrame frame(&fcf, &display, c.members ? &composite : nullptr, c.index);
        frame.Tessellate();
        // Drawn, the open arrow's four points and the second leader point make 5 * 3 = 15 values;
        // untouched, two points keep 6.
        EXPECT_EQ(CurveValues(leader).size(), c.drawn ? 15u : 6u) << c.index;
    }
}

} // namespace
} // namespace rynadapter::test
