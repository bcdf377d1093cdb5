#pragma once
#include <cmath>
#include <initializer_list>
#include <vector>

#include "pmi_tess/StrokeArrays.h"
#include "varnel/Containers.h"

namespace rynadapter::lineweld
{

// Figures as x, y pairs, the form AppendShape takes; a figure is one or more strokes.
using Outline = std::vector<float>;
using Figure = std::vector<Outline>;

// The angle constant of the figures computed at draw time; their circles therefore close only to 1e-5.
constexpr double kDrawPi = 3.14159;

// Appends one stroke of points already in layout units, the leading 0 first on an empty array.
inline void AppendStroke(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                         std::initializer_list<float> xy)
{
    if (breaks.IsEmpty())
        breaks.Append(0);
    const int base = LastBreak(breaks);
    for (float v : xy)
        points.Append(v);
    breaks.Append(base + static_cast<int>(xy.size() / 2));
}

inline int Count(const Outline& outline)
{
    return static_cast<int>(outline.size());
}

// Points of (cx + rx cos t, cy + ry sin t) from `from` to `to` degrees in steps of 15, both ends included;
// with drawPi the angle is taken with the draw-time constant and each coordinate rounded from double.
inline void AddArc(Outline& out, float cx, float cy, double rx, double ry, int from, int to, bool drawPi = false)
{
    const int step = to >= from ? 15 : -15;
    for (int a = from;; a += step)
    {
        const double t = drawPi ? a * kDrawPi / 180.0 : a * M_PI / 180.0;
        out.push_back(static_cast<float>(std::cos(t) * rx + cx));
        out.push_back(static_cast<float>(std::sin(t) * ry + cy));
        if (a == to)
            break;
    }
}

// Turned 45 degrees clockwise about the origin, then moved by (dx, dy).
inline Outline Tilted(const Outline& in, float dx, float dy)
{
    Outline out;
    out.reserve(in.size());
    const double root2 = std::sqrt(2.0);
    for (std::size_t i = 0; i + 1 < in.size(); i += 2)
    {
        out.push_back(static_cast<float>((in[i] + in[i + 1]) / root2 + dx));
        out.push_back(static_cast<float>((in[i + 1] - in[i]) / root2 + dy));
    }
    return out;
}

// The half ellipse 2.4 wide and 0.75 high filled by fans of lines from both ends, as one polyline of 53
// points. The tilted form walks the right-hand fan the other way round.
inline Outline MeltThrough(bool tilted)
{
    Outline a;
    AddArc(a, 0.0f, 0.0f, 1.2f, 0.75f, 0, 180);
    auto at = [&a](int k) { return std::pair<float, float>(a[2 * k], a[2 * k + 1]); };
    Outline out = a;
    auto add = [&out](std::pair<float, float> p) {
        out.push_back(p.first);
        out.push_back(p.second);
    };
    for (int k = 10; k >= 1; --k)
    {
        add(at(k));
        add(at(12));
    }
    add(at(0));
    if (tilted)
    {
        for (int k = 2; k <= 10; ++k)
        {
            add(at(k));
            add(at(0));
        }
        add(at(11));
    }
    else
    {
        for (int k = 11; k >= 3; --k)
        {
            add(at(k));
            add(at(0));
        }
        add(at(2));
    }
    return out;
}

} // namespace rynadapter::lineweld
