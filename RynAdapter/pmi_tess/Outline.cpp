// The outline shapes drawn around a display's text.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
constexpr double kRadiansPerDegree = 0.017453277777777776;

struct Point
{
    double x, y;
};

// The points of one outline; the largest has 37.
struct Shape
{
    Point p[40];
    std::size_t n = 0;

    void Set(std::initializer_list<Point> points)
    {
        n = 0;
        for (const Point& q : points)
            p[n++] = q;
    }
    void Add(double x, double y) { p[n++] = {x, y}; }
    // Points of a circle-like shape every `step` degrees, closed on its first point.
    void Around(int step, double rx, double ry, double cx)
    {
        for (int a = 0; a < 360; a += step)
            Add(rx * std::cos(a * kRadiansPerDegree) + cx, ry * std::sin(a * kRadiansPerDegree));
        Add(p[0].x, p[0].y);
    }
};

double ValueOf(const float* value)
{
    return value ? *value : 0.0;
}
} // namespace

void PMITessFrame::StrokeOutline(varnel60::eAnn3DOutlineEnum kind, const float* xEnd, float scaleY, float scaleX,
                                 int, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                 const float* extraHeight, const float* boxHeight, const float*,
                                 const float* yBottom, int topMode, float xStart)
{
    const double xs = xStart, xe = ValueOf(xEnd), yb = ValueOf(yBottom), h = ValueOf(boxHeight);
    const double e = ValueOf(extraHeight), sx = scaleX, sy = scaleY, s = std::max(sx, sy);
    const double top = topMode == 1 ? h : topMode == 2 ? yb + h : m_lineSpacing;

    Shape p;
    // How the points become layout units: x by sx and y by sy, both by the larger of the two, or as made.
    enum class Scale
    {
        PerAxis,
        Larger,
        Done
    } scale = Scale::PerAxis;
    if (kind == varnel60::eAnn3DOutlineEnumBox)
        p.Set({{xs, yb}, {xe, yb}, {xe, top}, {xs, top}, {xs, yb}});
    else if (kind == varnel60::eAnn3DOutlineEnumFlagLeft)
    {
        const double m = (2.0 - yb) * 0.5 + yb;
        p.Set({{xs, yb}, {xe, yb}, {xe, 1.5}, {xs, 1.5}, {-m, m}, {xs, yb}});
    }
    else if (kind == varnel60::eAnn3DOutlineEnumFlagBoth)
    {
        const double m = (2.0 - yb) * 0.5 + yb;
        p.Set({{xs, yb}, {xe, yb}, {xe + m, m}, {xe, h + e}, {xs, h + e}, {xs - m, m}, {xs, yb}});
    }
    else if (kind == varnel60::eAnn3DOutlineEnumFlagRight)
    {
        const double m = h * 0.5 + yb;
        p.Set({{xs, yb}, {xe, yb}, {xe + std::fabs(m), m}, {xe, yb + h}, {xs, yb + h}, {xs, yb}});
    }
    else if (kind == varnel60::eAnn3DOutlineEnumSquare)
    {
        const double q = xe / 1.5;
        p.Set({{xs, -q}, {xe, -q}, {xe, q}, {xs, q}, {xs, -q}});
        scale = Scale::Larger;
    }
    else if (kind == varnel60::eAnn3DOutlineEnumCircle)
    {
        // Centred on the box's middle, below the base line by half a cell.
        p.Around(10, s * (xe * 0.5 + 0.5), s * (xe * 0.5 + 0.5), (xe - xs) * 0.5 * sx);
        for (std::size_t i = 0; i < p.n; ++i)
            p.p[i].y -= 0.5 * sy;
        scale = Scale::Done;
    }
    else if (kind == varnel60::eAnn3DOutlineEnumScoredCircle)
    {
        const double r = (xe - xs) / 1.5;
        p.Around(18, r, r, r);
        p.Add(xs, 0.0);
        scale = Scale::Larger;
    }
    else if (kind == varnel60::eAnn3DOutlineEnumDiamond)
        p.Set({{xs, 0.0}, {xe / 1.5, -xe / 1.5}, {xe, 0.0}, {xe / 1.5, xe / 1.5}, {xs, 0.0}});
    else if (kind == varnel60::eAnn3DOutlineEnumTriangle)
    {
        const double q = xe / 1.5;
        p.Set({{-q, -1.732 * q}, {xe + q, -1.732 * q}, {q, 1.732 * q}, {-q, -1.732 * q}});
        scale = Scale::Larger;
    }
    else if (kind == varnel60::eAnn3DOutlineEnumEllipse)
    {
        const double r = (xe - xs) / 1.5;
        p.Around(18, 1.3 * r, 1.5, r);
        scale = Scale::Larger;
    }
    else if (kind == varnel60::eAnn3DOutlineEnumOblong)
    {
        // A half circle of radius h/2 at each end; the right one (and the top edge's right end) is moved
        // right by the box's length after scaling, the left one starts where the top edge ends.
        const double c = h * 0.5, s30 = std::sin(30 * kRadiansPerDegree), c30 = std::cos(30 * kRadiansPerDegree);
        const double s60 = std::sin(60 * kRadiansPerDegree), c60 = std::cos(60 * kRadiansPerDegree);
        p.Set({{xs, yb},
             {xs, yb},
             {xs + c * s30, yb + c - c * c30},
             {xs + c * s60, yb + c - c * c60},
             {xs + c, yb + c},
             {xs + c * c30, yb + h - c + c * s30},
             {xs + c * c60, yb + h - c + c * s60},
             {xs, yb + h},
             {xs, yb + h},
             {xs - c * s30, yb + h - c + c * c30},
             {xs - c * s60, yb + h - c + c * c60},
             {xs - c, yb + h - c},
             {xs - c * c30, yb + c - c * s30},
             {xs - c * c60, yb + c - c * s60},
             {xs, yb}});
        const double shift = (xe - xs) * sx;
        for (std::size_t i = 0; i < p.n; ++i)
            p.p[i] = {p.p[i].x * s + (i >= 1 && i <= 7 ? shift : 0.0), p.p[i].y * s};
        scale = Scale::Done;
    }
    else
        return;

    if (!BreakFits(breaks, static_cast<long long>(p.n)))
        return;
    for (std::size_t i = 0; i < p.n; ++i)
    {
        const Point& q = p.p[i];
        const double fx = scale == Scale::Done ? 1.0 : scale == Scale::Larger ? s : sx;
        const double fy = scale == Scale::Done ? 1.0 : scale == Scale::Larger ? s : sy;
        points.Append(static_cast<float>(q.x * fx));
        points.Append(static_cast<float>(q.y * fy));
    }
    breaks.Append(LastBreak(breaks) + static_cast<int>(p.n));
}

} // namespace rynadapter
