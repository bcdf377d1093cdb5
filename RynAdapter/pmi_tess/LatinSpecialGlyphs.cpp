// The characters whose font slots hold other signs, drawn on the built-in fonts' 1/22 grid.
#include "pmi_tess/LatinSpecialGlyphs.h"

namespace rynadapter
{
namespace
{
// S and P are deduced from the arrays, so the stored counts follow the data when a glyph is
// edited. Nothing checks the two arrays against each other: the stroke counts must add up to P /
// 2, or a reader walking the strokes runs past the values or stops short. Only pointers are kept,
// so the arrays must live as long as the table.
template <int S, int P>
constexpr LatinSpecialGlyph Special(int code, const int (&strokes)[S], const float (&points)[P])
{
    return {code, strokes, S, points, P};
}

// The strokes take their points from the value array one after another. Here 2 + 2 + 2 = 6 points
// use up 12 values: the upright from (10, 22) to (10, -2), then the bars at y 17 and y 7.
const int kDoubleDaggerStrokes[] = {2, 2, 2};
const float kDoubleDaggerPoints[] = {10, 22, 10, -2, 5, 17, 15, 17, 5, 7, 15, 7};
// The 14-point arc is left open on the right, from (14.9, 12.9) round to (14.9, 3.1); the last two
// points are the upright at x 10.
const int kLatin162Strokes[] = {14, 2};
const float kLatin162Points[] = {
    14.9f, 12.9f, 12.9f, 14.4f, 10.4f, 15, 7.9f, 14.7f, 5.7f, 13.5f, 4, 11.6f, 3.1f, 9.3f, 3.1f, 6.7f, 4,
    4.4f, 5.7f, 2.5f, 7.9f, 1.3f, 10.4f, 1, 12.9f, 1.6f, 14.9f, 3.1f, 10, 17, 10, -1
};
const int kLatin168Strokes[] = {2, 2};
const float kLatin168Points[] = {6, 22, 6, 21, 14, 22, 14, 21};
// The 21 points of the ring make 20 chords about (10, 11) with radius 10. The last point repeats
// (10, 21), because a stroke is not closed by itself.
const int kLatin169Strokes[] = {21, 2, 10, 2};
const float kLatin169Points[] = {
    10, 21, 13.1f, 20.5f, 15.9f, 19.1f, 18.1f, 16.9f, 19.5f, 14.1f, 20, 11, 19.5f, 7.9f, 18.1f, 5.1f, 15.9f,
    2.9f, 13.1f, 1.5f, 10, 1, 6.9f, 1.5f, 4.1f, 2.9f, 1.9f, 5.1f, 0.5f, 7.9f, 0, 11, 0.5f, 14.1f, 1.9f,
    16.9f, 4.1f, 19.1f, 6.9f, 20.5f, 10, 21, 14, 14, 15, 15, 13.5f, 14.5f, 11.3f, 15.8f, 8.7f, 15.8f, 6.5f,
    14.5f, 5.2f, 12.3f, 5.2f, 9.7f, 6.5f, 7.5f, 8.7f, 6.2f, 11.3f, 6.2f, 13.5f, 7.5f, 14, 8, 15, 7
};
const int kLatin171Strokes[] = {3, 3};
const float kLatin171Points[] = {9, 15, 5, 11, 9, 7, 15, 15, 11, 11, 15, 7};
const int kLatin172Strokes[] = {3};
const float kLatin172Points[] = {3, 11, 17, 11, 17, 6};
// The ring is the same 42 values that open kLatin169Points, so a change to its shape belongs in
// both.
const int kLatin174Strokes[] = {21, 2, 10, 2};
const float kLatin174Points[] = {
    10, 21, 13.1f, 20.5f, 15.9f, 19.1f, 18.1f, 16.9f, 19.5f, 14.1f, 20, 11, 19.5f, 7.9f, 18.1f, 5.1f, 15.9f,
    2.9f, 13.1f, 1.5f, 10, 1, 6.9f, 1.5f, 4.1f, 2.9f, 1.9f, 5.1f, 0.5f, 7.9f, 0, 11, 0.5f, 14.1f, 1.9f,
    16.9f, 4.1f, 19.1f, 6.9f, 20.5f, 10, 21, 7, 5, 7, 17, 7, 17, 11, 17, 12.5f, 16.6f, 13.4f, 15.7f, 13.8f,
    14.5f, 13.4f, 13.3f, 12.5f, 12.4f, 11, 12, 9, 12, 7, 12, 10, 12, 13, 5
};
const int kLatin182Strokes[] = {2, 2, 22};
const float kLatin182Points[] = {
    14, 1, 14, 22, 10, 1, 10, 22, 16, 22, 10, 22, 9.2f, 21.9f, 8.5f, 21.8f, 7.7f, 21.5f, 7.1f, 21, 6.5f,
    20.5f, 6, 19.9f, 5.5f, 19.3f, 5.2f, 18.5f, 5.1f, 17.8f, 5, 17, 5.1f, 16.2f, 5.2f, 15.5f, 5.5f, 14.7f, 6,
    14.1f, 6.5f, 13.5f, 7.1f, 13, 7.7f, 12.5f, 8.5f, 12.2f, 9.2f, 12.1f, 10, 12
};
const int kLatin184Strokes[] = {4};
const float kLatin184Points[] = {10, 1, 12, -1, 10, -4, 8, -4};
const int kLatin187Strokes[] = {3, 3};
const float kLatin187Points[] = {5, 15, 9, 11, 5, 7, 11, 15, 15, 11, 11, 7};
// The slash from (15, 21) to (5, 1) closes this glyph and the next two, and the 4-point figure at
// the upper left is shared with kLatin189Points.
const int kLatin188Strokes[] = {4, 3, 2, 2};
const float kLatin188Points[] = {
    2, 18, 4, 20, 4, 12, 6, 12, 16, 1, 16, 10, 10, 4, 10, 4, 18, 4, 15, 21, 5, 1
};
const int kLatin189Strokes[] = {4, 14, 2};
const float kLatin189Points[] = {
    2, 18, 4, 20, 4, 12, 6, 12, 10, 8, 10.5f, 9.3f, 11.5f, 10, 13, 10.3f, 14.5f, 10, 15.5f, 9.3f, 16, 8,
    15.7f, 6.8f, 15, 5.8f, 13.5f, 4.5f, 12, 3.2f, 10.5f, 2, 10, 1, 16, 1, 15, 21, 5, 1
};
const int kLatin190Strokes[] = {15, 3, 2, 2};
const float kLatin190Points[] = {
    2, 20, 3.5f, 21, 5, 21.3f, 6.5f, 21, 7.5f, 20, 7.5f, 18.5f, 6.5f, 17.3f, 5, 17, 6.5f, 16.7f, 7.8f, 15.7f,
    8, 14.3f, 7.5f, 13, 6, 12.2f, 4, 12.2f, 2, 13, 16, 1, 16, 10, 10, 4, 10, 4, 18, 4, 15, 21, 5, 1
};
// The last three points are the mark over the letter, the same for 194, 202 and 206. It reaches y
// 28, which is 28 / 22 = 1.27 cells, so a glyph's height must not be taken as one cell.
const int kLatin194Strokes[] = {2, 2, 2, 3};
const float kLatin194Points[] = {10, 22, 2, 1, 10, 22, 18, 1, 5, 8, 15, 8, 6, 24, 10, 28, 14, 24};
const int kLatin202Strokes[] = {2, 2, 2, 2, 3};
const float kLatin202Points[] = {
    4, 22, 4, 1, 4, 22, 17, 22, 4, 12, 12, 12, 4, 1, 17, 1, 6, 24, 10, 28, 14, 24
};
const int kLatin206Strokes[] = {2, 3};
const float kLatin206Points[] = {10, 22, 10, 1, 6, 24, 10, 28, 14, 24};
// The five points of the last stroke outline the accent and return to (9, 24). kLatin253Points has
// the same outline 6 units lower.
const int kLatin221Strokes[] = {3, 2, 5};
const float kLatin221Points[] = {2, 22, 10, 12, 18, 22, 10, 12, 10, 1, 9, 24, 12, 28, 13, 27, 10, 24, 9, 24};
// One stroke draws it all: down the stem to (4, 1), back up over itself to (4, 6), then round the
// bowl to the stem at (4, 17).
const int kLatin222Strokes[] = {15};
const float kLatin222Points[] = {
    4, 22, 4, 1, 4, 6, 12, 6, 13.7f, 6.3f, 15.2f, 7.1f, 16.4f, 8.3f, 17.2f, 9.8f, 17.5f, 11.5f, 17.2f, 13.2f,
    16.4f, 14.7f, 15.2f, 15.9f, 13.7f, 16.7f, 12, 17, 4, 17
};
// 22 points, not 21: after the ring closes at (16, 7) the same stroke runs on to (13, 20).
const int kLatin240Strokes[] = {22, 2};
const float kLatin240Points[] = {
    16, 7, 15.7f, 8.9f, 14.9f, 10.5f, 13.5f, 11.9f, 11.9f, 12.7f, 10, 13, 8.1f, 12.7f, 6.5f, 11.9f, 5.1f,
    10.5f, 4.3f, 8.9f, 4, 7, 4.3f, 5.1f, 5.1f, 3.5f, 6.5f, 2.1f, 8.1f, 1.3f, 10, 1, 11.9f, 1.3f, 13.5f, 2.1f,
    14.9f, 3.5f, 15.7f, 5.1f, 16, 7, 13, 20, 8, 19, 15, 15
};
const int kLatin248Strokes[] = {17, 2};
const float kLatin248Points[] = {
    17, 8, 16.5f, 10.7f, 14.9f, 12.9f, 12.7f, 14.5f, 10, 15, 7.3f, 14.5f, 5.1f, 12.9f, 3.5f, 10.7f, 3, 8,
    3.5f, 5.3f, 5.1f, 3.1f, 7.3f, 1.5f, 10, 1, 12.7f, 1.5f, 14.9f, 3.1f, 16.5f, 5.3f, 17, 8, 3, 0, 17, 16
};
const int kLatin253Strokes[] = {2, 6, 5};
const float kLatin253Points[] = {
    3, 15, 10, 1, 17, 15, 10, 1, 8, -3, 6, -5, 4, -6, 3, -6, 9, 18, 12, 22, 13, 21, 10, 18, 9, 18
};
const int kLatin254Strokes[] = {17};
const float kLatin254Points[] = {
    4, 22, 4, -6, 4, 12, 4.8f, 11, 6.4f, 12.8f, 8.6f, 13.8f, 11, 13.9f, 13.2f, 13.1f, 14.9f, 11.4f, 15.9f,
    9.2f, 15.9f, 6.8f, 14.9f, 4.6f, 13.2f, 2.9f, 11, 2.1f, 8.6f, 2.2f, 6.4f, 3.2f, 4.8f, 5
};
// The first two strokes are those of kLatin253Points; just the marks above differ.
const int kLatin255Strokes[] = {2, 6, 2, 2};
const float kLatin255Points[] = {
    3, 15, 10, 1, 17, 15, 10, 1, 8, -3, 6, -5, 4, -6, 3, -6, 6, 18, 6, 17, 14, 18, 14, 17
};

// Codes 135 and 0x2021 share one drawing, so the sign is found under either number. The order of
// entries is free as long as no code appears twice, since the first match wins.
const LatinSpecialGlyph kLatinSpecials[] = {
    Special(135, kDoubleDaggerStrokes, kDoubleDaggerPoints),
    Special(0x2021, kDoubleDaggerStrokes, kDoubleDaggerPoints),
    Special(162, kLatin162Strokes, kLatin162Points),
    Special(168, kLatin168Strokes, kLatin168Points),
    Special(169, kLatin169Strokes, kLatin169Points),
    Special(171, kLatin171Strokes, kLatin171Points),
    Special(172, kLatin172Strokes, kLatin172Points),
    Special(174, kLatin174Strokes, kLatin174Points),
    Special(182, kLatin182Strokes, kLatin182Points),
    Special(184, kLatin184Strokes, kLatin184Points),
    Special(187, kLatin187Strokes, kLatin187Points),
    Special(188, kLatin188Strokes, kLatin188Points),
    Special(189, kLatin189Strokes, kLatin189Points),
    Special(190, kLatin190Strokes, kLatin190Points),
    Special(194, kLatin194Strokes, kLatin194Points),
    Special(202, kLatin202Strokes, kLatin202Points),
    Special(206, kLatin206Strokes, kLatin206Points),
    Special(221, kLatin221Strokes, kLatin221Points),
    Special(222, kLatin222Strokes, kLatin222Points),
    Special(240, kLatin240Strokes, kLatin240Points),
    Special(248, kLatin248Strokes, kLatin248Points),
    Special(253, kLatin253Strokes, kLatin253Points),
    Special(254, kLatin254Strokes, kLatin254Points),
    Special(255, kLatin255Strokes, kLatin255Points),
};
} // namespace

// A linear scan of the table by exact code. A byte held in a signed char must be widened as
// unsigned first: 162 would arrive as -94 and find nothing. The result points into the static
// table, so the caller must not free it.
const LatinSpecialGlyph* FindLatinSpecialGlyph(int code)
{
    for (const LatinSpecialGlyph& glyph : kLatinSpecials)
        if (glyph.code == code)
            return &glyph;
    return nullptr;
}

} // namespace rynadapter
