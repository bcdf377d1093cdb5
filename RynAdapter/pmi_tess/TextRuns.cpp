// Text runs laid out as strokes, line by line, optionally justified in a box.
#include <algorithm>

#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
// What a run's "underline" asks for.
struct Decoration
{
    // Empty and "unset" both mean no decoration. "middle" is accepted in any case, while "under"
    // and "over" must match exactly.
    explicit Decoration(const varnel60::Ann3DTextItem& item)
    {
        item.GetAttributeValue(varnel_api::String("underline"), value);
        decorated = !value.IsEmpty() && value != varnel_api::String("unset");
        middle = value.LowerCase() == varnel_api::String("middle");
        under = decorated && value == varnel_api::String("under");
        over = decorated && value == varnel_api::String("over");
    }
    // Compares in exact case; it also serves the border marks, which come through the same
    // attribute.
    bool Is(const char* text) const { return decorated && value == varnel_api::String(text); }

    varnel_api::String value;
    bool decorated = false;
    bool middle = false;
    bool under = false;
    bool over = false;
};

// The line under (or through) a stretch of text.
void StrokeLineDecoration(const Decoration& decoration, float lineStart, float pen, float height, float width,
                          float yOffset, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    // In character heights: 0.1 below the text line for "under", halfway up for "middle". "over"
    // has no line here and returns without drawing.
    float y;
    if (decoration.under)
        y = yOffset - 0.1f;
    else if (decoration.middle && pen > lineStart)
        y = yOffset + 0.5f;
    else
        return;
    if (!BreakFits(breaks, 2))
        return;
    // The new break counts two more points than the last one, matching the two points appended
    // next.
    breaks.Append(LastBreak(breaks) + 2);
    points.Append(lineStart * width);
    points.Append(y * height);
    points.Append(pen * width);
    points.Append(y * height);
}
} // namespace

int PMITessFrame::LayoutTextItems(varnel_api::Array<float>* lineStarts, const TextItems& items, float* pen,
                                  float height, float width, int* lineCount, float* maxPen,
                                  varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                  float yOffset, float, varnel_api::Array<double>* colours)
{
    *lineCount = 0;
    *maxPen = 0.0f;
    // An empty lineStarts asks for measuring and is filled with the pen at each line's end; a
    // filled one gives the starts to use; null asks for neither. This is settled before the loop,
    // because measuring makes the array non-empty.
    const bool measuring = lineStarts && lineStarts->IsEmpty();
    const bool placing = lineStarts && !measuring;
    if (placing)
        *pen = (*lineStarts)[0];
    // New lines return to this pen unless a start is given for them.
    const float startPen = *pen;
    // Breaks need an opening 0 for the first stroke to begin at. It gets no colour, because
    // breaksBefore is taken later.
    if (breaks.IsEmpty())
        breaks.Append(0);
    float borderStart = startPen, borderEndMark = startPen, borderYOffset = yOffset;

    for (const varnel60::Ann3DTextItem* item : items)
    {
        if (!item)
            continue;
        const std::size_t breaksBefore = breaks.Count();
        const Decoration decoration(*item);
        // Keeps the pen and the line height at the opening mark, because both may have moved on by
        // the time the box is drawn.
        if (decoration.Is("borderBegin"))
        {
            borderStart = *pen;
            borderYOffset = yOffset;
        }
        if (!item->HasContent())
        {
            varnel_api::String symbol;
            item->GetAttributeValue(varnel_api::String("symbol"), symbol);
            if (!symbol.IsEmpty())
            {
                const float symbolPen = *pen;
                int font = 1, glyph = 0;
                // A glyph left at -1 means that no built-in font has the symbol, and StrokeSymbol
                // draws it instead.
                LookupSymbolGlyph(symbol, font, glyph);
                if (glyph == -1)
                    StrokeSymbol(symbol, pen, height, width, breaks, points, yOffset, 1.0f);
                else
                    StrokeBuiltinGlyph(glyph, font, pen, height, width, breaks, points, yOffset, 1.0f, 0.0f,
                                       0.0f);
                if (decoration.under || decoration.over)
                {
                    // The mark is drawn with a copy of the pen from before the symbol, so it sits
                    // at the symbol and does not add to the advance.
                    float at = symbolPen;
                    StrokeSymbol(varnel_api::String(decoration.under ? "under" : "over"), &at, height, width,
                                 breaks, points, yOffset, 1.0f);
                }
            }
        }
        else
        {
            // Counts the first line once for the whole run; items that hold symbols alone leave
            // the count at 0.
            if (*lineCount == 0)
                *lineCount = 1;
            varnel_api::String content;
            item->GetContent(content);
            float lineStart = *pen;
            for (std::size_t i = 0; i < content.Length(); ++i)
            {
                const char16_t c = content[i];
                if (c == u'\n')
                {
                    // Has to come before the pen is reset, since it needs the end of the line just
                    // finished.
                    StrokeLineDecoration(decoration, lineStart, *pen, height, width, yOffset, breaks, points);
                    float next = startPen;
                    // lineCount is raised only further down, so here it is already the index of
                    // the coming line: at the first newline it is 1 and picks entry 1.
                    if (measuring)
                        lineStarts->Append(*pen);
                    else if (placing && static_cast<std::size_t>(*lineCount) < lineStarts->Count())
                        next = (*lineStarts)[*lineCount]; // a line past the given starts takes the start pen
                    *maxPen = std::max(*maxPen, *pen);
                    *pen = next;
                    // yOffset is the method's own copy, so the drop carries over to later items
                    // but not to the caller.
                    yOffset -= static_cast<float>(m_lineSpacing);
                    ++*lineCount;
                    lineStart = next;
                    continue;
                }
                try
                {
                    // The bar comes from font 6, all other characters from font 1.
                    StrokeChar(c, c == u'|' ? 6 : 1, pen, height, width, breaks, points, yOffset, 1.0f, 0.0f,
                               0.0f);
                }
                catch (...)
                {
                    // One character that cannot be drawn does not end the text.
                }
            }
            // Covers the last line of an item, which no newline has closed. Its earlier lines got
            // theirs at each newline.
            if (decoration.decorated && lineStart < *pen)
                StrokeLineDecoration(decoration, lineStart, *pen, height, width, yOffset, breaks, points);
        }
        if (decoration.Is("borderEnd"))
        {
            // Drawn at the height of the opening mark, even if newlines have lowered yOffset
            // since.
            StrokeBorderBox(&borderStart, std::max(*pen, borderEndMark), height, width, breaks, points,
                            borderYOffset);
            borderStart = borderEndMark = 0.0f;
        }
        if (colours)
        {
            double colour[4] = {m_textColour[0], m_textColour[1], m_textColour[2], m_textColour[3]};
            if (item->HasTextColour())
            {
                // An item's own colour replaces the default completely: components it does not
                // give become 0.
                varnel_api::Array<double> own = item->GetTextColour();
                for (std::size_t i = 0; i < 4; ++i)
                    colour[i] = i < own.Count() ? own[i] : 0.0;
            }
            // Adds four values for each break the item appended, borders and decorations included,
            // so colours stay in step with the strokes.
            for (std::size_t b = breaksBefore; b < breaks.Count(); ++b)
                for (double v : colour)
                    colours->Append(v);
        }
    }
    *maxPen = std::max(*maxPen, *pen);
    // The last line has no newline to record it. The array thus holds one entry more than there
    // are newlines.
    if (measuring)
        lineStarts->Append(*pen);
    return 1;
}

