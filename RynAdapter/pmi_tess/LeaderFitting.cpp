// Leaders cut, lengthened, reversed or split so that they end at the frame's box.
#include <cmath>
#include <memory>
#include <vector>

#include "pmi_tess/LeaderCurve.h"
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{
namespace
{
// Box edges and tests are single precision, as the frames hand their boxes over.
struct Box
{
    // y grows upwards: the tests below need left < right and bottom < top.
    float left, right, top, bottom;
};

struct Point
{
    double x, y, z;
};

Point PointAt(const LeaderCurve& curve, std::size_t i)
{
    const double* p = curve.Point(i);
    return {p[0], p[1], p[2]};
}

void AppendPoint(varnel_api::Array<double>& values, const Point& p)
{
    values.Append(p.x);
    values.Append(p.y);
    values.Append(p.z);
}

// Strict on all four sides, so a point lying on an edge is not inside. A leader that already
// starts on the edge is therefore not deleted by FitToBox.
bool Inside(const Box& box, const Point& p)
{
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    return box.left < x && x < box.right && box.bottom < y && y < box.top;
}

// Edges count here, with a small margin, so a leader end placed exactly on the box is recognised
// as touching it.
bool InsideGrown(const Box& box, const Point& p)
{
    const float grow = 1e-6f;
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    return box.left - grow <= x && x <= box.right + grow && box.bottom - grow <= y && y <= box.top + grow;
}

// 3: the segment crosses the edge; 2: it runs along it; 1: parallel to it; 0: they do not meet.
int EdgeCode(float sx, float sy, float ex, float ey, float q0x, float q0y, float q1x, float q1y)
{
    // Solves s + t * d = q0 + u * q for the segment and the edge. For (0, 0) to (4, 0) against the
    // edge (2, 1) to (2, -1), the denominator is -8 and both numerators are -4, so t = u = 0.5 and
    // the code is 3.
    const float dx = ex - sx, dy = ey - sy;
    const float qx = q1x - q0x, qy = q1y - q0y;
    const float rx = sx - q0x, ry = sy - q0y;
    const float denominator = dx * qy - dy * qx;
    const float tNumerator = ry * qx - rx * qy;
    const float uNumerator = dx * ry - dy * rx;
    // Must come before the divisions. A segment of zero length also ends here, so it gets 1 or 2
    // and never counts as a crossing.
    if (denominator == 0.0f)
        return std::fabs(tNumerator) < 1e-6f && std::fabs(uNumerator) < 1e-6f ? 2 : 1;
    const float t = tNumerator / denominator, u = uNumerator / denominator;
    // Both ranges are closed, so merely touching an edge with an end point is a crossing. FitToBox
    // relies on this when it tests a leader lengthened exactly up to the edge.
    return 0.0f <= t && t <= 1.0f && 0.0f <= u && u <= 1.0f ? 3 : 0;
}

// A segment running along an edge only counts for a frame that draws its box.
bool SegmentMeetsBox(const Box& b, const Point& s, const Point& e, int outlineFlag)
{
    // A segment wholly inside crosses no edge, so it has to be accepted before the edge codes are
    // looked at.
    if (Inside(b, s) && Inside(b, e))
        return true;
    const float sx = static_cast<float>(s.x), sy = static_cast<float>(s.y);
    const float ex = static_cast<float>(e.x), ey = static_cast<float>(e.y);
    const int codes[] = {
        EdgeCode(sx, sy, ex, ey, b.left, b.top, b.left, b.bottom),
        EdgeCode(sx, sy, ex, ey, b.left, b.bottom, b.right, b.bottom),
        EdgeCode(sx, sy, ex, ey, b.left, b.top, b.right, b.top),
        EdgeCode(sx, sy, ex, ey, b.right, b.top, b.right, b.bottom),
    };
    bool crosses = false, along = false;
    for (int code : codes)
    {
        crosses = crosses || code == 3;
        along = along || code == 2;
    }
    // A segment along the top edge still crosses the left and right edges at the corners. With a
    // box from (0, 0) to (10, 5), the segment (-2, 5) to (12, 5) gives code 3 twice and code 2
    // once, so the outline flag decides.
    return crosses && (outlineFlag == 1 || !along);
}

// Where the line through E, followed from E towards S, leaves the box.
Point ClipPoint(const Box& b, const Point& s, const Point& e)
{
    // With a box from (0, 0) to (10, 4) and E (5, 2): S (15, 4) has slope 0.2, flatter than the
    // corner direction, and leaves through the right side at (10, 3). S (7, 10) has slope 4,
    // steeper than the corner, and leaves through the top at (5.5, 4).
    const float dx = static_cast<float>(s.x - e.x), dy = static_cast<float>(s.y - e.y);
    const double slope = dy / dx;
    const float theta = std::atan2(dy, dx);
    const double left = b.left, right = b.right, top = b.top, bottom = b.bottom;
    const double yEdge = theta < 0.0f ? bottom : top;
    const double yNear = s.y > e.y ? top : bottom;
    Point c{0.0, 0.0, e.z};
    auto onSide = [&](double x)
    {
        c.x = x;
        c.y = (x - e.x) * slope + e.y;
    };
    auto onNearEdge = [&]()
    {
        c.x = (yNear - e.y) / slope + e.x;
        c.y = yNear;
    };
    // A difference too small for a float is vertical too: the slope would be infinite.
    if (dx == 0.0f)
    {
        c.x = s.x;
        c.y = yNear;
    }
    else if (dx > 0.0f)
    {
        // A level line leaves by the side nearer to S. To the left, angles are measured from the
        // positive x axis and a flatter line has the larger one, so the comparison with the corner
        // is turned round there.
        if (std::fabs(theta) < 1e-6f)
        {
            c.x = std::fabs(left - s.x) > std::fabs(right - s.x) ? right : left;
            c.y = e.y;
        }
        else if (std::fabs(std::atan2(static_cast<float>(yEdge - e.y), static_cast<float>(right - e.x))) >=
                 std::fabs(theta))
            onSide(right);
        else
            onNearEdge();
    }
    else if (std::fabs(theta) >=
             std::fabs(std::atan2(static_cast<float>(yEdge - e.y), static_cast<float>(left - e.x))))
        onSide(left);
    else
        onNearEdge();
    return c;
}

// Expects the points to run from the outer end to the end at the box. The curve is cut at the
// first segment that meets the box; if none does, the last segment is lengthened.
void FitToBox(varnel60::Ann3DLeader* leader, const Box& box, int outlineFlag)
{
    LeaderCurve curve;
    if (!curve.Read(leader) || curve.Count() < 2)
        return;
    const std::size_t n = curve.Count();
    if (Inside(box, PointAt(curve, 0)))
    {
        // With the outer end already inside the box the curve is removed instead of cut.
        leader->DeleteCurve();
        return;
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        const Point s = PointAt(curve, i), e = PointAt(curve, i + 1);
        if (!SegmentMeetsBox(box, s, e, outlineFlag))
            continue;
        const Point c = ClipPoint(box, s, e);
        varnel_api::Array<double> kept;
        kept.Reserve(3 * (i + 2));
        for (std::size_t k = 0; k <= i; ++k)
            AppendPoint(kept, PointAt(curve, k));
        const double near = 1e-7f;
        // If the cut falls on the segment's own start, adding it would leave a segment of no
        // length.
        if (!(std::fabs(c.x - s.x) < near && std::fabs(c.y - s.y) < near))
            AppendPoint(kept, c);
        curve.Write(kept);
        return;
    }
    // Short of the box: lengthened along its last segment up to the edge.
    const Point s = PointAt(curve, n - 2), e = PointAt(curve, n - 1);
    const Point c = ClipPoint(box, s, e);
    // The lengthened line may miss the box altogether; the leader then stays as it was. A leader
    // from (-5, 2) to (-2, 2) before a left edge at x 0 does reach it, and its last point becomes
    // (0, 2).
    if (!SegmentMeetsBox(box, s, c, outlineFlag))
        return;
    varnel_api::Array<double> values = curve.Values();
    values[3 * (n - 1)] = c.x;
    values[3 * (n - 1) + 1] = c.y;
    curve.Write(values);
}

struct LeaderDeleter
{
    void operator()(varnel60::Ann3DLeader* leader) const { delete leader; }
};
} // namespace

void PMITessFrame::ClipLeadersToFrame(float left, float right, float top, float bottom)
{
    // Leader 0 is the one fitted here; RerouteLeaders goes through all of them.
    if (m_display && m_display->NumberOfLeaders() > 0)
        FitLeaderToBox(m_display->GetLeader(0), left, right, top, bottom);
}

void PMITessFrame::FitLeaderToBox(varnel60::Ann3DLeader* leader, float left, float right, float top,
                                  float bottom)
{
    FitToBox(leader, Box{left, right, top, bottom}, m_outlineFlag);
}

void PMITessFrame::RerouteLeaders(float left, float right, float top, float bottom, float clipTop,
                                  float clipBottom)
{
    if (!m_display)
        return;
    // top and bottom decide whether and how a leader meets the frame, while clipTop and clipBottom
    // are the heights it is then cut to.
    const Box box{left, right, top, bottom};
    std::vector<std::unique_ptr<varnel60::Ann3DLeader, LeaderDeleter>> made;
    // Counted once, and copies are added after the loop, so a new leader is not rerouted again.
    const std::size_t count = m_display->NumberOfLeaders();
    for (std::size_t l = 0; l < count; ++l)
    {
        varnel60::Ann3DLeader* leader = m_display->GetLeader(l);
        LeaderCurve curve;
        if (!curve.Read(leader) || curve.Count() < 2)
            continue;
        const std::size_t n = curve.Count();
        // Only leaders in the plane z = 0.
        const double z0 = curve.Point(0)[2];
        bool flat = std::fabs(z0) <= 1e-6;
        for (std::size_t k = 1; k < n && flat; ++k)
            flat = std::fabs(curve.Point(k)[2] - z0) <= 1e-6;
        if (!flat)
            continue;
        // n stands for "no segment found", which is never a valid segment index.
        std::size_t first = n;
        for (std::size_t i = 0; i + 1 < n && first == n; ++i)
            if (SegmentMeetsBox(box, PointAt(curve, i), PointAt(curve, i + 1), m_outlineFlag))
                first = i;
        if (first == n)
            continue;
        // FitToBox wants the outer end first, so a leader that begins at the box is turned round
        // in place before it is fitted.
        if (InsideGrown(box, PointAt(curve, first)))
        {
            // It starts at the box: its outer end comes first.
            varnel_api::Array<double> reversed;
            reversed.Reserve(3 * n);
            for (std::size_t k = n; k-- > 0;)
                AppendPoint(reversed, PointAt(curve, k));
            curve.Write(reversed);
            FitLeaderToBox(leader, left, right, clipTop, clipBottom);
            continue;
        }
        if (InsideGrown(box, PointAt(curve, n - 1)))
        {
            FitLeaderToBox(leader, left, right, clipTop, clipBottom);
            continue;
        }
        // Through the box: a reversed copy ends at the box from the other side.
        std::unique_ptr<varnel60::Ann3DLeader, LeaderDeleter> copy(new varnel60::Ann3DLeader());
        // The copy has to be taken before the original is cut, or the far part would be lost. For
        // a box from x 0 to 10, a leader from (-5, 2) to (15, 2) becomes (-5, 2) to (0, 2), and
        // its copy (15, 2) to (10, 2).
        if (copy && CopyLeaderReversed(leader, copy.get()))
        {
            const varnel60::eAnn3DArrow arrow = leader->GetArrowType();
            if (!arrow.IsUnset() && arrow != varnel60::eAnn3DArrowNone)
                m_leaderMode = 1;
            FitLeaderToBox(copy.get(), left, right, clipTop, clipBottom);
            made.push_back(std::move(copy));
        }
        FitLeaderToBox(leader, left, right, clipTop, clipBottom);
    }
    // The display takes ownership when AddLeader succeeds, hence the release. A refused copy stays
    // with its pointer and is deleted along with the vector.
    for (auto& leader : made)
        if (m_display->AddLeader(leader.get()).Ok())
            leader.release();
}

// Reverses in the curve's own dimension, so a 2D leader stays 2D. A source without a curve still
// passes on its attributes and gives true; an unreadable dimension gives false before anything is
// set on the target.
bool PMITessFrame::CopyLeaderReversed(const varnel60::Ann3DLeader* source, varnel60::Ann3DLeader* target)
{
    if (!source || !target)
        return false;
    if (const varnel60::PolyLine* line = source->GetCurve())
    {
        const int dimension = LeaderCurve::DimensionOf(*line);
        if (dimension == 0)
            return false;
        const varnel_api::Array<double> values = line->GetPoints();
        const std::size_t n = values.Count() / dimension;
        varnel_api::Array<double> reversed;
        reversed.Reserve(n * dimension);
        // The points are reversed but not the values within a point: 1, 2, 3, 4 in 2D becomes 3,
        // 4, 1, 2.
        for (std::size_t k = n; k-- > 0;)
            for (int c = 0; c < dimension; ++c)
                reversed.Append(values[k * dimension + c]);
        auto* copy = new varnel60::PolyLine();
        if (!copy)
            return false;
        copy->SetDimension(dimension);
        copy->SetPoints(reversed);
        // Once accepted, the line belongs to the target; otherwise it is still ours to delete.
        if (!target->SetCurve(copy).Ok())
            delete copy;
    }
    const varnel_api::String id("id"), arrowType("arrowType");
    // The id is left out so that two leaders do not carry the same one, and the arrow type goes
    // over only in leader mode 2.
    for (const auto& attribute : source->GetAttributeValues())
        if (attribute.first != id && (attribute.first != arrowType || m_leaderMode == 2))
            target->SetAttributeValue(attribute.first, attribute.second);
    return true;
}

} // namespace rynadapter
