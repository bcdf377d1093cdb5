/*
 * Checks the built-in stroke fonts, both through GetGlyph, which returns pointers to a glyph's
 * data, and on the start tables themselves. A glyph is a list of breaks, counted in points, over a
 * list of x,y values; the coordinates are multiples of 1/22, and glyph index 0 is the code 32.
 * Where two lookups should give the same glyph, the tests compare the pointers and not the values.
 */
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/BuiltinStrokeFont.h"

namespace rynadapter::test
{
namespace
{
struct Glyph
{
    const int* breaks;
    const float* points;
    int breakCount, valueCount;
};

// The index is passed on by address and may be rewritten; here that lands in the local copy and is
// lost, so the test of the fallback calls the font directly.
Glyph GetGlyph(int font, int index)
{
    Glyph g{};
    BuiltinStrokeFont::GetGlyph(font, &index, &g.breaks, &g.points, &g.breakCount, &g.valueCount);
    return g;
}

std::set<int> Codes(std::initializer_list<std::pair<int, int>> ranges, std::initializer_list<int> without)
{
    std::set<int> codes;
    for (auto r : ranges)
        for (int c = r.first; c <= r.second; ++c)
            codes.insert(c);
    for (int c : without)
        codes.erase(c);
    return codes;
}

TEST(BuiltinFonts, EveryFontIsWellFormedOnTheGridWithinItsRangesAndDrawsItsCodes)
{
    const std::set<int> text = Codes({{33, 126}, {161, 254}}, {165, 171, 175});
    const std::set<int> symbols = Codes({{33, 126}, {176, 177}, {180, 180}}, {});
    struct Font
    {
        int id;
        std::set<int> codes;
        int x0, x1, y0, y1;
    } fonts[] = {
        {1, Codes({{33, 126}, {161, 254}}, {171}), 0, 20, -6, 29},
        {2, symbols, -2, 22, -6, 26},
        {3, text, 0, 20, -6, 29},
        {4, text, 0, 20, -6, 29},
        {5, text, 0, 20, -6, 29},
        {6, symbols, 0, 20, -6, 26},
        {7, text, -1, 21, -6, 29},
        {8, symbols, -2, 22, -6, 26},
        {9, symbols, 0, 20, -7, 25},
    };
    for (const Font& font : fonts)
    {
        std::set<int> drawn;
        for (int g = 0; g < BuiltinStrokeFont::kGlyphCount; ++g)
        {
            Glyph glyph = GetGlyph(font.id, g);
            ASSERT_GE(glyph.breakCount, 1);
            EXPECT_EQ(glyph.breaks[0], 0);
            for (int i = 1; i < glyph.breakCount; ++i)
                EXPECT_GT(glyph.breaks[i], glyph.breaks[i - 1]) << font.id << " " << g;
            // Breaks count points and the values are x,y pairs: the exclamation mark ends at break
            // 7 and has 14 values.
            EXPECT_EQ(glyph.breaks[glyph.breakCount - 1] * 2, glyph.valueCount);
            for (int i = 0; i < glyph.valueCount; ++i)
            {
                const double units = glyph.points[i] * 22.0;
                // Allows an error of 1e-5 in the stored value, scaled by 22 like the value itself.
                EXPECT_NEAR(units, std::round(units), 22e-5) << font.id << " " << g;
                EXPECT_GE(units, (i % 2 ? font.y0 : font.x0) - 1e-4);
                EXPECT_LE(units, (i % 2 ? font.y1 : font.x1) + 1e-4);
            }
            if (glyph.valueCount)
                drawn.insert(g + 32);
        }
        EXPECT_EQ(drawn, font.codes) << "font " << font.id;
    }
}

TEST(BuiltinFonts, StartTablesBeginAtZeroNeverDecreaseAndEndAtTheLengths)
{
    for (const BuiltinStrokeFont::Data& font : BuiltinStrokeFont::kFonts)
    {
        EXPECT_EQ(font.breakStarts[0], 0);
        EXPECT_EQ(font.pointStarts[0], 0);
        for (int g = 0; g < BuiltinStrokeFont::kGlyphCount; ++g)
        {
            // Strict, because a blank glyph still has its one break of 0; the point starts below
            // may repeat, since it has no points.
            EXPECT_GT(font.breakStarts[g + 1], font.breakStarts[g]);
            EXPECT_GE(font.pointStarts[g + 1], font.pointStarts[g]);
        }
        EXPECT_EQ(font.breakStarts[BuiltinStrokeFont::kGlyphCount], font.breakLength);
        EXPECT_EQ(font.pointStarts[BuiltinStrokeFont::kGlyphCount], font.pointLength);
    }
}

std::vector<float> Units(const Glyph& g)
{
    std::vector<float> out;
    for (int i = 0; i < g.valueCount; ++i)
        out.push_back(std::round(g.points[i] * 22.0f));
    return out;
}

TEST(BuiltinFonts, TheExclamationMarkAndTheCapitalAOfFontOne)
{
    Glyph bang = GetGlyph(1, '!' - 32);
    ASSERT_EQ(bang.breakCount, 3);
    EXPECT_EQ(bang.breaks[1], 2);
    EXPECT_EQ(bang.breaks[2], 7);
    // With breaks 0, 2 and 7 this is a two-point line from y 22 down to 8, then five points that
    // close a diamond for the dot.
    EXPECT_EQ(Units(bang), (std::vector<float>{10, 22, 10, 8, 10, 3, 9, 2, 10, 1, 11, 2, 10, 3}));
    Glyph a = GetGlyph(1, 'A' - 32);
    ASSERT_EQ(a.breakCount, 4);
    EXPECT_EQ(a.breaks[3], 6);
    EXPECT_EQ(Units(a), (std::vector<float>{10, 22, 2, 1, 10, 22, 18, 1, 5, 8, 15, 8}));
    EXPECT_NEAR(a.points[0], 0.454545, 1e-5);
}

TEST(BuiltinFonts, GlyphIndicesOutOfRangeGiveTheNumberSignAndUnknownIdsFontOne)
{
    for (int index : {-1, 223, 100000})
    {
        // An index out of range is written back as 3, the code 35 of the number sign less 32. 223
        // is the first such index, as 222 is the code 254.
        int g = index;
        const int* breaks;
        const float* points;
        int nb, np;
        BuiltinStrokeFont::GetGlyph(1, &g, &breaks, &points, &nb, &np);
        EXPECT_EQ(g, 3);
        EXPECT_EQ(points, GetGlyph(1, 3).points);
    }
    // These ids lie just outside the range 1 to 9.
    for (int id : {0, -1, 10})
        EXPECT_EQ(GetGlyph(id, 33).points, GetGlyph(1, 33).points);
    // Font 8 is expected to share the points of font 2, not to hold equal ones.
    EXPECT_EQ(GetGlyph(8, 65).points, GetGlyph(2, 65).points);
    EXPECT_NE(GetGlyph(9, 65).points, GetGlyph(1, 65).points);
    Glyph blank = GetGlyph(1, 0);
    EXPECT_EQ(blank.breakCount, 1);
    EXPECT_EQ(blank.valueCount, 0);
}

} // namespace
} // namespace rynadapter::test
