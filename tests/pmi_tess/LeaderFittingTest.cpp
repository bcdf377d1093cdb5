/*
 * Checks how leader polylines are fitted to the box around an annotation's text. A fitted leader
 * starts at its far end and ends on the box. ClipLeadersToFrame cuts or lengthens the first
 * leader, while RerouteLeaders can also turn a leader round or split one that crosses the box into
 * two. Both change the leaders inside the display, so the tests read the curves back from there.
 */
#include <gtest/gtest.h>

#include "pmi_tess/LeaderChecks.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{

// Box (left 0, right 10, top 5, bottom 0) throughout.
TEST(LeaderFitting, TheFirstLeaderIsCutLengthenedOrLosesItsCurveAtTheBox)
{
    struct Case
    {
        const char* name;
        // Clip points follow from the slope: from (20, 8) to (6, 1) the line falls 0.5 per unit of
        // x, so at the right edge, x = 10, y is 3. A leader ending short at x = 14 is carried on
        // to 10 in its last direction. Points after the first entry are dropped, and a clip point
        // equal to the point before it is not added twice.
        std::vector<double> points;
        int dimension;
        // Matters in the rows that run along an edge: with 1 the leader ends at the corner (0, 0),
        // with 0 it keeps its end at (5, 0).
        int outlineFlag;
        std::vector<double> expected; // empty: the curve is deleted
    } cases[] = {
        {"cut where it enters", {20, 2, 0, 5, 2, 0}, 3, 0, {20, 2, 0, 10, 2, 0}},
        {"short of the box", {20, 2, 0, 14, 2, 0}, 3, 0, {20, 2, 0, 10, 2, 0}},
        {"starts inside", {5, 2, 0, 20, 2, 0}, 3, 0, {}},
        {"one point", {20, 2, 0}, 3, 0, {20, 2, 0}},
        {"2D curve", {20, 2, 5, 2}, 2, 0, {20, 2, 10, 2}},
        {"later points dropped", {30, 8, 1, 20, 2, 1, 5, 2, 1, 4, 1, 1}, 3, 0, {30, 8, 1, 20, 2, 1, 10, 2, 1}},
        {"clip point on the kept point", {10, 2, 0, 5, 2, 0}, 3, 0, {10, 2, 0}},
        {"vertical, from above", {5, 20, 0, 5, 3, 0}, 3, 0, {5, 20, 0, 5, 5, 0}},
        {"right edge, sloped", {20, 8, 0, 6, 1, 0}, 3, 0, {20, 8, 0, 10, 3, 0}},
        {"top edge, steep", {12, 20, 0, 6, 2, 0}, 3, 0, {12, 20, 0, 7, 5, 0}},
        {"left edge", {-8, 4, 0, 4, 1, 0}, 3, 0, {-8, 4, 0, 0, 2, 0}},
        {"bottom edge", {4, -6, 0, 5, 1, 0}, 3, 0, {4, -6, 0, 5 - 1.0 / 7.0, 0, 0}},
        {"along an edge, no outline", {-5, 0, 0, 5, 0, 0}, 3, 0, {-5, 0, 0, 5, 0, 0}},
        {"along an edge, outline", {-5, 0, 0, 5, 0, 0}, 3, 1, {-5, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        varnel60::Ann3DDisplay display;
        varnel60::Ann3DLeader* leader = AddLeader(display, c.points, c.dimension);
        ProbeFrame frame(&display);
        // The constructor derives this flag from the display, so the row's value has to be set
        // afterwards.
        frame.m_outlineFlag = c.outlineFlag;
        frame.ClipLeadersToFrame(0, 10, 5, 0);
        EXPECT_EQ(leader->HasCurve(), !c.expected.empty());
        if (!c.expected.empty())
        {
            ExpectValues(CurveValues(leader), c.expected, 1e-6);
            EXPECT_EQ(leader->GetCurve()->GetDimension(), c.dimension);
        }
    }
}

// The three leaders are identical, so the only reason for a different result is their place in the
// display.
TEST(LeaderFitting, OnlyTheFirstLeaderIsClippedAndOnesWithoutCurveOrOfOtherDimensionsStay)
{
    varnel60::Ann3DDisplay display;
    varnel60::Ann3DLeader* first = AddLeader(display, {20, 2, 0, 5, 2, 0});
    varnel60::Ann3DLeader* second = AddLeader(display, {20, 2, 0, 5, 2, 0});
    varnel60::Ann3DLeader* third = AddLeader(display, {20, 2, 0, 5, 2, 0});
    ProbeFrame frame(&display);
    frame.ClipLeadersToFrame(0, 10, 5, 0);
    ExpectValues(CurveValues(first), {20, 2, 0, 10, 2, 0});
    ExpectValues(CurveValues(second), {20, 2, 0, 5, 2, 0});
    ExpectValues(CurveValues(third), {20, 2, 0, 5, 2, 0});

    varnel60::Ann3DLeader bare;
    // Calls the step for a single leader directly. A leader without a curve gets none, and a curve
    // of dimension 4 keeps its values.
    frame.FitLeaderToBox(&bare, 0, 10, 5, 0);
    EXPECT_FALSE(bare.HasCurve());
    varnel60::Ann3DDisplay other;
    varnel60::Ann3DLeader* fourD = AddLeader(other, {20, 2, 0, 0, 5, 2, 0, 0}, 4);
    frame.FitLeaderToBox(fourD, 0, 10, 5, 0);
    ExpectValues(CurveValues(fourD), {20, 2, 0, 0, 5, 2, 0, 0});
}

struct RerouteCase
{
    const char* name;
    std::vector<double> points;
    int dimension;
    // Mode 2 lets the new leader take over the arrow, if there is one, and then drops to 1.
    // Without an arrow it stays at 2.
    int leaderMode;
    varnel60::eAnn3DArrow arrow;
    // The edges at which the leaders end. They can lie outside the box used to find the crossing:
    // with 5.5 and -0.5 the two halves stop 0.5 away from a box that spans 0 to 5.
    float clipTop, clipBottom;
    std::vector<double> source;
    std::vector<double> made; // the new leader's points, empty for none
    bool madeHasArrow;
    int leaderModeAfter;
};

TEST(LeaderFitting, RerouteSplitsLeadersThroughTheBoxAndFitsTheOthersToTheClipBox)
{
    using varnel60::eAnn3DArrowOpen;
    using varnel60::eAnn3DArrowUnset;
    // A leader from x = -10 to 20 keeps its start and ends at 0, while the new one runs backwards
    // from 20 to 10, so both end at the box. One that starts on the edge is turned round instead
    // of split. Unlike in ClipLeadersToFrame, a leader that stops short of the box is not
    // lengthened. Curves off the plane z = 0 stay unchanged, even when a later point is off by
    // only 2e-6.
    const RerouteCase cases[] = {
        {"through, mode 1", {-10, 2, 0, 20, 2, 0}, 3, 1, eAnn3DArrowOpen, 5, 0,
         {-10, 2, 0, 0, 2, 0}, {20, 2, 0, 10, 2, 0}, false, 1},
        {"through, mode 2 with an arrow", {-10, 2, 0, 20, 2, 0}, 3, 2, eAnn3DArrowOpen, 5, 0,
         {-10, 2, 0, 0, 2, 0}, {20, 2, 0, 10, 2, 0}, true, 1},
        {"through, mode 2 without an arrow", {-10, 2, 0, 20, 2, 0}, 3, 2, eAnn3DArrowUnset, 5, 0,
         {-10, 2, 0, 0, 2, 0}, {20, 2, 0, 10, 2, 0}, false, 2},
        {"through, to the clip box", {5, -10, 0, 5, 20, 0}, 3, 1, eAnn3DArrowUnset, 5.5f, -0.5f,
         {5, -10, 0, 5, -0.5, 0}, {5, 20, 0, 5, 5.5, 0}, false, 1},
        {"through, 2D", {-10, 2, 20, 2}, 2, 1, eAnn3DArrowUnset, 5, 0, {-10, 2, 0, 2}, {20, 2, 10, 2}, false, 1},
        {"starts on the edge", {10, 2, 0, 20, 2, 0}, 3, 1, eAnn3DArrowUnset, 5, 0, {20, 2, 0, 10, 2, 0}, {}, false, 1},
        {"ends inside", {20, 2, 0, 5, 2, 0}, 3, 1, eAnn3DArrowUnset, 5, 0, {20, 2, 0, 10, 2, 0}, {}, false, 1},
        {"misses the box", {20, 2, 0, 14, 2, 0}, 3, 1, eAnn3DArrowUnset, 5, 0, {20, 2, 0, 14, 2, 0}, {}, false, 1},
        {"first point off z = 0", {-10, 2, 1e-5, 20, 2, 1e-5}, 3, 1, eAnn3DArrowUnset, 5, 0,
         {-10, 2, 1e-5, 20, 2, 1e-5}, {}, false, 1},
        {"a point off the plane", {-10, 2, 0, 20, 2, 2e-6}, 3, 1, eAnn3DArrowUnset, 5, 0,
         {-10, 2, 0, 20, 2, 2e-6}, {}, false, 1},
    };
    for (const RerouteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        varnel60::Ann3DDisplay display;
        varnel60::Ann3DLeader* leader = AddLeader(display, c.points, c.dimension, c.arrow);
        // Id and stub length are set to see what the new leader inherits: the stub length is
        // copied, the id is not.
        leader->SetId(varnel_api::String("source"));
        leader->SetStubLength(0.25);
        ProbeFrame frame(&display);
        frame.m_leaderMode = c.leaderMode;
        frame.RerouteLeaders(0, 10, 5, 0, c.clipTop, c.clipBottom);
        ExpectValues(CurveValues(leader), c.source, 1e-6);
        ASSERT_EQ(display.NumberOfLeaders(), c.made.empty() ? 1u : 2u);
        EXPECT_EQ(frame.m_leaderMode, c.leaderModeAfter);
        // Without a split there is no second leader to look at.
        if (c.made.empty())
            continue;
        const varnel60::Ann3DLeader* made = display.GetLeader(1);
        ExpectValues(CurveValues(made), c.made, 1e-6);
        EXPECT_EQ(made->GetCurve()->GetDimension(), c.dimension);
        EXPECT_EQ(made->HasArrowType(), c.madeHasArrow);
        EXPECT_NE(made->GetId(), varnel_api::String("source"));
        EXPECT_EQ(made->GetStubLength(), 0.25);
    }
}

// A curve of dimension 4 makes CopyLeaderReversed return false, and the target is left without a
// curve rather than with a partial one.
TEST(LeaderFitting, ACurveOfAnotherDimensionIsNotCopied)
{
    varnel60::Ann3DDisplay display;
    varnel60::Ann3DLeader* source = AddLeader(display, {1, 2, 3, 4, 5, 6, 7, 8}, 4);
    ProbeFrame frame(&display);
    varnel60::Ann3DLeader target;
    EXPECT_FALSE(frame.CopyLeaderReversed(source, &target));
    EXPECT_FALSE(target.HasCurve());
}

} // namespace
} // namespace rynadapter::test
