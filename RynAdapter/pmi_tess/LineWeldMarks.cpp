// The line weld frame's reference line, tail, origin marks and texts.
#include <cmath>

#include "pmi_tess/LineWeldShapes.h"
#include "pmi_tess/PMITessLineWeldFrame.h"

namespace rynadapter
{
using lineweld::AppendStroke;

namespace
{
// Half the opening of the tail, and the half height of the reference-sign box at least.
constexpr float kTailArm = 1.7677675f;

float AddToPen(float pen, double constant)
{
    return static_cast<float>(pen + constant);
}
} // namespace

// Draws the solid line from x = 0 to length, which is negative for a line running left, then the
// dashed identification line beside it. Lengths and y are in cells and are scaled here.
void PMITessLineWeldFrame::DrawReferenceLine(float length, float height, float width, float y,
                                             varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    AppendStroke(breaks, points, {0.0f, y * height, length * width, y * height});
    if (s_drawVersion != 3 || !m_identificationLine)
        return;
    const double offset = m_identificationBelowReference ? -m_identificationOffset : m_identificationOffset;
    const float yId = static_cast<float>((y + offset) * height);
    // The dashes follow the line's length whichever way it runs.
    int n = static_cast<int>(std::ceil(std::fabs(length) / m_identificationDashLength));
    // Three segments are the least that show a gap: dash, space, dash.
    if (n < 3)
        n = 3;
    // Keeps the sign of length, so the same loop works in both directions. Odd segments are drawn:
    // length 10 with dash length 2 gives five segments and dashes at 0-2, 4-6 and 8-10.
    const double segment = static_cast<double>(length) / n;
    for (int k = 1; k <= n; k += 2)
    {
        const float x0 = static_cast<float>((k - 1) * segment * width);
        // The last dash takes its end from length itself, so that rounding in segment cannot leave
        // it off the end of the reference line.
        const float x1 = k == n ? length * width : static_cast<float>(k * segment * width);
        AppendStroke(breaks, points, {x0, yId, x1, yId});
    }
}

// Draws the fork, the process text beside it and, for a reference sign, a box around the text.
// Without a process text there is no tail at all. Relies on m_frameWidth already holding the
// line's width.
void PMITessLineWeldFrame::DrawTail(float length, float height, float width, float y,
                                    varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const varnel60::LineWeld* weld = varnel60::LineWeld::Cast(m_annotation);
    varnel60::Ann3DText* process = weld && weld->HasProcessText() ? weld->GetProcessText() : nullptr;
    if (!process)
        return;
    const float a = kTailArm;
    // Signed so that the fork opens away from the reference line.
    const float e = LaysOutLeftwards() ? -a : a;
    const float end = AddToPen(length, e);
    AppendStroke(breaks, points,
                 {end * width, a * height, length * width, y * height, end * width, -a * height});

    TextItems items = process->GetItems();
    int lines = 0;
    float widest = 0.0f;
    {
        // A first pass into scratch arrays gives the line count and the widest line, both needed
        // before the text can be placed. It starts at pen 0, so the widest value can serve as a
        // width.
        varnel_api::Array<int> scratchBreaks;
        varnel_api::Array<float> scratchPoints;
        float pen = 0.0f;
        StrokeTextItems(items, &pen, height, width, &lines, &widest, scratchBreaks, scratchPoints, y, 1.0f,
                        nullptr, nullptr);
    }
    // Half the height of the text block, which is centred on the line: 3 lines at spacing 1.5 give
    // (2 * 1.5 + 1) / 2 = 2, and the first line then sits on row 1.
    const float half = static_cast<float>(((lines - 1) * m_lineSpacing + 1.0) * 0.5);
    float start = end;
    // Text on the left must end at the fork, so its start is moved back by its width and the half
    // cell of margin.
    if (LaysOutLeftwards())
        start = end - AddToPen(widest, 0.5);
    m_frameWidth += static_cast<double>((AddToPen(widest, 0.5) + std::fabs(e)) * width);

    float pen = AddToPen(start, 0.5);
    int drawnLines = 0;
    float drawnWidest = 0.0f;
    StrokeTextItems(items, &pen, height, width, &drawnLines, &drawnWidest, breaks, points,
                    AddToPen(half, -1.0), 1.0f, nullptr, nullptr);

    if (!weld->HasReferenceSign() || !weld->GetReferenceSign())
        return;
    // On the right, the edge comes from the second pass, which ran at the real pen position.
    const float right = LaysOutLeftwards() ? end : AddToPen(drawnWidest, 0.5);
    // Half a cell of margin over the text, but at least the fork's arm, so that a single line of
    // text still gets a box as high as the opening.
    float top = AddToPen(half, 0.5);
    if (top < a)
        top = a;
    DrawBox(start, right, top, -top, height, width, breaks, points);
}

void PMITessLineWeldFrame::DrawBox(float left, float right, float top, float bottom, float height, float width,
                                   varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    // Five points: the first corner is repeated to close the outline.
    AppendStroke(breaks, points,
                 {left * width, bottom * height, right * width, bottom * height, right * width, top * height,
                  left * width, top * height, left * width, bottom * height});
}

void PMITessLineWeldFrame::DrawAllAround(float height, float width, varnel_api::Array<int>& breaks,
                                         varnel_api::Array<float>& points)
{
    // The unit circle at 0, 20, ... 360 degrees, to four decimals.
    static const float kCos[19] = {1.0f,     0.9396f,  0.766f,  0.5f,  0.1736f, -0.1736f, -0.5f,
                                   -0.766f,  -0.9396f, -1.0f,   -0.9396f, -0.766f, -0.5f, -0.1736f,
                                   0.1736f,  0.5f,     0.766f,  0.9396f, 1.0f};
    static const float kSin[19] = {0.0f,     0.342f,   0.6427f, 0.866f, 0.9848f, 0.9848f, 0.866f,
                                   0.6427f,  0.342f,   0.0f,    -0.342f, -0.6427f, -0.866f, -0.9848f,
                                   -0.9848f, -0.866f,  -0.6427f, -0.342f, 0.0f};
    // The smaller cell dimension sets the diameter, so the circle stays round and fits in one
    // cell.
    const float m = height > width ? width : height;
    const float r = 0.5f * m;
    if (breaks.IsEmpty())
        breaks.Append(0);
    // Breaks count points, not floats: on empty arrays the 38 floats appended here leave breaks as
    // 0, 19.
    const int base = LastBreak(breaks);
    for (int i = 0; i < 19; ++i)
    {
        points.Append(static_cast<float>(static_cast<double>(kCos[i]) * r));
        points.Append(static_cast<float>(static_cast<double>(kSin[i]) * r));
    }
    breaks.Append(base + 19);
}

void PMITessLineWeldFrame::DrawFieldWeldFlag(float height, float width, varnel_api::Array<int>& breaks,
                                             varnel_api::Array<float>& points,
                                             varnel60::eAnn3DFieldWeldDirectionEnum direction)
{
    // The tangent is about 0.577, which puts the tip about 0.867 cells out. The pole is 2.5
    // heights long and the flag takes its last height; s turns it all downwards.
    const float t = static_cast<float>(std::tan(0.5233333333333333));
    const float tip = 1.0f / (2.0f * t);
    const float s = direction == varnel60::eAnn3DFieldWeldDirectionEnumDown ? -1.0f : 1.0f;
    AppendStroke(breaks, points,
                 {0.0f, 0.0f, 0.0f, 2.5f * height * s, tip * width, 2.0f * height * s, 0.0f, 1.5f * height * s});
    float g = 0.05f * t;
    for (float x = 0.05f; x < tip; x += 0.05f, g += 0.05f * t)
        AppendStroke(breaks, points,
                     {x * width, (1.5f + g) * height * s, x * width, (2.5f - g) * height * s});
}

void PMITessLineWeldFrame::StrokeWeldText(const varnel_api::String& text, float* penX, float height, float width,
                                          float scale, float yOffset, varnel_api::Array<int>& breaks,
                                          varnel_api::Array<float>& points)
{
    // The leading 0 goes in before stroking, just as MeasureText gives its scratch array one. The
    // caller's pen is moved on to the end of the text.
    if (breaks.IsEmpty())
        breaks.Append(0);
    StrokeString(1, penX, height, width, text, breaks, points, yOffset, scale, 0.0f, 0.0f);
}

// Strokes the text into arrays that are thrown away and returns the pen's end position. The
// caller's own pen does not move.
float PMITessLineWeldFrame::MeasureText(const varnel_api::String& text, float pen, float height, float width,
                                        float yOffset, float scale)
{
    varnel_api::Array<int> breaks{0};
    varnel_api::Array<float> points;
    StrokeString(1, &pen, height, width, text, breaks, points, yOffset, scale, 0.0f, 0.0f);
    return pen;
}

void PMITessLineWeldFrame::DrawGrooveAngle(const varnel_api::String& angle, int mirror, const float* penX,
                                           float height, float width, float scale, float* penY,
                                           varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    varnel_api::String text = angle;
    // The sign is added only when missing, so both 60 and 60° are drawn as 60°.
    if (!text.EndsWith(u'\u00B0'))
        text += u'\u00B0';
    // Below the line the row drops by one cell before drawing. With the step after it, the row
    // moves 1.5 cells outwards on either side at scale 1.
    if (mirror == 1)
        *penY = AddToPen(*penY, -1.0);
    const float end = MeasureText(text, *penX, height, width, *penY, scale);
    // Centres the text on the pen: pen 11 and end 15 start it at 9, ending at 13.
    float pen = *penX - (end - *penX) / 2.0f;
    StrokeWeldText(text, &pen, height, width, scale, *penY, breaks, points);
    *penY = mirror == 1 ? *penY - 0.5f * scale : *penY + 1.5f * scale;
}

// Pen and row are in cells of the height and width passed in, which can differ from the frame's,
// so the caller converts them. Only the row is changed, for the next item of the stack.
void PMITessLineWeldFrame::DrawGrooveGap(const varnel_api::String& gap, int mirror, const float* penX, float height,
                                         float width, float scale, float* penY, varnel_api::Array<int>& breaks,
                                         varnel_api::Array<float>& points,
                                         varnel60::eAnn3DGrooveGapTextStyleEnum style)
{
    if (style == varnel60::eAnn3DGrooveGapTextStyleEnumArrow)
    {
        // A filled triangle pointing at the line, its stem and a shelf under the text.
        static const float kArrow[12] = {0.0f, 1.0f, -0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, -0.5f, 3.0f, -0.5f};
        // The opposite of the side's own mirror, because the arrow points back towards the line.
        const int flip = mirror == 0 ? 1 : 0;
        AppendShape(12, kArrow, flip, *penX, height, width, scale, *penY, breaks, points);
        // Fills the triangle with 19 nested open rectangles. Their top corners follow its edges,
        // since b rises twice as fast as a: from (-0.475, 0.05) to (-0.025, 0.95).
        float a = -0.5f;
        float b = 0.0f;
        for (int k = 1; k <= 19; ++k)
        {
            a += 0.025f;
            b += 0.05f;
            const float fill[8] = {a, 0.0f, a, b, -a, b, -a, 0.0f};
            AppendShape(8, fill, flip, *penX, height, width, scale, *penY, breaks, points);
        }
        // The shelf ends 3 cells from the pen; the text starts half a cell after it.
        float pen = AddToPen(*penX, 3.5);
        if (mirror == 1)
            *penY = AddToPen(*penY, -1.0);
        StrokeWeldText(gap, &pen, height, width, scale, *penY, breaks, points);
    }
    else
    {
        const bool inside = style == varnel60::eAnn3DGrooveGapTextStyleEnumInside;
        const bool outside = style == varnel60::eAnn3DGrooveGapTextStyleEnumOutside || style.IsUnset();
        // Inside puts the text on the line's side of the row, Outside beyond it. At scale 1 the
        // row ends up 0.5 cells further out for Inside and 1.5 for Outside. An unset style counts
        // as Outside.
        if ((inside && mirror == 0) || (outside && mirror == 1))
            *penY = AddToPen(*penY, -1.0);
        const float end = MeasureText(gap, *penX, height, width, *penY, scale);
        float pen = *penX - (end - *penX) / 2.0f;
        StrokeWeldText(gap, &pen, height, width, scale, *penY, breaks, points);
    }
    *penY = mirror == 1 ? *penY - 0.5f * scale : *penY + 1.5f * scale;
}

} // namespace rynadapter
