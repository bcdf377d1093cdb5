/*
 * Draws a datum target as strokes centred on the origin, and pulls the end of its first leader
 * from the centre out to the circle. BuildStrokes has to run before FitLeaders, because it stores
 * the radius by which the leader end moves; until then the radius is 0 and the end stays put. The
 * strokes share two arrays: points holds x, y pairs, and breaks holds running point totals that
 * start with 0.
 */
#include "pmi_tess/PMITessDtFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pmi_tess/CentredText.h"
#include "pmi_tess/LeaderCurve.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
constexpr int kGlyphDiameter = 92;
} // namespace

PMITessDtFrame::PMITessDtFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumMiddleCentre;
}

int PMITessDtFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const float h = static_cast<float>(m_textHeight), w = static_cast<float>(m_textWidth);
    if (breaks.IsEmpty())
        breaks.Append(0);
    const auto* target = varnel60::DatumTarget::Cast(m_annotation);
    if (target && target->HasDiameter())
    {
        const auto* display = varnel60::DatumTargetDisplay::Cast(m_display);
        const int precision = display && display->HasPrecision() ? display->GetPrecision() : -1;
        const varnel60::ePreferredPartUnitsType units =
            m_display ? m_display->GetUnits() : varnel60::ePreferredPartUnitsType();
        varnel_api::String text;
        FormatDouble(text, precision, target->GetDiameter() * MetresToPartUnits(units), nullptr);
        varnel_api::Array<int> scratchBreaks{0};
        varnel_api::Array<float> scratchPoints;
        // This pass at unit size goes into scratch arrays just to measure glyph and text. A length
        // of 6 then starts the real pen at -3, which centres the pair.
        float length = 0.0f;
        StrokeBuiltinGlyph(kGlyphDiameter, 1, &length, 1.0f, 1.0f, scratchBreaks, scratchPoints, 0.3f, 1.0f,
                           0, 0);
        StrokeString(1, &length, 1.0f, 1.0f, text, scratchBreaks, scratchPoints, 0.3f, 1.0f, 0, 0);
        float pen = -length / 2;
        StrokeBuiltinGlyph(kGlyphDiameter, 1, &pen, 0.75f * h, 0.75f * w, breaks, points, 0.3f, 1.0f, 0, 0);
        StrokeString(1, &pen, 0.75f * h, 0.75f * w, text, breaks, points, 0.3f, 1.0f, 0, 0);
    }
    else if (target && target->HasSize())
        StrokeCentredText(*this, target->GetSize(), h, w, 0.3f, breaks, points);

    varnel_api::String label = target ? target->GetLabel() : varnel_api::String();
    if (target && target->HasIndex())
    {
        char index[16];
        std::snprintf(index, sizeof index, "%d", target->GetIndex());
        label = label + varnel_api::String(index);
    }
    StrokeCentredText(*this, label, h, w, -1.3f, breaks, points);

    const float s = std::max(h, w), r = 1.9f * s;
    // Room for both polylines is checked at once, so line and circle are drawn together or not at
    // all; 0 to 360 degrees in steps of 20 makes the 19 points.
    if (BreakFits(breaks, 2 + 19))
    {
        breaks.Append(LastBreak(breaks) + 2);
        for (float v : {-r, 0.0f, r, 0.0f})
            points.Append(v);
        // The circle keeps the small gap that the rounded pi leaves before its first point.
        breaks.Append(LastBreak(breaks) + 19);
        for (int degrees = 0; degrees <= 360; degrees += 20)
        {
            const double a = degrees * 3.14 / 180;
            points.Append(static_cast<float>(r * std::cos(a)));
            points.Append(static_cast<float>(r * std::sin(a)));
        }
    }
    m_radius = r;
    m_frameWidth = m_frameHeight = 2 * r;
    return 1;
}

int PMITessDtFrame::FitLeaders()
{
    LeaderCurve curve;
    if (!m_display || m_display->NumberOfLeaders() == 0 || !curve.Read(m_display->GetLeader(0)) ||
        curve.Count() < 2)
        return 1;
    varnel_api::Array<double> values = curve.Values();
    const std::size_t last = 3 * (curve.Count() - 1);
    // Points from the leader end back to the point before it. With radius 3.8, an end at (0, 0, 0)
    // and a previous point at (10, 0, 0), the end moves to (3.8, 0, 0).
    const double d[3] = {values[last - 3] - values[last], values[last - 2] - values[last + 1],
                         values[last - 1] - values[last + 2]};
    const double length = std::hypot(d[0], d[1], d[2]);
    // Two coinciding points give no direction to divide by.
    if (length == 0.0)
        return 1;
    // The end moves onto the circle, along the leader.
    for (int c = 0; c < 3; ++c)
        values[last + c] += m_radius * d[c] / length;
    curve.Write(values);
    return 1;
}

} // namespace rynadapter