// Only reorders the arguments; whether it measures, places or just draws depends on the lineStarts
// passed in.
int PMITessFrame::StrokeTextItems(const TextItems& items, float* pen, float height, float width, int* lineCount,
                                  float* maxPen, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                  float yOffset, float unused, varnel_api::Array<float>* lineStarts,
                                  varnel_api::Array<double>* colours)
{
    return LayoutTextItems(lineStarts, items, pen, height, width, lineCount, maxPen, breaks, points, yOffset,
                           unused, colours);
}

// Lays the text out twice: a first pass into scratch arrays finds where the lines end, and a
// second draws them from the justified starts. The box is widened when a line does not fit.
int PMITessFrame::StrokeJustifiedTextItems(JustificationBox& box, const TextItems& items, float* pen,
                                           float height, float width, int* lineCount, float* widthOut,
                                           varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                           float yOffset, float unused)
{
    varnel_api::Array<float> starts;
    varnel_api::Array<int> scratchBreaks;
    varnel_api::Array<float> scratchPoints;
    float maxPen = 0.0f;
    LayoutTextItems(&starts, items, pen, height, width, lineCount, &maxPen, scratchBreaks, scratchPoints,
                    yOffset, unused, nullptr);
    // Kept apart from the box until the loop is done, so that all lines are justified against the
    // original edges.
    float low = box.minX, high = box.maxX;
    for (float& entry : starts)
    {
        // The entry is the pen at the line's end, which equals the line's width when the pen comes
        // in at 0.
        const float end = entry;
        float start = box.minX;
        // In a box from 0 to 10 a line of 4 starts at 3 for justification 1, at 6 for 2 and at 0
        // otherwise.
        if (box.justification == 1)
            start = (box.minX + box.maxX - end) * 0.5f;
        else if (box.justification == 2)
            start = box.maxX - end;
        // A centred line of 14 in a box from 0 to 10 runs from -2 to 12, so the box becomes -2 to
        // 12 and widthOut 14.
        low = std::min(low, start);
        high = std::max(high, start + end);
        entry = start;
    }
    box.minX = low;
    box.maxX = high;
    // The starts are filled now, which switches the layout to placing. It sets the pen from the
    // first entry and counts the lines anew, so nothing is left over from the measuring pass.
    LayoutTextItems(&starts, items, pen, height, width, lineCount, &maxPen, breaks, points, yOffset, unused,
                    nullptr);
    *widthOut = box.maxX - box.minX;
    return 1;
}

} // namespace rynadapter
