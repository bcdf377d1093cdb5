// The stroke text engine: characters from the built-in fonts, the stroke-font file and toolkit glyph sets.
#include "common/PMICodePage.h"
#include "pmi_tess/BuiltinStrokeFont.h"
#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeArrays.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIGlyph.h"

namespace rynadapter
{
namespace
{
// No glyph of ours has more points; a text stops before its breaks could pass the int range.
constexpr long long kRoomForOneCharacter = 1 << 16;
// What a character of the text fonts needs on average, a little above.
constexpr std::size_t kBreaksPerCharacter = 3;
// Two values make a point, so 24 values are twelve points. Both averages only size a reservation
// in StrokeString; a character that needs more still grows the arrays.
constexpr std::size_t kValuesPerCharacter = 24;

// The other code pages tried, in order, for a character the current one cannot draw.
struct FallbackOrder
{
    // Matched after 106 has been turned into 105, so 106 needs no row of its own. A page without a
    // row gets no fallback at all.
    int codePage;
    // A 0 ends a list shorter than five pages. No row names its own page, because StrokeCharacter
    // has already tried that one.
    int order[5];
};
const FallbackOrder kFallbackOrders[] = {
    {-1, {101, 102, 103, 105, 104}}, {101, {102, 103, 105, 104, 0}}, {102, {101, 103, 105, 104, 0}},
    {103, {105, 104, 101, 102, 0}},  {104, {105, 103, 101, 102, 0}}, {105, {104, 103, 101, 102, 0}},
};

// How a code whose font slot holds another sign is drawn.
struct BuiltinRemap
{
    // The character code from 0 to 255, which StrokeBuiltinGlyph rebuilds from the glyph index by
    // adding 32.
    int code;
    // The slot to draw instead, again a code less 32: code 178, the superscript two, takes slot
    // 18, which is '2' (50 - 32).
    int glyph;
    int font; // 0: the font asked for
    enum Placement
    {
        Unchanged,
        Superscript,
        Hyphen,
        Overline,
        Raised
    } placement;
};
// Most rows borrow a similar sign from the same font: 175 is the underscore (95 - 32 = 63) lifted
// by a full character height, 183 the full stop lifted by half of one, 215 a small x.
const BuiltinRemap kBuiltinRemaps[] = {
    {128, 0, 1, BuiltinRemap::Unchanged},    {143, 0, 1, BuiltinRemap::Unchanged},
    {130, 12, 1, BuiltinRemap::Unchanged},   {170, 65, 5, BuiltinRemap::Superscript},
    {173, 13, 0, BuiltinRemap::Hyphen},      {175, 63, 0, BuiltinRemap::Overline},
    {176, 64, 0, BuiltinRemap::Unchanged},   {177, 60, 0, BuiltinRemap::Unchanged},
    {178, 18, 0, BuiltinRemap::Superscript}, {179, 19, 0, BuiltinRemap::Superscript},
    {183, 14, 0, BuiltinRemap::Raised},      {185, 17, 0, BuiltinRemap::Superscript},
    {186, 79, 0, BuiltinRemap::Superscript}, {215, 88, 0, BuiltinRemap::Unchanged},
    {247, 66, 8, BuiltinRemap::Unchanged},
};

// Shared by all frames; while it is null, StrokeFontFileGlyph does the work.
PMITessFrame::FontFileStroker g_fontFileStroker = nullptr;

// Null means that the code is drawn from its own slot. A hit points into the constant table, so it
// stays valid.
const BuiltinRemap* FindRemap(int code)
{
    for (const BuiltinRemap& remap : kBuiltinRemaps)
        if (remap.code == code)
            return &remap;
    return nullptr;
}
} // namespace

// The previous stroker is returned so that a caller can put it back; null restores the frame's own
// StrokeFontFileGlyph.
PMITessFrame::FontFileStroker PMITessFrame::SetFontFileStroker(FontFileStroker stroker)
{
    FontFileStroker previous = g_fontFileStroker;
    g_fontFileStroker = stroker;
    return previous;
}

// Both the fallback search and the real drawing come through here, so a replaced stroker decides
// which page has a character as well as how it looks. A result other than 0 counts as drawn.
int PMITessFrame::StrokeFromFontFile(int codePage, char16_t c, int font, float* pen, float height,
                                     float width, varnel_api::Array<int>& breaks,
                                     varnel_api::Array<float>& points, float yOffset, float scale,
                                     float originX, float originY)
{
    if (g_fontFileStroker)
        return g_fontFileStroker(*this, codePage, c, font, pen, height, width, breaks, points, yOffset, scale,
                                 originX, originY);
    return StrokeFontFileGlyph(codePage, c, font, pen, height, width, breaks, points, yOffset, scale, originX,
                               originY);
}

// Each character moves the pen for the next one. The result is 1 even when the text was cut short
// or some characters could not be drawn.
int PMITessFrame::StrokeString(int font, float* pen, float height, float width,
                               const varnel_api::String& text, varnel_api::Array<int>& breaks,
                               varnel_api::Array<float>& points, float yOffset, float scale, float originX,
                               float originY)
{
    // A long text would otherwise copy its strokes again at every growth of the arrays.
    breaks.Reserve(breaks.Count() + text.Length() * kBreaksPerCharacter);
    points.Reserve(points.Count() + text.Length() * kValuesPerCharacter);
    for (std::size_t i = 0; i < text.Length(); ++i)
    {
        // Checked before the character is begun, so a text that runs out of room ends after a
        // whole character and breaks and points still agree.
        if (!BreakFits(breaks, kRoomForOneCharacter))
            break;
        StrokeChar(text[i], font, pen, height, width, breaks, points, yOffset, scale, originX, originY);
    }
    return 1;
}

// A negative font names a toolkit glyph set, and its result is passed on. Any other font tries the
// special strokers first and the code pages last, and then the result is 1 whether or not
// something was drawn.
int PMITessFrame::StrokeChar(char16_t c, int font, float* pen, float height, float width,
                             varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yOffset,
                             float scale, float originX, float originY)
{
    if (font < 0)
        return StrokeGlyphSetCharacter(c, font, pen, height, width, breaks, points, yOffset, scale, originX,
                                       originY);
    // The bullet is treated as the middle dot, code 183, which the remap table can build from a
    // raised full stop. Code 0x89 is the per mille sign in Windows-1252, so it is moved to its
    // Unicode place before the special strokers see it.
    if (c == 0x2022)
        c = 0x00B7;
    else if (c == 0x0089)
        c = 0x2030;
    // The order matters: the second stroker is asked only when the first returns 0, and a
    // character that either of them takes never reaches the code pages.
    if (StrokeLatinSpecial(c, pen, height, width, breaks, points, yOffset, scale, originX, originY) ||
        StrokeUnicodeSpecial(c, pen, height, width, breaks, points, yOffset, scale, originX, originY))
        return 1;
    StrokeCharacter(GetPMICodePage(), c, font, pen, height, width, breaks, points, yOffset, scale, originX,
                    originY);
    return 1;
}

// Tries the built-in font, then the current page, then a fallback page, and returns 0 when none
// has the character. Cyrillic goes its own way: U+0410 borrows the Latin A of font 1, and U+0411
// to U+044F come from page 105 whatever the current page is, with no further search.
int PMITessFrame::StrokeCharacter(int codePage, char16_t c, int font, float* pen, float height, float width,
                                  varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                  float yOffset, float scale, float originX, float originY)
{
    // Control codes would give a negative glyph index. They count as handled, draw nothing and
    // leave the pen where it is.
    if (c < 32)
        return 1;
    // A result of 0 is not final here: the character goes on to the code pages below. Code 255
    // skips the built-in font and starts with the pages.
    if (c < 255)
    {
        if (int drawn = StrokeBuiltinGlyph(c - 32, font, pen, height, width, breaks, points, yOffset, scale,
                                           originX, originY))
            return drawn;
    }
    else if (c == 0x0410)
        return StrokeBuiltinGlyph('A' - 32, 1, pen, height, width, breaks, points, yOffset, 1.0f, originX,
                                  originY);
    else if (c >= 0x0411 && c <= 0x044F)
        return StrokeFromFontFile(105, c, font, pen, height, width, breaks, points, yOffset, scale, originX,
                                  originY);

    // Page 106 uses the stroke-font file's page 105.
    const int page = codePage == 106 ? 105 : codePage;
    if (page >= 101 && page <= 105 &&
        StrokeFromFontFile(page, c, font, pen, height, width, breaks, points, yOffset, scale, originX,
                           originY))
        return 1;
    // The search has already seen this page draw the character, but into scratch arrays, so it is
    // drawn again into the caller's.
    const int fallback = FindFallbackCodePage(c, codePage);
    if (fallback < 0)
        return 0;
    return StrokeFromFontFile(fallback, c, font, pen, height, width, breaks, points, yOffset, scale, originX,
                              originY);
}

// Finds the first page in the row's order that can draw the character by really drawing it. The
// result is -1 when the page has no row or no candidate works.
int PMITessFrame::FindFallbackCodePage(char16_t c, int codePage)
{
    const int page = codePage == 106 ? 105 : codePage;
    for (const FallbackOrder& entry : kFallbackOrders)
    {
        if (entry.codePage != page)
            continue;
        for (int candidate : entry.order)
        {
            if (candidate == 0)
                break;
            // Fresh scratch arrays for each candidate keep the trial strokes out of the caller's
            // arrays.
            varnel_api::Array<int> scratchBreaks;
            varnel_api::Array<float> scratchPoints;
            float scratchPen = 0.0f;
            // Only the return value counts, so the size, offset and pen are arbitrary. The trial
            // uses font 1; the caller draws with its own font afterwards.
            if (StrokeFromFontFile(candidate, c, 1, &scratchPen, 1.0f, 1.0f, scratchBreaks, scratchPoints,
                                   0.2f, 1.0f, 0.0f, 0.0f))
                return candidate;
        }
        // The row for this page has been used up, and no other row can match.
        return -1;
    }
    return -1;
}

// Appends one glyph and moves the pen. Both refusals come before the first append, so a result of
// 0 leaves breaks, points and pen as they were.
int PMITessFrame::StrokeBuiltinGlyph(int glyph, int font, float* pen, float height, float width,
                                     varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                     float yOffset, float scale, float originX, float originY)
{
    const float space = static_cast<float>(m_spaceFactor);
    // The space is added back when the pen moves, so a blank takes exactly one unit at
    // proportional pitch: with a space of 0.2, 0.8 + 0.2.
    const float blankAdvance = 1.0f - space;
    bool superscript = false;
    // Turns the index back into a character code. The second modulo keeps a negative index in 0 to
    // 255 (-33 gives 255), and the wide type keeps the addition of 32 from overflowing.
    if (const BuiltinRemap* remap =
            FindRemap(static_cast<int>(((static_cast<long long>(glyph) + 32) % 256 + 256) % 256)))
    {
        glyph = remap->glyph;
        if (remap->font)
            font = remap->font;
        switch (remap->placement)
        {
        // The scale replaces the caller's. AppendGlyph then subtracts k = 0.375, so with a yOffset
        // of 0 a glyph y of 0 to 1 lands between 0.625 and 0.875 of the height.
        case BuiltinRemap::Superscript:
            superscript = true;
            originY += height;
            originX += 0.5f * width;
            scale = 0.25f;
            break;
        // At 0.75, AppendGlyph subtracts 0.125, and the shift of 0.25 leaves 0.125 over. The sign
        // therefore shrinks about the middle of its cell: 0.5 stays at 0.5.
        case BuiltinRemap::Hyphen:
            scale = 0.75f;
            originX += 0.25f * width;
            originY += 0.25f * height;
            break;
        // yOffset counts in character heights, so 1.0 puts the underscore above the text.
        case BuiltinRemap::Overline:
            yOffset += 1.0f;
            break;
        case BuiltinRemap::Raised:
            yOffset += 0.5f;
            break;
        case BuiltinRemap::Unchanged:
            break;
        }
    }

    const int* glyphBreaks = nullptr;
    const float* glyphPoints = nullptr;
    int breakCount = 0, valueCount = 0;
    BuiltinStrokeFont::GetGlyph(font, &glyph, &glyphBreaks, &glyphPoints, &breakCount, &valueCount);
    // Glyph 0 is the blank and rightly has no points; any other glyph without points is missing,
    // and 0 lets the caller look elsewhere.
    if (valueCount == 0 && glyph != 0)
        return 0;
    if (!BreakFits(breaks, valueCount / 2))
        return 0;
    // Breaks are running point counts, so the glyph's own are shifted by the last one present.
    // Entry 0 is skipped, since that last break already marks where the glyph begins: after 10,
    // glyph breaks 0, 4, 6 append 14 and 16.
    const int base = LastBreak(breaks);
    for (int i = 1; i < breakCount; ++i)
        breaks.Append(glyphBreaks[i] + base);
    float maxX = 0.0f;
    AppendGlyph(glyphPoints, valueCount, height, width, *pen, yOffset, scale, originX, originY, points,
                &maxX);
    const float advance = valueCount == 0 ? blankAdvance : maxX;
    // With the scale at 0.25 this is half the glyph's width plus the space, at fixed pitch too: a
    // width of 0.6 and a space of 0.2 move the pen by 0.5. The other branches do not scale the
    // advance.
    if (superscript)
        *pen += scale * 2.0f * advance + space;
    else if (!m_fixedPitch)
        *pen += advance + space;
    else
        *pen += kFixedPitch + space;
    return 1;
}

// Pen and yOffset are in character units and get multiplied by the size; originX and originY are
// added afterwards in output units. At scale 1, k is 0 and x becomes (x + pen) * width + originX.
void PMITessFrame::AppendGlyph(const float* glyphPoints, int valueCount, float height, float width, float pen,
                               float yOffset, float scale, float originX, float originY,
                               varnel_api::Array<float>& points, float* maxX)
{
    const double k = (1.0 - scale) * 0.5;
    float largest = *maxX;
    // The bound leaves out a last value that has no partner.
    for (int i = 0; i + 1 < valueCount; i += 2)
    {
        const float x = glyphPoints[i], y = glyphPoints[i + 1];
        points.Append(static_cast<float>((static_cast<double>(scale) * x - k + pen) * width + originX));
        points.Append(static_cast<float>((static_cast<double>(scale) * y - k + yOffset) * height + originY));
        // Measured on the glyph's own x, before scale and pen. The result is never less than the
        // maxX passed in, so callers that start at 0 get no negative advance.
        if (x > largest)
            largest = x;
    }
    *maxX = largest;
}

// Draws one vertical line. Mode 1 puts it at the pen and moves on by 0.5, mode 2 half a unit
// further with the same advance, and other modes put it in the middle of a full unit. Without room
// the pen stays put and the result is still 1.
int PMITessFrame::StrokeSeparator(float* pen, float height, float width, float length, float yStart, int mode,
                                  varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    if (!BreakFits(breaks, 2))
        return 1;
    // With the pen at 3 and a width of 2, x is 6 in mode 1 and 7 otherwise.
    const float x = (*pen + (mode == 1 ? 0.0f : 0.5f)) * width;
    breaks.Append(LastBreak(breaks) + 2);
    points.Append(x);
    points.Append(yStart * height);
    points.Append(x);
    points.Append((yStart + length) * height);
    *pen += mode == 1 || mode == 2 ? 0.5f : 1.0f;
    return 1;
}

// Draws a polygon glyph of a toolkit glyph set. A missing glyph, another glyph type or an
// inconsistent outline gives 0 and leaves pen and arrays unchanged.
int PMITessFrame::StrokeGlyphSetCharacter(char16_t c, int glyphSet, float* pen, float height, float width,
                                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                          float yOffset, float scale, float originX, float originY)
{
    RynkPMIGlyph* glyph = nullptr;
    if (RynkPMIGlyphSetTable::getGlyphSetCharacter(glyphSet, c, glyph) != 1 || !glyph)
        return 0;
    int drawn = 0;
    if (glyph->isOfType(RynkPMIPolygonGlyph::classTypeID))
    {
        int perPoint = 0, strokes = 0, valueCount = 0;
        // Both start null because the deleteMemory calls below run even when getOutline fails.
        int* starts = nullptr;
        float* values = nullptr;
        if (static_cast<RynkPMIPolygonGlyph*>(glyph)->getOutline(perPoint, strokes, starts, valueCount,
                                                                 values) == 1)
        {
            // Only an outline of x, y pairs whose strokes start at 0, never run backwards and end inside the
            // values is drawn.
            bool consistent = perPoint == 2 && strokes >= 0 && starts && starts[0] == 0;
            // There is one more entry than there are strokes, the last being the total number of
            // points, hence the bound i <= strokes.
            for (int i = 1; consistent && i <= strokes; ++i)
                consistent = starts[i] >= starts[i - 1];
            // Starts count points and valueCount counts floats, hence the factor 2: 7 points need
            // at least 14 values. An outline without points may come without values. The leading
            // test keeps a null starts from being read.
            consistent = consistent && static_cast<long long>(starts[strokes]) * 2 <= valueCount &&
                         (starts[strokes] == 0 || values) && BreakFits(breaks, starts[strokes]);
            if (consistent)
            {
                // Taken before the new breaks are appended, since each of them is relative to the
                // same base.
                const int base = LastBreak(breaks);
                float maxX = 0.0f;
                AppendGlyph(values, starts[strokes] * 2, height, width, *pen, yOffset, scale, originX,
                            originY, points, &maxX);
                for (int i = 1; i <= strokes; ++i)
                    breaks.Append(starts[i] + base);
                *pen += (m_fixedPitch ? kFixedPitch : maxX) + static_cast<float>(m_spaceFactor);
                drawn = 1;
            }
        }
        // Released only after the outline has been copied into the caller's arrays.
        RynkEntityFactory::deleteMemory(starts);
        RynkEntityFactory::deleteMemory(values);
    }
    // Gives back the glyph on every path that got one, drawn or not.
    glyph->unref();
    return drawn;
}

} // namespace rynadapter
