// Terminators spliced into the display's leader curves in place of their ends.
#include <cctype>
#include <cmath>
#include <string>

#include "pmi_tess/LeaderAxes.h"
#include "pmi_tess/LeaderCurve.h"
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{
namespace
{
// In radians, 15 degrees: half of a 30 degree head.
const double kDefaultHalfAngle = 0.26179938779914164;

// An end whose terminator draws nothing keeps its point.
void AppendEnd(varnel_api::Array<double>& out, const varnel_api::Array<double>& figure, const double* point)
{
    // Dropping the point instead would shorten the leader.
    if (figure.IsEmpty())
    {
        for (int c = 0; c < 3; ++c)
            out.Append(point[c]);
        return;
    }
    for (double v : figure)
        out.Append(v);
}
} // namespace

// Works out the figures from a leader's original points, then writes back figure, inner points and
// figure as one curve. Leaders without an arrow type, or with fewer than two points, are left as
// they are.
void PMITessFrame::DrawTerminators()
{
    if (!m_display)
        return;
    const std::size_t count = m_display->NumberOfLeaders();
    for (std::size_t l = 0; l < count; ++l)
    {
        const varnel60::Ann3DLeader* leader = m_display->GetLeader(l);
        if (!leader)
            continue;
        const varnel60::eAnn3DArrow arrow = leader->GetArrowType();
        if (arrow.IsUnset() || arrow == varnel60::eAnn3DArrowNone)
            continue;
        LeaderCurve curve;
        // The direction of a figure comes from the end and its neighbour, so two points are the
        // least that will do.
        if (!curve.Read(leader) || curve.Count() < 2)
            continue;
        const bool dot = arrow == varnel60::eAnn3DArrowDot || arrow == varnel60::eAnn3DArrowFilledDot;
        // Fallback sizes for a leader that states none. Dots take their size from the dot diameter
        // and ignore the arrow length; the other types do the reverse.
        double length = dot ? 0.001 : 0.002;
        if (dot && leader->HasDotDiameter())
            length = leader->GetDotDiameter() * 0.5;
        else if (!dot && leader->HasArrowLength())
            length = leader->GetArrowLength();
        // The leader holds the full opening angle, while the figures work with the angle to one
        // side.
        const double halfAngle = leader->HasArrowAngle() ? leader->GetArrowAngle() * 0.5 : kDefaultHalfAngle;
        // Outward placement turns the length along the leader negative but leaves the length
        // across as it is.
        const int sign = leader->GetArrowPlacement() == varnel60::eAnn3DDimensionArrowPlacementOut ? -1 : 1;

        const std::size_t n = curve.Count();
        varnel_api::Array<double> first, last;
        DrawTerminator(arrow, length, halfAngle, sign, curve.Point(0), curve.Point(1), first);
        // Only mode 2 gives the far end a terminator; otherwise last stays empty and that end
        // keeps its point.
        const bool bothEnds = m_leaderMode == 2;
        if (bothEnds)
            DrawTerminator(arrow, length, halfAngle, sign, curve.Point(n - 1), curve.Point(n - 2), last);
        // With no figure at either end there is nothing to replace, so the curve is not written.
        if (first.IsEmpty() && last.IsEmpty())
            continue;
        varnel_api::Array<double> points;
        points.Reserve(first.Count() + 3 * n + last.Count());
        AppendEnd(points, first, curve.Point(0));
        // The far end point is left to AppendEnd when both ends are handled. Of four points, 1 and
        // 2 are copied then, and 1 to 3 otherwise.
        const std::size_t end = bothEnds ? n - 1 : n;
        for (std::size_t k = 1; k < end; ++k)
            for (int c = 0; c < 3; ++c)
                points.Append(curve.Point(k)[c]);
        if (bothEnds)
            AppendEnd(points, last, curve.Point(n - 1));
        // Written last, because the copying above still reads the old points.
        curve.Write(points);
    }
}

// Picks the figure by parts of the type's name or by its exact value. Types that match no test are
// drawn as arrowheads.
void PMITessFrame::DrawTerminator(const varnel60::eAnn3DArrow& arrow, double length, double halfAngle, int sign,
                                  const double* tip, const double* neighbour, varnel_api::Array<double>& out)
{
    varnel_api::Vector along, across;
    // The axes carry the size, which is why the figures work in plain fractions of it.
    LeaderAxes(tip, neighbour, sign * length, length, along, across);

    std::string text = arrow.ToString().ToUTF8();
    // tolower needs a value in the unsigned char range; a plain char can be negative for bytes
    // beyond ASCII.
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto has = [&text](const char* what) { return text.find(what) != std::string::npos; };
    // Testing by name sends all variants of a family to one method, which then tells them apart by
    // exact value. The order counts: a name that holds two of these words goes to the first.
    if (has("box"))
        StrokeBoxTerminator(arrow, tip, along, across, out);
    else if (has("origin") || has("dot"))
        StrokeCircleTerminator(arrow, tip, along, across, out);
    else if (arrow == varnel60::eAnn3DArrowPlus)
        StrokePlusTerminator(tip, along, across, out);
    else if (arrow == varnel60::eAnn3DArrowCross)
        StrokeCrossTerminator(tip, along, across, out);
    else if (arrow == varnel60::eAnn3DArrowX)
        StrokeXTerminator(tip, along, across, out);
    else if (arrow == varnel60::eAnn3DArrowIntegral)
        StrokeIntegralTerminator(tip, along, across, out);
    else if (has("datum"))
        StrokeDatumTerminator(arrow, halfAngle, tip, along, across, out);
    else
    {
        // The arrowhead method moves its point for a second head, so it gets a copy and the tip
        // stays unchanged.
        double head[3] = {tip[0], tip[1], tip[2]};
        StrokeArrowheadTerminator(arrow, halfAngle, head, along, across, out);
    }
}

} // namespace rynadapter
