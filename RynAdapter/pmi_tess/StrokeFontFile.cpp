// Characters from the CJK stroke-font file "WenxPMIFonts.bin".
#include "codetables/CodeTables.h"
#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeArrays.h"
#include "pmi_tess/StrokeFontCache.h"

namespace rynadapter
{

// Returns 1 when the character was handled and 0 when it was not; on 0 no break or point has been
// added and the pen has not moved.
int PMITessFrame::StrokeFontFileGlyph(int codePage, char16_t c, int font, float* pen, float height, float width,
                                      varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                      float yOffset, float scale, float originX, float originY)
{
    int code = -1;
    if (!MapUnicodeToCodePage(codePage, c, code))
        return 0;
    if (code < 128)
    {
        if (code < 32)
            return 0;
        // The built-in glyphs are numbered from the space, so code 65 is glyph 33.
        StrokeBuiltinGlyph(code - 32, font, pen, height, width, breaks, points, yOffset, scale, originX, originY);
        return 1;
    }

    const StrokeFont* file = GetStrokeFileFont(codePage);
    std::uint32_t glyph = 0;
    if (!file || !file->GlyphIndex(code, glyph))
        return 0;
    const std::uint32_t firstValue = file->pointStarts[glyph];
    const std::uint32_t valueCount = file->pointStarts[glyph + 1] - firstValue;
    // Glyph 0 is the blank; any other glyph without points is missing from this font.
    if ((valueCount == 0 && glyph != 0) || !BreakFits(breaks, valueCount / 2))
        return 0;
    // Taken before the loop, because each appended break changes what LastBreak returns.
    const int base = LastBreak(breaks);
    // The glyph's first break value is passed over and the others are raised by the points already
    // present: breaks 0, 3, 7 on a base of 10 append 13 and 17.
    for (std::uint32_t b = file->breakStarts[glyph] + 1; b < file->breakStarts[glyph + 1]; ++b)
        breaks.Append(file->breaks[b] + base);
    // The blank has no points to measure and advances by 1; for other glyphs AppendGlyph supplies
    // the advance.
    float advance = 1.0f;
    if (valueCount > 0)
    {
        advance = 0.0f;
        AppendGlyph(file->coordinates.data() + firstValue, static_cast<int>(valueCount), height, width, *pen, yOffset,
                    scale, originX, originY, points, &advance);
    }
    const float space = static_cast<float>(m_spaceFactor);
    *pen += m_fixedPitch ? kFixedPitch + space : advance + space;
    return 1;
}

} // namespace rynadapter
