/*
 * Lays out a spot weld from left to right along a reference line at y = 0, with one pen in text
 * widths passing the diameter, the circle and the end of the line. The line is stroked after the
 * circle because its length is known only then. BuildStrokes first sets the box for a weld without
 * process text, and StrokeTailAndProcessText enlarges it when there is one. PlaceStrokes needs the
 * top found that way, so it has to run after BuildStrokes.
 */
#include "pmi_tess/PMITessSpotWeldFrame.h"

#include <algorithm>
#include <cmath>

#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
// Each arm of the tail runs this far right and up or down (45 degrees).
constexpr float kTailArm = 1.7677675f;
// The circle's lowest point when the smaller text size is the height.
constexpr float kDefaultBottom = -2.6f;
// In units of the smaller text size. Twice this is the 2.6 of kDefaultBottom and of the test in
// StrokeTailAndProcessText; the three have to change together.
constexpr double kCircleRadius = 1.3;
} // namespace

PMITessSpotWeldFrame::PMITessSpotWeldFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    // The setting for a weld with process text, whose box reaches above the line; BuildStrokes
    // replaces it when there is none.
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumMiddleLeft;
}

int PMITessSpotWeldFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    float pen = 0.2f;
    if (breaks.IsEmpty())
        breaks.Append(0);
    const varnel60::SpotWeld* weld = varnel60::SpotWeld::Cast(m_annotation);
    // Any other display counts as one without precision.
    const varnel60::SpotWeldDisplay* display = varnel60::SpotWeldDisplay::Cast(m_display);
    // -1 tells FormatNumber that no precision is given. An annotation that is not a spot weld is
    // still drawn, with a diameter of 0.
    const int precision = display && display->HasPrecision() ? display->GetPrecision() : -1;
    varnel_api::String diameter;
    FormatNumber(diameter, weld ? weld->GetDiameter() : 0.0, precision, 1, 1, nullptr);
    const float height = static_cast<float>(m_textHeight), width = static_cast<float>(m_textWidth);
    StrokeString(1, &pen, height, width, diameter, breaks, points, -1.6f, 1.0f, 0.0f, 0.0f);
    // The pen is now at the circle's centre. If the text ends at 2.2, the centre is at 5.2, the
    // circle spans 3.9 to 6.5 when the width is the smaller size, and the line ends at 10.2.
    pen = static_cast<float>(static_cast<double>(pen) + 3.0);

    // Hangs from the line: starts at its rightmost point and runs through its lowest.
    const double m = std::min(height, width);
    float circle[50];
    for (int i = 0; i < 25; ++i)
    {
        // The product turns to double before the division, so no angle is cut to a whole number.
        // Step 24 gives 360 degrees and closes the circle to within the precision of the constant.
        const double a = 15 * i * 3.14159 / 180.0;
        const float ux = static_cast<float>(kCircleRadius * std::cos(a));
        // Raised by one radius and negated below, so y runs from 0, touching the line at 270
        // degrees, to -2.6 at 90 degrees.
        const float uy = static_cast<float>(kCircleRadius * std::sin(a) + kCircleRadius);
        circle[2 * i] = static_cast<float>(ux * m + static_cast<double>(pen) * width);
        circle[2 * i + 1] = static_cast<float>(-(uy * m));
    }
    AppendLayoutStroke(circle, 25, breaks, points);
    pen = static_cast<float>(static_cast<double>(pen) + 5.0);

    StrokeReferenceLine(pen, height, width, 0.0f, breaks, points);
    // Also the mark for "no process text" in the anchor test below. The exact comparison works
    // because StrokeTailAndProcessText raises the top to at least kTailArm whenever there is a
    // text.
    m_top = 0.0f;
    m_bottom = kDefaultBottom;
    m_right = pen;
    StrokeTailAndProcessText(pen, height, width, 0.0f, breaks, points);
    // Without a process text the frame hangs from its top left.
    if (m_top == 0.0f)
        m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumTopLeft;
    // Without process text, a text height of 3 gives (0 + 2.6) * 3 = 7.8.
    m_frameHeight = static_cast<double>((m_top - m_bottom) * height);
    m_frameWidth = static_cast<double>(width * m_right);
    return 0;
}

int PMITessSpotWeldFrame::PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                       varnel_api::Array<float>& z)
{
    // Takes the four results of the placing, which are not needed here.
    double scratch = 0.0;
    PlaceInDisplay(breaks, points, z, 0.0, static_cast<double>(m_top) * m_textHeight, &scratch, &scratch,
                   &scratch, &scratch, nullptr);
    return 1;
}

void PMITessSpotWeldFrame::StrokeReferenceLine(float xEnd, float height, float width, float y,
                                               varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    if (breaks.IsEmpty())
        breaks.Append(0);
    const float line[4] = {0.0f, y * height, xEnd * width, y * height};
    AppendLayoutStroke(line, 2, breaks, points);
}

void PMITessSpotWeldFrame::StrokeTailAndProcessText(float xEnd, float height, float width, float y,
                                                    varnel_api::Array<int>& breaks,
                                                    varnel_api::Array<float>& points)
{
    const varnel60::SpotWeld* weld = varnel60::SpotWeld::Cast(m_annotation);
    const varnel60::Ann3DText* process = weld ? weld->GetProcessText() : nullptr;
    if (!process)
        return;
    // One stroke from the upper end through the line's end to the lower end, so the tail needs no
    // second break.
    const float tail[6] = {(xEnd + kTailArm) * width, kTailArm * height, xEnd * width, y * height,
                           (xEnd + kTailArm) * width, -kTailArm * height};
    AppendLayoutStroke(tail, 3, breaks, points);

    const TextItems items = process->GetItems();
    // Measured first: the block of lines is centred on the reference line.
    int lines = 0;
    float widest = 0.0f, pen = xEnd + kTailArm;
    {
        varnel_api::Array<int> scratchBreaks;
        varnel_api::Array<float> scratchPoints;
        // Only the line count of this pass is used. The width is measured again below, from the
        // pen position that includes the gap after the tail.
        StrokeTextItems(items, &pen, height, width, &lines, &widest, scratchBreaks, scratchPoints, y, 1.0f,
                        nullptr, nullptr);
    }
    // Half the block's height in text heights. Three lines at a spacing of 1.5 give (2 * 1.5 + 1)
    // / 2 = 2.0; a single line gives 0.5, and the tail's arm then sets the top.
    const float half = static_cast<float>(((lines - 1) * m_lineSpacing + 1.0) * 0.5);
    m_top = half > kTailArm ? half : kTailArm;
    // The circle already reaches 2.6 down, so only a taller block moves the bottom: five lines at
    // 1.5 give 3.5.
    if (static_cast<double>(half) > 2.6)
        m_bottom = -half;

    widest = 0.0f;
    pen = xEnd + kTailArm + 0.5f;
    // The first line's offset is one text height below the top of the block, so that its upper
    // edge meets the top: 1.0 for a half of 2.0.
    StrokeTextItems(items, &pen, height, width, &lines, &widest, breaks, points, half - 1.0f, 1.0f, nullptr,
                    nullptr);
    // The box only grows: a text without items leaves the line and the tail in it.
    m_right = std::max(m_right, widest);
}

} // namespace rynadapter
