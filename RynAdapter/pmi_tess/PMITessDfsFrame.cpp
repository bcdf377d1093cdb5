/*
 * Draws a label centred in a box and makes the display's first leader end at that box.
 * BuildStrokes strokes the text, sizes the box from it and appends the outline, PlaceStrokes sets
 * the result in the display and keeps the resulting centre, and FitLeaders moves the leader's end
 * using that centre and the stored box width. The calls therefore have to come in that order. The
 * flag m_fitLeader links them: BuildStrokes clears it when there is no label or the leader has
 * been dealt with, and FitLeaders then changes nothing.
 */
#include "pmi_tess/PMITessDfsFrame.h"

#include <cmath>

#include "pmi_tess/CentredText.h"
#include "pmi_tess/LeaderCurve.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{

PMITessDfsFrame::PMITessDfsFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumMiddleCentre;
}

int PMITessDfsFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const auto* symbol = varnel60::DatumFeatureSymbol::Cast(m_annotation);
    const varnel_api::String label = symbol ? symbol->GetLabel() : varnel_api::String();
    if (label.IsEmpty())
    {
        // Nothing drawn: the leader stays as it is.
        m_fitLeader = 0;
        return 1;
    }
    const float h = static_cast<float>(m_textHeight), w = static_cast<float>(m_textWidth);
    // Breaks are running point counts, and the list begins with 0.
    if (breaks.IsEmpty())
        breaks.Append(0);
    float length = StrokeCentredText(*this, label, h, w, -0.5f, breaks, points);
    float hy = 1.0f;

    // A leader that ends beyond the box widens it to reach the end; one that ends near it is fitted now.
    LeaderCurve curve;
    if (m_display && m_display->NumberOfLeaders() > 0 && curve.Read(m_display->GetLeader(0)) &&
        curve.Count() >= 2)
    {
        const double* p = curve.Point(curve.Count() - 1);
        // An end exactly at the origin keeps the flag set, so FitLeaders attaches it once the box
        // is placed.
        if (p[0] != 0.0 || p[1] != 0.0 || p[2] != 0.0)
        {
            if (std::fabs(p[0] / w) > length)
            {
                length = static_cast<float>(std::fabs(p[0] / w));
                m_fitLeader = 0;
            }
            if (std::fabs(p[1] / h) > 1.0)
            {
                hy = static_cast<float>(std::fabs(p[1] / h));
                m_fitLeader = 0;
            }
            if (m_fitLeader)
            {
                // The same half width as the outline below, so the leader is clipped to the box
                // that is drawn.
                const float hx = length / 2 + 0.5f;
                ClipLeadersToFrame(-hx * w, hx * w, hy * h, -hy * h);
                m_fitLeader = 0;
            }
        }
    }

    // Half a cell of margin on each side: a length of 3 gives a half width of 2 and a box 4 cells
    // wide.
    const float hx = length / 2 + 0.5f;
    // The fifth corner repeats the first to close the box. If the break count has no room, the
    // outline is left out but the sizes below are still set.
    if (BreakFits(breaks, 5))
    {
        breaks.Append(LastBreak(breaks) + 5);
        const float corners[5][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}};
        for (const auto& corner : corners)
        {
            points.Append(corner[0] * w);
            points.Append(corner[1] * h);
        }
    }
    m_boxSize = 2 * hx * w;
    m_frameWidth = m_boxSize;
    m_frameHeight = 2 * hy * h;
    return 1;
}

int PMITessDfsFrame::PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                  varnel_api::Array<float>& z)
{
    // The box edges are not needed here, so one scratch variable stands in for all four; only the
    // centre is kept.
    double scratch = 0.0;
    double centre[2] = {m_centreX, m_centreY};
    PlaceInDisplay(breaks, points, z, 0.0, 0.0, &scratch, &scratch, &scratch, &scratch, centre);
    m_centreX = centre[0];
    m_centreY = centre[1];
    return 1;
}

int PMITessDfsFrame::FitLeaders()
{
    LeaderCurve curve;
    if (!m_fitLeader || !m_display || m_display->NumberOfLeaders() == 0 ||
        !curve.Read(m_display->GetLeader(0)) || curve.Count() < 2)
        return 1;
    varnel_api::Array<double> values = curve.Values();
    // Index of the last point's x in the flat list of triples, such as 6 for three points.
    const std::size_t last = 3 * (curve.Count() - 1);
    const double ax = values[last], ay = values[last + 1];
    const double bx = values[last - 3], by = values[last - 2];
    const double dx = bx - ax;
    double size = m_boxSize;
    enum Side
    {
        Top,
        Bottom,
        Right,
        Left,
        Towards
    } side;
    // Also replaces the box width by two text heights, so it has to run before half is computed.
    auto vertical = [&]()
    {
        size = 2 * m_textHeight;
        return by > ay ? Top : Bottom;
    };
    // Keeps a vertical last segment out of the division below.
    if (std::fabs(dx) < 1e-6)
        side = vertical();
    else
    {
        const float slope = static_cast<float>((by - ay) / dx);
        // A slope of 1, within the tolerance, counts as sideways; exactly -1 falls through to
        // Towards.
        if (std::fabs(slope - 1.0f) <= 1e-6f || std::fabs(slope) < 1.0f)
            side = bx > ax ? Right : Left;
        else if (std::fabs(slope) > 1.0f)
            side = vertical();
        else
            side = Towards;
    }
    const double half = size / 2;
    switch (side)
    {
    case Top:
        values[last] = m_centreX;
        values[last + 1] = m_centreY + half;
        break;
    case Bottom:
        values[last] = m_centreX;
        values[last + 1] = m_centreY - half;
        break;
    case Right:
        values[last] = m_centreX + half;
        values[last + 1] = m_centreY;
        break;
    case Left:
        values[last] = m_centreX - half;
        values[last + 1] = m_centreY;
        break;
    case Towards:
    {
        // A corner diagonal: the end moves half the box towards the point before it.
        const double length = std::hypot(dx, by - ay, values[last - 1] - values[last + 2]);
        for (int c = 0; c < 3; ++c)
            values[last + c] += half * (values[last - 3 + c] - values[last + c]) / length;
        break;
    }
    }
    // Only the last point has changed; the four side cases also keep its z.
    curve.Write(values);
    return 1;
}

} // namespace rynadapter
