// Number texts, stacked tolerances and border boxes shared by the frames.
#include <cstdio>

#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
// A document's precision must not make a giant text.
constexpr int kMaxPrecision = 20;
} // namespace

// Writes the optional prefix and the number to result and also returns that text. A precision of
// -1, or anything below it, selects plain "%f" with its six decimals, so 2.5 gives "2.500000";
// precision 2 gives "2.50". A null prefix and an empty one give the same text.
varnel_api::String PMITessFrame::FormatDouble(varnel_api::String& result, int precision, double value,
                                              const varnel_api::String* prefix)
{
    if (precision < -1)
        precision = -1;
    if (precision > kMaxPrecision)
        precision = kMaxPrecision;
    // "%f" of the largest double is 309 digits and the point; 20 decimals and a sign fit beside them.
    char buffer[400];
    if (precision == -1)
        std::snprintf(buffer, sizeof buffer, "%f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%0.*f", precision, value);
    varnel_api::String number(buffer);
    if (prefix && !prefix->IsEmpty())
        result = *prefix + number;
    else
        result = number;
    return result;
}

int PMITessFrame::FormatNumber(varnel_api::String& text, double value, int precision, int leadingZero,
                               int trailingZeros, const varnel_api::String* prefix)
{
    FormatDouble(text, precision, value, prefix);
    if (text.IsEmpty() || (leadingZero && trailingZeros))
        return 1;
    long dot = text.Find(u'.');
    varnel_api::String integer = dot < 0 ? text : text.Substring(0, static_cast<std::size_t>(dot));
    varnel_api::String fraction =
        dot < 0 ? varnel_api::String() : text.Substring(static_cast<std::size_t>(dot) + 1);
    long nextDot = fraction.Find(u'.');
    if (nextDot >= 0)
        fraction = fraction.Substring(0, static_cast<std::size_t>(nextDot));
    if (!leadingZero)
    {
        // A prefix is already part of the integer half, so the zero has to be looked for behind
        // it: with prefix "R", "R0" is cut to "R" and 0.5 reads "R.5". An integer half such as
        // "10" matches neither form and keeps its zero.
        if (!prefix)
        {
            if (integer == varnel_api::String("0"))
                integer = varnel_api::String();
        }
        else if (integer == *prefix + varnel_api::String("0") ||
                 integer == *prefix + varnel_api::String("-0"))
            integer = integer.Substring(0, integer.Length() - 1);
    }
    if (!trailingZeros)
    {
        std::size_t keep = fraction.Length();
        while (keep > 0 && fraction[keep - 1] == u'0')
            --keep;
        fraction = fraction.Substring(0, keep);
    }
    // The point is written only in front of remaining decimals: "3.00" without trailing zeros
    // becomes "3", not "3.". A zero value with both flags off loses both halves and gives an empty
    // text.
    if (integer.IsEmpty() && fraction.IsEmpty())
        text = varnel_api::String();
    else if (fraction.IsEmpty())
        text = integer;
    else
        text = integer + varnel_api::String(".") + fraction;
    return 1;
}

// Strokes the two texts above each other from the same pen position and moves the pen past the
// wider one. The scale must not be zero, because the start position is divided by it.
void PMITessFrame::StrokeStackedTolerance(const varnel_api::String& upper, const varnel_api::String& lower,
                                          float height, float width, float* pen, float yOffset,
                                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                          float scale, float originX, float originY)
{
    const float baseY = originY + height * yOffset;
    const float reducedHeight = height * scale, reducedWidth = width * scale;
    const float start = *pen;

    // Measures a text at full size from pen 0 into throwaway arrays, so the caller's breaks and
    // points stay untouched; the advance is scaled afterwards.
    auto advance = [&](const varnel_api::String& text, float offset)
    {
        varnel_api::Array<int> scratchBreaks;
        varnel_api::Array<float> scratchPoints;
        float scratchPen = 0.0f;
        StrokeString(1, &scratchPen, height, width, text, scratchBreaks, scratchPoints, offset, 1.0f, originX,
                     baseY);
        return scratchPen;
    };

    const float upperEnd = start + advance(upper, 1.7f) * scale;
    // The division cancels the reduced width: with start 4 and scale 0.5 the pen is 8, and 8 times
    // half the width is again 4 widths. Without it the reduced text would start too far left.
    float upperPen = start / scale;
    StrokeString(1, &upperPen, reducedHeight, reducedWidth, upper, breaks, points, 1.7f, 1.0f, originX,
                 baseY);
    const float lowerEnd = start + advance(lower, 0.3f) * scale;
    float lowerPen = start / scale;
    StrokeString(1, &lowerPen, reducedHeight, reducedWidth, lower, breaks, points, 0.3f, 1.0f, originX,
                 baseY);
    *pen = lowerEnd > upperEnd ? lowerEnd : upperEnd;
}

void PMITessFrame::StrokeBorderBox(const float* beginX, float endX, float height, float width,
                                   varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                   float yOffset)
{
    // Checked before anything is appended, so a box that does not fit leaves both arrays as they
    // were.
    if (!BreakFits(breaks, 6))
        return;
    const float b = *beginX, e = endX;
    // The sixth point repeats the first and closes the outline. Values are in pen units until they
    // are multiplied below: with begin 0, end 4, width 2, height 3 and no offset, the upper right
    // corner (4.25, 1.2) lands at (8.5, 3.6).
    const float box[6][2] = {{b + 0.05f, -0.25f}, {b - 0.25f, -0.25f}, {b - 0.25f, 1.2f},
                             {e + 0.25f, 1.2f},   {e + 0.25f, -0.25f}, {b + 0.05f, -0.25f}};
    // A break is the running count of points, not of floats: the box adds 6 here and 12 floats to
    // points.
    breaks.Append(LastBreak(breaks) + 6);
    for (const auto& p : box)
    {
        points.Append(p[0] * width);
        points.Append((p[1] + yOffset) * height);
    }
}

} // namespace rynadapter
