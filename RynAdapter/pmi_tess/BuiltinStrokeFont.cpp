/*
 * Looks up one glyph's strokes in a font's packed tables, handing back pointers into them and
 * lengths, with nothing copied.
 */
#include "pmi_tess/BuiltinStrokeFont.h"

namespace rynadapter
{

void BuiltinStrokeFont::GetGlyph(int font, int* glyph, const int** breaks, const float** points,
                                 int* breakCount, int* pointValueCount)
{
    if (*glyph < 0 || *glyph >= kGlyphCount)
        *glyph = 3;
    // Table slot of each id 2-9; font 8 shares font 2's data.
    static const int kSlot[] = {1, 2, 3, 4, 5, 6, 1, 7};
    // Font 9 gives index 7 and slot 7; fonts 1 and 12 give slot 0.
    const Data& data = kFonts[font >= 2 && font <= 9 ? kSlot[font - 2] : 0];
    const int g = *glyph;
    *breaks = data.breaks + data.breakStarts[g];
    *points = data.points + data.pointStarts[g];
    *breakCount = data.breakStarts[g + 1] - data.breakStarts[g];
    *pointValueCount = data.pointStarts[g + 1] - data.pointStarts[g];
}

} // namespace rynadapter
