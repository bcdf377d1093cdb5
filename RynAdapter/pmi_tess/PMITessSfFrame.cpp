/*
 * Draws a surface finish around the tip of its mark, which is the origin. BuildStrokes strokes the
 * texts first and the mark second, because the line over the right-hand texts can only be drawn
 * once StrokeTexts has found where they end. That end travels from one to the other as lineEnd, in
 * text widths. Positions are kept in text widths and heights and scaled as the strokes are made.
 * StrokeTexts alone sets the frame's size; StrokeSymbol adds strokes but leaves the size as it is.
 */
#include "pmi_tess/PMITessSfFrame.h"

#include <algorithm>
#include <cmath>

#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
using varnel60::SurfaceFinish;

// Unit circle of 13 points, the last on the first, in steps of 30 degrees.
struct CircleTable
{
    float c[13][2];
    CircleTable()
    {
        // Twelve of these steps come to 6.28318596, so the last point meets the first to within a
        // millionth of the radius, not bit for bit.
        const double step = 0.523598829905192;
        for (int i = 0; i < 13; ++i)
        {
            const double a = static_cast<double>(static_cast<float>(i)) * step;
            c[i][0] = static_cast<float>(std::cos(a));
            c[i][1] = static_cast<float>(std::sin(a));
        }
    }
};

void AppendCircle(float cx, float cy, float radius, varnel_api::Array<int>& breaks,
                  varnel_api::Array<float>& points)
{
    // Built at the first call and only read afterwards, so later circles cost no sines or cosines.
    static const CircleTable table;
    float xy[26];
    for (int i = 0; i < 13; ++i)
    {
        xy[2 * i] = cx + radius * table.c[i][0];
        xy[2 * i + 1] = cy + radius * table.c[i][1];
    }
    // The count is in points, half the number of floats in xy.
    AppendLayoutStroke(xy, 13, breaks, points);
}

// A text of the finish and where it stands; `present` when the finish has it.
struct PlacedText
{
    bool present;
    varnel_api::String text;
    // The right edge of a left-hand text, the start pen of a right-hand one.
    float edge;
    float yOffset;
};

// Shared by the four right-hand texts so that they form one column; it lies right of x = 1.4,
// where the long leg of the mark ends.
constexpr float kRightTextStart = 1.8f;
} // namespace

PMITessSfFrame::PMITessSfFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumBottomCentre;
}

int PMITessSfFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    if (!SurfaceFinish::Cast(m_annotation))
        return 0;
    // Stroke k runs from breaks[k-1] to breaks[k], so the list has to open with 0 before the first
    // stroke is added. A list that already holds strokes just grows.
    if (breaks.IsEmpty())
        breaks.Append(0);
    const float height = static_cast<float>(m_textHeight), width = static_cast<float>(m_textWidth);
    float lineEnd = 0.0f;
    StrokeTexts(&lineEnd, height, width, breaks, points);
    StrokeSymbol(lineEnd, height, width, breaks, points);
    return 1;
}

void PMITessSfFrame::StrokeTexts(float* lineEnd, float height, float width, varnel_api::Array<int>& breaks,
                                 varnel_api::Array<float>& points)
{
    const SurfaceFinish* finish = SurfaceFinish::Cast(m_annotation);
    // 2.8 is the height of the mark's long leg without a second roughness; texts above it raise
    // the top further down. Without a lay, rightPen stays 0.
    float rightPen = 0.0f, top = 2.8f, leftmost = 0.0f;
    if (!finish)
    {
        *lineEnd = 2.0f;
        // The same shortest line as in the normal path. The frame's size is left as it was.
        // BuildStrokes checks the finish beforehand, so only a direct call gets here.
        return;
    }
    const varnel60::eAnn3DSurfaceFinishLay lay = finish->GetLay();
    if (!lay.IsUnset())
        StrokeLay(lay, &rightPen, height, width, breaks, points);

    // Right-aligned on their edges.
    const PlacedText left[] = {
        {finish->HasMinRoughness(), finish->GetMinRoughness(), 0.25f, 1.7f},
        {finish->HasMaxRoughness(), finish->GetMaxRoughness(), 0.25f, 3.0f},
        {finish->HasMachiningAllowance(), finish->GetMachiningAllowance(), -1.0f, 0.1f},
    };
    // Each text is stroked twice, once in RightAlignedStart to measure it and once here from the
    // start found. Font, sizes and scale must be the same in both calls, or the text misses its
    // edge.
    for (const PlacedText& t : left)
    {
        if (!t.present)
            continue;
        float start = 0.0f;
        RightAlignedStart(t.text, 1, height, width, 1.0f, t.edge, &start);
        // Starts from 0, the tip of the mark, so a short text that begins right of the tip does
        // not narrow the box.
        leftmost = std::min(leftmost, start);
        float pen = start;
        StrokeString(1, &pen, height, width, t.text, breaks, points, t.yOffset, 1.0f, 0.0f, 0.0f);
    }
    // The text's offset of 3.0 plus 1.1; the tops of the waviness height below follow the same sum
    // (4.2 gives 5.3, 3.0 gives 4.1).
    if (finish->HasMaxRoughness())
        top = 4.1f;

    // A second roughness takes the row at 2.8. The waviness height then moves from 3.0 up to 4.2,
    // in step with the long leg and its line in StrokeSymbol, so the two places have to change
    // together.
    const bool second = finish->HasRoughness2();
    const PlacedText right[] = {
        {finish->HasRoughnessCutoff(), finish->GetRoughnessCutoff(), kRightTextStart, 1.55f},
        {finish->HasRoughnessSpacing(), finish->GetRoughnessSpacing(), kRightTextStart, 0.1f},
        {second, finish->GetRoughness2(), kRightTextStart, 2.8f},
        {finish->HasWavinessHeight(), finish->GetWavinessHeight(), kRightTextStart, second ? 4.2f : 3.0f},
    };
    // The cutoff text sets the column's end outright; the others only widen it.
    float columnEnd = rightPen;
    // The loop has to go by reference: the first row is recognised by its address, which a copy
    // would not have. The cutoff must also stay the first row.
    for (const PlacedText& t : right)
    {
        if (!t.present)
            continue;
        float pen = t.edge;
        StrokeString(1, &pen, height, width, t.text, breaks, points, t.yOffset, 1.0f, 0.0f, 0.0f);
        columnEnd = &t == &right[0] ? pen : std::max(columnEnd, pen);
    }
    // Cannot lower the top that the maximum roughness set, since both values are at least 4.1.
    if (finish->HasWavinessHeight())
        top = second ? 5.3f : 4.1f;

    // The line runs 0.2 past the column: a column ending at 3.1 gives 3.3. With no right-hand text
    // and no lay, 0.2 is raised to 2.0, which leaves a line of 0.6 beyond the leg at 1.4.
    float end = static_cast<float>(static_cast<double>(columnEnd) + 0.2);
    if (end < 2.0f)
        end = 2.0f;
    *lineEnd = end;
    // The box counts the texts only: a bare mark is 0 wide.
    m_frameWidth = static_cast<double>((columnEnd - leftmost) * width);
    // Measured from the tip, so strokes below the origin add nothing to it.
    m_frameHeight = static_cast<double>(top * height);
}

