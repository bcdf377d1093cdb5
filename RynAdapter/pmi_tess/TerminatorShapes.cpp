// The terminator figures. A figure point (a, b) is P + a u + b v, with u along the leader and v across
// it, both of the terminator's size; every point keeps the z of P.
#include <cmath>

#include "pmi_tess/LeaderAxes.h"
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{
namespace
{
using varnel_api::Array;
using varnel_api::Vector;

// Datum triangles and arrowheads wider than this are not drawn.
const double kHalfAngleLimit = 1.57079632679485;

// Appends one x, y, z triple. The z parts of u and v are not used, which keeps a figure flat at
// the height of P.
void Add(Array<double>& out, const double* p, const Vector& u, const Vector& v, double a, double b)
{
    out.Append(p[0] + a * u[0] + b * v[0]);
    out.Append(p[1] + a * u[1] + b * v[1]);
    out.Append(p[2]);
}

void AddTip(Array<double>& out, const double* p)
{
    // With both factors 0 the vectors drop out and P itself is appended.
    Add(out, p, Vector(), Vector(), 0.0, 0.0);
}

// Circle point k: on the circle of half the size around P.
void AddCircle(Array<double>& out, const double* p, const Vector& u, const Vector& v, int k)
{
    // Index k stands for k times 15 degrees, counted from u towards v. Callers go up to 24, so the
    // table must reach the full turn.
    Add(out, p, u, v, 0.5 * kUnitCircle15[k][0], 0.5 * kUnitCircle15[k][1]);
}

// 0.05, 0.10, ... accumulated in float while at most 1.0: 19 fill lines.
template <typename Line> void Fill(Line line)
{
    // The rounding of the float sum settles the number of lines: it passes 1.0 at the twentieth
    // step, so the last line lies near 0.95. A double or an integer counter could change the
    // count.
    for (float f = 0.05f; f <= 1.0f; f += 0.05f)
        line(static_cast<double>(f));
}
} // namespace

// All figures are single polylines, because they replace an end point of a leader curve. Here the
// bar across is drawn first, then the path returns to P and runs half a size against u.
void PMITessFrame::StrokePlusTerminator(const double* p, const Vector& u, const Vector& v, Array<double>& out)
{
    Add(out, p, u, v, 0.0, 0.5);
    Add(out, p, u, v, 0.0, -0.5);
    AddTip(out, p);
    Add(out, p, u, v, -0.5, 0.0);
}

// One diagonal, from 225 to 45 degrees, and back to P along itself, so that the leader goes on
// from the tip.
void PMITessFrame::StrokeCrossTerminator(const double* p, const Vector& u, const Vector& v, Array<double>& out)
{
    AddCircle(out, p, u, v, 15);
    AddCircle(out, p, u, v, 3);
    AddTip(out, p);
}

// The first diagonal ends at P, so the way to the second one at 135 degrees runs along a line of
// the figure. The closing tip brings the path back to the centre again.
void PMITessFrame::StrokeXTerminator(const double* p, const Vector& u, const Vector& v, Array<double>& out)
{
    StrokeCrossTerminator(p, u, v, out);
    AddCircle(out, p, u, v, 9);
    AddCircle(out, p, u, v, 21);
    AddTip(out, p);
}

void PMITessFrame::StrokeCircleTerminator(varnel60::eAnn3DArrow arrow, const double* p, const Vector& u,
                                          const Vector& v, Array<double>& out)
{
    // The fill is twelve chords across u between mirrored circle points: 165 and 195 degrees
    // first, 0 and 360 last. It ends at the point where the outline below begins.
    if (arrow == varnel60::eAnn3DArrowFilledOrigin || arrow == varnel60::eAnn3DArrowFilledDot)
        for (int i = 0; i < 12; ++i)
        {
            AddCircle(out, p, u, v, 11 - i);
            AddCircle(out, p, u, v, 13 + i);
        }
    const bool cross = arrow == varnel60::eAnn3DArrowXOrigin;
    for (int k = 0; k <= 24; ++k)
    {
        AddCircle(out, p, u, v, k);
        // At 45 and 135 degrees the path crosses to the opposite point and comes back, which draws
        // the X without leaving the polyline. The circle then goes on from the same point.
        if (cross && (k == 3 || k == 9))
        {
            AddCircle(out, p, u, v, k + 12);
            AddCircle(out, p, u, v, k);
        }
    }
    // The plain origin runs from the rim into the centre; the others stop on the rim at 0 degrees,
    // so no line enters the circle.
    if (arrow == varnel60::eAnn3DArrowOrigin)
        AddTip(out, p);
    else
        AddCircle(out, p, u, v, 0);
}

void PMITessFrame::StrokeBoxTerminator(varnel60::eAnn3DArrow arrow, const double* p, const Vector& u,
                                       const Vector& v, Array<double>& out)
{
    // Twenty lines across, from -0.5 to 0.45 along u; the outline's own side at 0.5 completes the
    // fill. An unfilled box starts in the middle of that side instead, so that its outline closes
    // where it began.
    if (arrow == varnel60::eAnn3DArrowFilledBox)
        for (int k = 0; k < 20; ++k)
        {
            const double t = -0.5 + 0.05 * k;
            Add(out, p, u, v, t, -0.5);
            Add(out, p, u, v, t, 0.5);
        }
    else
        Add(out, p, u, v, 0.5, 0.0);
    Add(out, p, u, v, 0.5, 0.5);
    Add(out, p, u, v, -0.5, 0.5);
    Add(out, p, u, v, -0.5, -0.5);
    Add(out, p, u, v, 0.5, -0.5);
    Add(out, p, u, v, 0.5, 0.0);
    // The plain box alone has a line from its side to the tip.
    if (arrow == varnel60::eAnn3DArrowBox)
        AddTip(out, p);
}

void PMITessFrame::StrokeDatumTerminator(varnel60::eAnn3DArrow arrow, double halfAngle, const double* p,
                                         const Vector& u, const Vector& v, Array<double>& out)
{
    // Written as a negated test so that an angle that is not a number is refused too. With no
    // points added, AppendEnd keeps the leader's own end.
    if (!(halfAngle < kHalfAngleLimit))
        return;
    // Half the base in units of the size: a half angle of 15 degrees gives about 0.268.
    const double t = std::tan(halfAngle);
    // Apex one size along the leader, base across the tip.
    if (arrow == varnel60::eAnn3DArrowFilledDatum)
        Fill(
            [&](double f)
            {
                // The line at distance f from the apex is f * t wide to each side, so the fill
                // widens towards the base.
                Add(out, p, u, v, 1.0 - f, f * t);
                Add(out, p, u, v, 1.0 - f, -f * t);
            });
    Add(out, p, u, v, 1.0, 0.0);
    Add(out, p, u, v, 0.0, t);
    Add(out, p, u, v, 0.0, -t);
    Add(out, p, u, v, 1.0, 0.0);
}

// Draws one or two heads in one path. For a double head p itself is moved on to the second tip, so
// callers must pass a point they can spare.
void PMITessFrame::StrokeArrowheadTerminator(varnel60::eAnn3DArrow arrow, double halfAngle, double* p,
                                             const Vector& u, const Vector& v, Array<double>& out)
{
    if (!(halfAngle < kHalfAngleLimit))
        return;
    using namespace varnel60;
    // A wing lies at (1/cos, tan): about 1.035 along and 0.268 across for a half angle of 15
    // degrees. The base point stays at 1.0, a little nearer the tip.
    const double along = 1.0 / std::cos(halfAngle), t = std::tan(halfAngle);
    // The number of heads comes from the type's name, so a new double type needs "Double" in its
    // text.
    const int heads = arrow.ToString().Find(varnel_api::String("Double")) >= 0 ? 2 : 1;
    const bool filled = arrow == eAnn3DArrowFilled || arrow == eAnn3DArrowFilledDouble;
    // Filled heads are solid ones with fill lines added; both close their outline through the base
    // point.
    const bool solid = filled || arrow == eAnn3DArrowClosedSolid || arrow == eAnn3DArrowClosedDoubleSolid;
    const bool closed = arrow == eAnn3DArrowClosed || arrow == eAnn3DArrowClosedDouble;
    auto wing = [&](double side) { Add(out, p, u, v, along, side * t); };
    auto base = [&]() { Add(out, p, u, v, 1.0, 0.0); };
    for (int head = 0; head < heads; ++head)
    {
        if (filled)
            Fill(
                [&](double f)
                {
                    Add(out, p, u, v, f * along, f * t);
                    Add(out, p, u, v, f * along, -f * t);
                });
        // A solid head starts at the base and returns to it after the second wing, which closes
        // the outline.
        if (solid)
        {
            if (head != 0)
                wing(1.0);
            base();
        }
        // Closed heads go tip, wing, wing, tip and so draw the back edge; the others visit the tip
        // between the wings and leave the back open.
        if (closed)
        {
            AddTip(out, p);
            wing(1.0);
        }
        else
        {
            wing(1.0);
            AddTip(out, p);
        }
        wing(-1.0);
        if (solid)
            base();
        else
            AddTip(out, p);
        if (heads == 2 && head == 0)
        {
            // The base of the first head is the tip of the second. A solid head already ends
            // there; the others have to travel from the tip first.
            if (!solid)
                base();
            // Must come after base(), which still measures from the first tip.
            for (int c = 0; c < 3; ++c)
                p[c] += u[c];
        }
    }
}

// The two arcs have radius half a size and lie around P + v and P - v. The upper ends at 195
// degrees and the lower begins at 15, mirror images about P, so the stroke joining them passes
// through P.
void PMITessFrame::StrokeIntegralTerminator(const double* p, const Vector& u, const Vector& v,
                                            Array<double>& out)
{
    const double upper[3] = {p[0] + v[0], p[1] + v[1], p[2]};
    const double lower[3] = {p[0] - v[0], p[1] - v[1], p[2]};
    for (int k = 3; k <= 13; ++k)
        AddCircle(out, upper, u, v, k);
    // 15, 0, 345, ... 225 degrees, out to the hook's tip and back again.
    const int hook[11] = {1, 0, 23, 22, 21, 20, 19, 18, 17, 16, 15};
    for (int k : hook)
        AddCircle(out, lower, u, v, k);
    // Retraces the hook to its start, so that the last step to P runs along the stem and adds no
    // new line.
    for (int i = 10; i >= 0; --i)
        AddCircle(out, lower, u, v, hook[i]);
    AddTip(out, p);
}

} // namespace rynadapter
