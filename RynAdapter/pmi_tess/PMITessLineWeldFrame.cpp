/*
 * Settles how a line weld symbol lies on its display and appends symbol outlines to the stroke
 * arrays. The constructor reads the display once and keeps the flip, the anchor and the side flags
 * in members. AppendShape uses none of that state: it works from its arguments alone, scaling,
 * mirroring and shifting an outline before adding it as one stroke.
 */
#include "pmi_tess/PMITessLineWeldFrame.h"

#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{

PMITessLineWeldFrame::PMITessLineWeldFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    // The side and flip are the display's; without one the frame draws nothing (see BuildStrokes).
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumMiddleLeft;
    if (!display)
        return;
    varnel60::Ann3DLeader* leader = display->NumberOfLeaders() > 0 ? display->GetLeader(0) : nullptr;
    const varnel60::SurfacePosition* plane = display->GetDisplayPlane();
    // Without a plane there is no x axis to compare with: the symbol is drawn unflipped.
    if (leader && leader->HasTerminator() && plane)
    {
        varnel_api::Vector terminator = leader->GetTerminator();
        varnel_api::Vector xAxis = plane->GetXAxis();
        varnel_api::Vector origin = display->GetTextOrigin();
        varnel_api::Vector along = (origin + xAxis) - origin;
        varnel_api::Vector fromTerminator = origin - terminator;
        float sum = 0.0f;
        // The sign of this dot product decides the flip. With x axis (1, 0, 0), a text origin at x
        // = 10 and a terminator at x = 20 the sum is -10 and the symbol is flipped; a sum of 0
        // leaves it unflipped.
        for (int i = 0; i < 3; ++i)
            sum = static_cast<float>(static_cast<double>(fromTerminator[i]) * along[i] + sum);
        m_flipped = sum < 0.0f;
    }
    m_ownAnchor =
        m_flipped ? varnel60::eAnn3DOriginAnchorEnumMiddleRight : varnel60::eAnn3DOriginAnchorEnumMiddleLeft;
    if (const varnel60::LineWeldDisplay* weld = varnel60::LineWeldDisplay::Cast(display))
    {
        m_arrowSideAboveLine = weld->HasArrowSideAboveLine() && weld->GetArrowSideAboveLine();
        m_identificationLine = weld->HasIdentificationLine() && weld->GetIdentificationLine();
        m_identificationBelowReference = m_identificationLine && weld->HasIdentificationBelowReference() &&
                                         weld->GetIdentificationBelowReference();
    }
}

void PMITessLineWeldFrame::AppendShape(int count, const float* outline, int mirror, float penX, float cellHeight,
                                       float cellWidth, float scale, float penY, varnel_api::Array<int>& breaks,
                                       varnel_api::Array<float>& points)
{
    const float size = cellHeight > cellWidth ? cellWidth : cellHeight;
    const float sign = mirror ? -1.0f : 1.0f;
    // Breaks are running point totals with a leading 0, so a stroke covers the points from its own
    // break up to the next one.
    if (breaks.IsEmpty())
        breaks.Append(0);
    const int base = LastBreak(breaks);
    // Whole points only: an odd last value has no partner and is not read.
    const int pointCount = count > 0 && outline ? count / 2 : 0;
    const float xOff = penX * cellWidth;
    const float yOff = cellHeight * penY;
    // Scaling keeps the outline coordinate -0.5 in place: at scale 0.5 the shift is 0.25, so -0.5
    // gives -0.25 - 0.25 = -0.5, while 0.5 gives 0.
    const double c = (1.0 - scale) * 0.5;
    for (int i = 0; i < pointCount; ++i)
    {
        const float x = outline[2 * i];
        const float y = outline[2 * i + 1];
        points.Append(static_cast<float>((static_cast<double>(scale * x) - c) * size + xOff));
        points.Append(static_cast<float>((static_cast<double>((sign * y) * scale) - c) * size + yOff));
    }
    breaks.Append(base + pointCount);
}

} // namespace rynadapter
