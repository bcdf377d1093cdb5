#pragma once

namespace rynadapter
{

// The stroke fonts built into the library: 223 glyphs each for the codes 32-254 (glyph = code - 32).
// Points are x, y floats in glyph cells (multiples of 1/22); each glyph's breaks start with 0 and count its
// points at the end of each stroke. Fonts 1, 3, 4, 5 and 7 are text fonts; 2 (also 8), 6 and 9 symbol fonts.
class BuiltinStrokeFont
{
public:
    static constexpr int kGlyphCount = 223;
    static constexpr int kFontCount = 8;

    // A font id outside 2-9 means font 1, 8 means 2; a glyph outside 0-222 becomes 3 (written back).
    static void GetGlyph(int font, int* glyph, const int** breaks, const float** points, int* breakCount,
                         int* pointValueCount);

    // One font's tables: breaks and points of every glyph in turn, and where each glyph's entries begin
    // (entry 223 is the length).
    struct Data
    {
        const float* points;
        const int* breaks;
        const int* breakStarts;
        const int* pointStarts;
        // The lengths of the breaks and the points: the end marks of the two start tables.
        int breakLength;
        int pointLength;
    };
    // Fonts 1, 2, 3, 4, 5, 6, 7, 9 in that order.
    static const Data kFonts[kFontCount];
};

} // namespace rynadapter
