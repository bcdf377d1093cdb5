/*
 * Checks how strokes move from a frame's own 2D layout into the display: shifted between anchors,
 * turned and moved by the text direction and origin, and expressed in the axes of the display
 * plane. A ProbeFrame gets short point lists that are changed in place, so the expected
 * coordinates can be worked out by hand. The z list may stay empty while the layout is flat.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::Vector;

// The switch is static, so it outlives a single frame and is turned back to 0 on scope exit; the
// test for the switched-off state counts on that.
struct UseOriginAnchor
{
    explicit UseOriginAnchor(int on) { PMITessFrame::SetUseOriginAnchor(on); }
    ~UseOriginAnchor() { PMITessFrame::SetUseOriginAnchor(0); }
};

TEST(TessPlacement, AnchorShiftsMoveThePointsAndTheBox)
{
    UseOriginAnchor on(1);
    // A frame without its own anchor shifts by minus the given anchor point. Otherwise the shift
    // depends on both anchors: on a 4 by 2 frame, middle centre to bottom right moves by -2 and
    // +1, taking the first point from (1, 1) to (-1, 2).
    struct Case
    {
        varnel60::eAnn3DOriginAnchorEnum own, display;
        double anchorX, anchorY, width, height;
        double dx, dy;
    } cases[] = {
        {varnel60::eAnn3DOriginAnchorEnumUnset, varnel60::eAnn3DOriginAnchorEnumTopLeft, 3, 5, 0, 0, -3, -5},
        {varnel60::eAnn3DOriginAnchorEnumMiddleCentre, varnel60::eAnn3DOriginAnchorEnumBottomRight, 0, 0, 4,
         2, -2, 1},
        {varnel60::eAnn3DOriginAnchorEnumMiddleCentre, varnel60::eAnn3DOriginAnchorEnumMiddleCentre, 0, 0, 4,
         2, 0, 0},
        {varnel60::eAnn3DOriginAnchorEnumMiddleCentre, varnel60::eAnn3DOriginAnchorEnumUnset, 0, 0, 4, 2, 0,
         0},
    };
    for (const Case& c : cases)
    {
        varnel60::Ann3DDisplay display;
        // An unset anchor is not written, so the display keeps its initial state.
        if (!c.display.IsUnset())
            display.SetOriginAnchor(c.display);
        ProbeFrame frame(&display);
        frame.m_ownAnchor = c.own;
        frame.m_frameWidth = c.width;
        frame.m_frameHeight = c.height;
        Array<int> breaks{0, 2};
        Array<float> xy{1, 1, 2, 2}, z;
        double left = 0, right = 1, top = 1, bottom = 0, point[2] = {1, 1};
        frame.PlaceInDisplay(breaks, xy, z, c.anchorX, c.anchorY, &left, &right, &top, &bottom, point);
        EXPECT_EQ(frame.m_anchorOffsetX, c.dx);
        EXPECT_EQ(frame.m_anchorOffsetY, c.dy);
        EXPECT_EQ(xy[0], 1 + c.dx);
        EXPECT_EQ(xy[3], 2 + c.dy);
        EXPECT_EQ(left, c.dx);
        EXPECT_EQ(top, 1 + c.dy);
        EXPECT_EQ(point[0], 1 + c.dx);
        EXPECT_TRUE(z.IsEmpty());
        ExpectWellFormed(breaks, xy, z);
    }
}

TEST(TessPlacement, WithTheSwitchOffNothingShiftsAndTheOffsetIsKept)
{
    varnel60::Ann3DDisplay display;
    display.SetOriginAnchor(varnel60::eAnn3DOriginAnchorEnumBottomRight);
    ProbeFrame frame(&display);
    // A marker value: it must survive in the field and must not be added to the points either.
    frame.m_anchorOffsetX = 7;
    frame.m_frameWidth = 4;
    Array<int> breaks{0, 1};
    Array<float> xy{1, 1}, z;
    // One variable can serve as all four box sides because their results are not looked at.
    double scratch = 0;
    frame.PlaceInDisplay(breaks, xy, z, 3, 5, &scratch, &scratch, &scratch, &scratch, nullptr);
    EXPECT_EQ(frame.m_anchorOffsetX, 7);
    EXPECT_EQ(xy[0], 1);
}

// Places (1, 0) and (0, 1) and gives them back as 3D points.
std::vector<Vector> PlaceUnitPoints(varnel60::Ann3DDisplay& display)
{
    ProbeFrame frame(&display);
    Array<int> breaks{0, 2};
    Array<float> xy{1, 0, 0, 1}, z;
    double scratch = 0;
    frame.PlaceInDisplay(breaks, xy, z, 0, 0, &scratch, &scratch, &scratch, &scratch, nullptr);
    ExpectWellFormed(breaks, xy, z);
    std::vector<Vector> out;
    for (int i = 0; i < 2; ++i)
        out.emplace_back(xy[2 * i], xy[2 * i + 1], z.IsEmpty() ? 0.0 : z[i]);
    return out;
}

void ExpectNear(const Vector& a, const Vector& b)
{
    EXPECT_TRUE(Vector::Equal(a, b, 1e-6)) << a.X() << " " << a.Y() << " " << a.Z();
}

TEST(TessPlacement, TheTurnTakesItsSignFromTheDirection)
{
    // Directions (0, 1, 0) and (0, -1, 0) have the same cosine, so only the sign of y tells them
    // apart. A zero direction means no turn, and (3, 3, 0) shows that length does not matter.
    struct Case
    {
        Vector direction;
        Vector unitX; // where (1, 0) lands
    } cases[] = {
        {{0, 1, 0}, {0, 1, 0}},   {{0, -1, 0}, {0, -1, 0}}, {{1, 0, 0}, {1, 0, 0}},
        {{-1, 0, 0}, {-1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}},   {{3, 3, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}},
    };
    for (const Case& c : cases)
    {
        varnel60::Ann3DDisplay display;
        display.SetTextOrigin(Vector(10, 20, 0));
        display.SetTextDirection(c.direction);
        std::vector<Vector> placed = PlaceUnitPoints(display);
        ExpectNear(placed[0], Vector(10, 20, 0) + c.unitX);
        // The y axis stays a quarter turn anticlockwise from the x axis.
        ExpectNear(placed[1], Vector(10, 20, 0) + Vector(-c.unitX.Y(), c.unitX.X(), 0));
    }
}

TEST(TessPlacement, PointsAreExpressedInTheAxesOfATiltedPlane)
{
    varnel60::Ann3DDisplay display;
    varnel60::SurfacePosition* plane = display.AddDisplayPlane();
    plane->SetOrigin(Vector(1, 2, 3));
    // Length 2 must not scale the result. The y axis follows as z cross x, (0, 0, 1). Text origin
    // minus plane origin is (1, 0, 0), one unit along the normal, so layout point (1, 0) lands at
    // (1, 0, 1).
    plane->SetXAxis(Vector(0, 2, 0));
    plane->SetZAxis(Vector(1, 0, 0));
    // The text starts one unit along the plane's normal, running along the plane's own x axis.
    display.SetTextOrigin(Vector(2, 2, 3));
    display.SetTextDirection(Vector(0, 1, 0));
    std::vector<Vector> placed = PlaceUnitPoints(display);
    ExpectNear(placed[0], Vector(1, 0, 1));
    ExpectNear(placed[1], Vector(0, 1, 1));

    // Without origin and direction the layout stays 2D.
    varnel60::Ann3DDisplay flat;
    flat.AddDisplayPlane()->SetZAxis(Vector(1, 0, 0));
    std::vector<Vector> kept = PlaceUnitPoints(flat);
    ExpectNear(kept[0], Vector(1, 0, 0));
}

TEST(TessPlacement, APlaneThatCannotBeReadLeavesThePoints)
{
    varnel60::Ann3DDisplay display;
    // The plane gets an x axis but no z axis. The calls still return 0, so only the unchanged
    // point shows that no transform took place.
    display.AddDisplayPlane()->SetXAxis(Vector(1, 0, 0));
    ProbeFrame frame(&display);
    Vector p(4, 5, 6);
    EXPECT_EQ(frame.TransformPoint(p, Vector(), Vector(1, 0, 0), 1, 0), 0);
    EXPECT_EQ(p, Vector(4, 5, 6));
    EXPECT_EQ(frame.TransformPoint(p, Vector(), Vector(1, 0, 0), 0, 0), 0);
    Array<double> none;
    EXPECT_EQ(frame.TransformPoints(none, Vector(), Vector(), 0, 0), 0);
}

} // namespace
} // namespace rynadapter::test