void PMITessSfFrame::StrokeSymbol(float lineEnd, float height, float width, varnel_api::Array<int>& breaks,
                                  varnel_api::Array<float>& points)
{
    const SurfaceFinish* finish = SurfaceFinish::Cast(m_annotation);
    if (!finish)
        return;
    const float leg = finish->HasRoughness2() ? 4.2f : 2.8f;
    const varnel60::eAnn3DSurfaceFinish type = finish->GetType();
    // One continuous stroke, so the order matters: the bar from right to left, down the short arm
    // to the tip, up the long leg and along the line. With a leg of 2.8, the point (0.7, 1.4) is
    // the leg's middle and the bar ends on it.
    const float mark[5][2] = {{0.7f, 1.4f}, {-0.7f, 1.4f}, {0.0f, 0.0f}, {1.4f, leg}, {lineEnd, leg}};
    // Removal required closes the mark with the bar from the long leg.
    const int first = type == varnel60::eAnn3DSurfaceFinishMRR ? 0 : 1;
    float xy[10];
    int count = 0;
    for (int i = first; i < 5; ++i, ++count)
    {
        xy[2 * count] = mark[i][0] * width;
        xy[2 * count + 1] = mark[i][1] * height;
    }
    AppendLayoutStroke(xy, count, breaks, points);

    // One size for both directions keeps the circles round when text height and width differ. With
    // both sizes 1, the circle in the mark spans 0.525 to 1.405, up to about the height of the
    // short arm.
    const float m = std::min(height, width);
    if (type == varnel60::eAnn3DSurfaceFinishMRP)
        AppendCircle(0.0f, 0.965f * height, 0.44f * m, breaks, points);
    // Centred on the corner of the long leg and the line, so it moves up with the leg.
    if (finish->HasAllAround() && finish->GetAllAround())
        AppendCircle(1.4f * width, leg * height, 0.3f * m, breaks, points);
}

// The pen is set, not advanced from its incoming value, so the glyph stands at the same place
// whatever was drawn before.
void PMITessSfFrame::StrokeLay(const varnel60::eAnn3DSurfaceFinishLay& lay, float* pen, float height,
                               float width, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    static const struct
    {
        // Holds addresses rather than copies: these are fixed before any constructor runs, so the
        // table does not depend on when the lay constants are set up.
        const varnel60::eAnn3DSurfaceFinishLay* lay;
        int glyph;
    } kGlyphs[] = {
        {&varnel60::eAnn3DSurfaceFinishLayParallel, 29},     {&varnel60::eAnn3DSurfaceFinishLayPerpendicular, 66},
        {&varnel60::eAnn3DSurfaceFinishLayAngularBoth, 56},  {&varnel60::eAnn3DSurfaceFinishLayMultidirectional, 45},
        {&varnel60::eAnn3DSurfaceFinishLayCircular, 35},     {&varnel60::eAnn3DSurfaceFinishLayRadial, 50},
        {&varnel60::eAnn3DSurfaceFinishLayParticulate, 48},
    };
    // A user-defined or unknown lay gets the fonts' fallback glyph, a hash sign.
    int glyph = -1;
    for (const auto& row : kGlyphs)
        if (lay == *row.lay)
            glyph = row.glyph;
    *pen = 0.7f;
    StrokeBuiltinGlyph(glyph, 9, pen, height, width, breaks, points, 0.1f, 1.0f, 0.0f, 0.0f);
}

// Strokes the text into throwaway arrays from pen 0, so the pen ends up as the text's advance. An
// advance of 2.0 with a right edge of 0.25 gives 0.25 - 2.0 + 0.2 = -1.55.
void PMITessSfFrame::RightAlignedStart(const varnel_api::String& text, int font, float height, float width,
                                       float scale, float rightEdge, float* start)
{
    varnel_api::Array<int> scratchBreaks;
    varnel_api::Array<float> scratchPoints;
    float advance = 0.0f;
    StrokeString(font, &advance, height, width, text, scratchBreaks, scratchPoints, 0.0f, scale, 0.0f, 0.0f);
    *start = static_cast<float>(static_cast<double>(rightEdge - advance) + 0.2);
}

} // namespace rynadapter
