/*
 * Checks the strokes drawn for special characters and named symbols, and how far each moves the
 * pen. The helpers Text, Glyph and Symbol each start a fresh Drawing and send it through one entry
 * of a ProbeFrame, so a character can be compared with the built-in glyph or symbol it should
 * equal. Where no such twin exists, the expected points are worked out from a related glyph or
 * given as numbers. Strokes are held as a flat list of x and y values plus a list of break
 * positions counted in points.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::String;

// Stroke i runs from point breaks[i - 1] up to, but not including, breaks[i], so the list needs
// its leading 0: breaks {0, 2, 5} mean one stroke of two points and one of three. A point takes
// two floats, so point n starts at points[2 * n].
struct Drawing
{
    Array<int> breaks{0};
    Array<float> points;
    float pen = 0.0f;

    std::vector<int> Strokes() const
    {
        std::vector<int> counts;
        for (std::size_t i = 1; i < breaks.Count(); ++i)
            counts.push_back(breaks[i] - breaks[i - 1]);
        return counts;
    }
    // Starts from the first x and not from 0, so that a drawing wholly left of the origin still
    // gives its true maximum. The step of 2 skips the y values.
    float MaxX() const
    {
        float m = points.IsEmpty() ? 0.0f : points[0];
        for (std::size_t i = 0; i < points.Count(); i += 2)
            m = std::max(m, points[i]);
        return m;
    }
};

// Scale 1, no raise and the pen at 0, the same as in Glyph and Symbol, so that results can be
// compared without any shift.
Drawing Text(ProbeFrame& frame, const String& text)
{
    Drawing d;
    frame.StrokeString(1, &d.pen, 1.0f, 1.0f, text, d.breaks, d.points, 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectWellFormed(d.breaks, d.points);
    return d;
}

Drawing Glyph(ProbeFrame& frame, int glyph, int font)
{
    Drawing d;
    frame.StrokeBuiltinGlyph(glyph, font, &d.pen, 1.0f, 1.0f, d.breaks, d.points, 0.0f, 1.0f, 0.0f, 0.0f);
    return d;
}

Drawing Symbol(ProbeFrame& frame, const char* name)
{
    Drawing d;
    frame.StrokeSymbol(String(name), &d.pen, 1.0f, 1.0f, d.breaks, d.points, 0.0f, 1.0f);
    return d;
}

// The count is asserted before the loop because the loop indexes both arrays by the length of the
// first. The pen is compared too, since a wrong advance leaves these strokes unchanged and would
// only misplace what is drawn next.
void ExpectSame(const Drawing& a, const Drawing& b)
{
    EXPECT_EQ(a.Strokes(), b.Strokes());
    ASSERT_EQ(a.points.Count(), b.points.Count());
    for (std::size_t i = 0; i < a.points.Count(); ++i)
        EXPECT_FLOAT_EQ(a.points[i], b.points[i]) << i;
    EXPECT_FLOAT_EQ(a.pen, b.pen);
}

TEST(DrawnCharacters, LatinSpecialsHaveTheirStrokesAndAdvanceByTheirWidestPoint)
{
    // Each list gives the points per stroke in drawing order: {14, 2} is a curve of 14 points,
    // then a line. The strokes and the advance must be the same for both pitch settings.
    const struct
    {
        char16_t code;
        std::vector<int> strokes;
    } cases[] = {
        {135, {2, 2, 2}},     {0x2021, {2, 2, 2}},     {162, {14, 2}},       {168, {2, 2}},
        {169, {21, 2, 10, 2}}, {171, {3, 3}},          {172, {3}},           {174, {21, 2, 10, 2}},
        {182, {2, 2, 22}},     {184, {4}},             {187, {3, 3}},        {188, {4, 3, 2, 2}},
        {189, {4, 14, 2}},     {190, {15, 3, 2, 2}},   {194, {2, 2, 2, 3}},  {202, {2, 2, 2, 2, 3}},
        {206, {2, 3}},         {221, {3, 2, 5}},       {222, {15}},          {240, {22, 2}},
        {248, {17, 2}},        {253, {2, 6, 5}},       {254, {17}},          {255, {2, 6, 2, 2}},
    };
    for (int fixedPitch : {0, 1})
    {
        ProbeFrame frame;
        frame.m_fixedPitch = fixedPitch;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " fixed pitch " << fixedPitch);
            Drawing d;
            d.breaks = Array<int>();
            ASSERT_EQ(frame.StrokeLatinSpecial(c.code, &d.pen, 1, 1, d.breaks, d.points, 0, 1, 0, 0), 1);
            ExpectWellFormed(d.breaks, d.points); // the leading 0 is added to an empty array
            EXPECT_EQ(d.Strokes(), c.strokes);
            // The gap after the character is 0.2 beyond its rightmost point, even with fixed pitch
            // on. A character reaching x = 0.8 leaves the pen at 1.0.
            EXPECT_FLOAT_EQ(d.pen, d.MaxX() + 0.2f);
            EXPECT_LE(d.MaxX(), 1.0f);
        }
    }
    // A return of 0 tells the caller that the code is not handled. The built-in font then draws
    // it, with the glyph index being the code less 32, so 200 becomes 168.
    ProbeFrame frame;
    Drawing none;
    EXPECT_EQ(frame.StrokeLatinSpecial(200, &none.pen, 1, 1, none.breaks, none.points, 0, 1, 0, 0), 0);
    // Code 200 is not special: the built-in font draws it.
    ExpectSame(Text(frame, String(u"\u00C8")), Glyph(frame, 200 - 32, 1));
}

TEST(DrawnCharacters, GdtCodePointsDrawTheirGlyphsOrSymbols)
{
    ProbeFrame frame;
    // A row names either a font and glyph or, where symbol is not null, a drawn symbol; font and
    // glyph are then unused. Two codes may share a glyph, as 0x2300 and 0x03A6 do.
    const struct
    {
        char16_t code;
        int font, glyph;
        const char* symbol;
    } cases[] = {
        {0x2300, 1, 92, nullptr}, {0x03A6, 1, 92, nullptr}, {0x2104, 9, 81, nullptr},
        {0x2197, 9, 72, nullptr}, {0x21A7, 9, 88, nullptr}, {0x2225, 9, 70, nullptr},
        {0x22A5, 9, 66, nullptr}, {0x2312, 9, 75, nullptr}, {0x2313, 9, 68, nullptr},
        {0x2316, 9, 74, nullptr}, {0x232D, 9, 71, nullptr}, {0x232F, 9, 73, nullptr},
        {0x2330, 9, 84, nullptr}, {0x2332, 9, 89, nullptr}, {0x2333, 9, 90, nullptr},
        {0x2334, 9, 86, nullptr}, {0x2335, 9, 87, nullptr}, {0x233E, 9, 82, nullptr},
        {0x2500, 9, 85, nullptr}, {0x25A1, 9, 79, nullptr}, {0x25B1, 9, 67, nullptr},
        {0x25B3, 8, 69, nullptr}, {0x25EF, 9, 69, nullptr}, {0x2126, 0, 0, "ohm"},
        {0x2194, 0, 0, "between"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << int(c.code));
        Drawing drawn = Text(frame, String(std::u16string(1, c.code)));
        ExpectSame(drawn, c.symbol ? Symbol(frame, c.symbol) : Glyph(frame, c.glyph, c.font));
        // Two empty drawings would pass ExpectSame, so a code that draws nothing on both sides is
        // caught here.
        EXPECT_GT(drawn.points.Count(), 0u);
    }
}

TEST(DrawnCharacters, SymbolNamesGiveGlyphsOrRenamedSymbols)
{
    // Four outcomes can be told apart. A glyph sets both numbers; a symbol with its own routine
    // sets both to -1; a renamed one sets only the glyph to -1 and changes the name, as "MMC"
    // becomes "circledM"; an unknown name leaves the lot alone. Case counts, so "mmc" and
    // "Diameter" are unknown.
    const struct
    {
        const char* name;
        int font, glyph;
        const char* after;
    } cases[] = {
        {"phi", 1, 92, "phi"},           {"diameter", 1, 92, "diameter"},  {"centreline", 9, 81, "centreline"},
        {"angularity", 9, 65, "angularity"}, {"plus-minus", 1, 60, "plus-minus"}, {"omega", 8, 88, "omega"},
        {"threadPrefix", 1, 45, "threadPrefix"}, {"radial", 9, 50, "radial"}, {"envelope", 7, -1, "circledE"},
        {"RFS", 7, -1, "circledS"},      {"LMC", 7, -1, "circledL"},       {"MMC", 7, -1, "circledM"},
        {"projectedZone", 7, -1, "circledP"}, {"ohm", -1, -1, "ohm"},      {"tangent", -1, -1, "tangent"},
        {"circledQ", -1, -1, "circledQ"}, {"circled", -1, -1, "circled"}, {"mmc", 7, 5, "mmc"},
        {"Diameter", 7, 5, "Diameter"},  {"", 7, 5, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        String name(c.name);
        // Start values that no known name yields as a pair, so an untouched 7 and 5 can be
        // recognised.
        int font = 7, glyph = 5;
        PMITessFrame::LookupSymbolGlyph(name, font, glyph);
        EXPECT_EQ(font, c.font);
        EXPECT_EQ(glyph, c.glyph);
        EXPECT_EQ(name, String(c.after));
    }
}

TEST(DrawnCharacters, LettersInCircles)
{
    ProbeFrame frame;
    // A circled capital: the circle at the pen, then the letter of font 9 at 0.7, raised by 0.35.
    Drawing a = Text(frame, String(u"\u24B6"));
    // The indexes below rely on the circle being the first stroke: its 21 points fill floats 0 to
    // 41, point 20 at floats 40 and 41 closes it on point 0, and the letter starts at float 42.
    ASSERT_GE(a.Strokes().size(), 2u);
    EXPECT_EQ(a.Strokes()[0], 21);
    EXPECT_FLOAT_EQ(a.points[0], 0.5f - 0.1f); // the top of the circle
    EXPECT_FLOAT_EQ(a.points[1], 1.0f + 0.05f);
    EXPECT_FLOAT_EQ(a.points[40], a.points[0]);
    EXPECT_FLOAT_EQ(a.points[41], a.points[1]);
    Drawing letter;
    letter.pen = 0.2f;
    frame.StrokeBuiltinGlyph('A' - 32, 9, &letter.pen, 1, 1, letter.breaks, letter.points, 0.35f, 0.7f, 0, 0);
    EXPECT_FLOAT_EQ(a.pen, letter.pen);
    for (std::size_t i = 0; i < letter.points.Count(); ++i)
        EXPECT_FLOAT_EQ(a.points[42 + i], letter.points[i]);

    // A named one: the pen moves 0.2 before the circle; "envelope" is a circled E, "MMC" a circled M.
    Drawing m = Symbol(frame, "circledM");
    // The same circle top as above, 0.5 - 0.1, shifted by the step of 0.2, so x = 0.6.
    EXPECT_FLOAT_EQ(m.points[0], 0.2f + 0.5f - 0.1f);
    String name("MMC");
    int font = 1, glyph = 0;
    PMITessFrame::LookupSymbolGlyph(name, font, glyph);
    ExpectSame(Symbol(frame, "circledM"), Symbol(frame, name.ToUTF8().c_str()) );

    // "circled" alone: the circle and nothing after it.
    Drawing bare = Symbol(frame, "circled");
    EXPECT_EQ(bare.Strokes(), std::vector<int>{21});
    // The step of 0.2 before the circle plus the 0.2 to where a letter would start. The circle's
    // own width is not added.
    EXPECT_FLOAT_EQ(bare.pen, 0.4f);
    // A name no routine knows draws nothing.
    Drawing unknown = Symbol(frame, "spotFace");
    // The leading 0 is the one entry left, and the pen has not moved, so a caller can go on with
    // the same arrays after the 0 returned below.
    EXPECT_EQ(unknown.breaks.Count(), 1u);
    EXPECT_EQ(unknown.pen, 0.0f);
    EXPECT_EQ(frame.StrokeSymbol(String("spotFace"), &unknown.pen, 1, 1, unknown.breaks, unknown.points, 0, 1), 0);
}

TEST(DrawnCharacters, ComparisonSignsEuroBackslashAndGrave)
{
    ProbeFrame frame;
    for (char16_t c : {u'\u2264', u'\u2265'})
    {
        // Glyph index is code less 32: "<" is 60, so 28, and ">" is 62, so 30.
        Drawing sign = Glyph(frame, c == u'\u2264' ? 28 : 30, 1);
        Drawing drawn = Text(frame, String(std::u16string(1, c)));
        ASSERT_EQ(drawn.Strokes().size(), sign.Strokes().size() + 1);
        EXPECT_EQ(drawn.Strokes().back(), 2);
        // Counted in floats: the bar's points follow directly after those of the sign.
        const std::size_t bar = sign.points.Count();
        float low = sign.points[0];
        for (std::size_t i = 0; i < bar; i += 2)
            low = std::min(low, sign.points[i]);
        EXPECT_FLOAT_EQ(drawn.points[bar], low);
        EXPECT_FLOAT_EQ(drawn.points[bar + 2], sign.MaxX());
        EXPECT_FLOAT_EQ(drawn.points[bar + 1], 0.0f);
        EXPECT_FLOAT_EQ(drawn.points[bar + 3], 0.0f);
        // The bar spans just the width of the sign, from its lowest x to its highest, and adds
        // nothing to the advance.
        EXPECT_FLOAT_EQ(drawn.pen, sign.pen);
    }

    // The euro: a C pressed towards its middle line, two bars from left of it.
    Drawing c = Glyph(frame, 'C' - 32, 1);
    Drawing euro = Text(frame, String(u"\u20AC"));
    ASSERT_EQ(euro.Strokes().size(), c.Strokes().size() + 2);
    // Starts at 1 to visit the y values. Heights shrink to 0.8 about the middle line, so y = 1
    // becomes 0.9 and y = 0 becomes 0.1.
    for (std::size_t i = 1; i < c.points.Count(); i += 2)
        EXPECT_FLOAT_EQ(euro.points[i], (c.points[i] - 0.5f) * 0.8f + 0.5f);
    float low = c.points[0];
    for (std::size_t i = 0; i < c.points.Count(); i += 2)
        low = std::min(low, c.points[i]);
    // Eight floats, two bars of two points each, at heights 0.55 and 0.45. The upper bar ends 0.05
    // further right than the lower one.
    const float* bars = &euro.points[c.points.Count()];
    const float expected[] = {low - 0.09f, 0.55f, low + 0.55f, 0.55f, low - 0.09f, 0.45f, low + 0.5f, 0.45f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(bars[i], expected[i]) << i;

    // The backslash is the slash with its two x values exchanged; the grave the same at a third, raised.
    Drawing slash = Glyph(frame, 15, 1);
    ASSERT_EQ(slash.points.Count(), 4u);
    Drawing backslash = Text(frame, String("\\"));
    EXPECT_FLOAT_EQ(backslash.points[0], slash.points[2]);
    EXPECT_FLOAT_EQ(backslash.points[2], slash.points[0]);
    EXPECT_FLOAT_EQ(backslash.points[1], slash.points[1]);
    EXPECT_FLOAT_EQ(backslash.pen, slash.pen);
    Drawing grave = Text(frame, String("`"));
    // Half of what the shrinking to 0.33 takes away, 0.335. Subtracting it and adding 1.0 puts a y
    // of 1 at 0.995 and a y of 0 at 0.665, so the mark stays near the top of the line.
    const float k = (1.0f - 0.33f) * 0.5f;
    EXPECT_FLOAT_EQ(grave.points[0], 0.33f * slash.points[2] - k + 0.33f);
    EXPECT_FLOAT_EQ(grave.points[1], 0.33f * slash.points[1] - k + 1.0f);
    // Just the part of the advance beyond the 0.2 gap shrinks; the gap keeps its full size. An
    // advance of 1.2 would become 0.53.
    EXPECT_FLOAT_EQ(grave.pen, (slash.pen - 0.2f) * 0.33f + 0.2f);
}

TEST(DrawnCharacters, DrawnSymbols)
{
    ProbeFrame frame;
    // "under" draws its line below the text and leaves the pen at 0, so the characters it marks
    // can be drawn from the same place.
    Drawing under = Symbol(frame, "under");
    EXPECT_EQ(under.Strokes(), std::vector<int>{2});
    const float underPoints[] = {-0.15f, -0.25f, 1.2f, -0.25f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(under.points[i], underPoints[i]);
    EXPECT_EQ(under.pen, 0.0f);
    EXPECT_FLOAT_EQ(Symbol(frame, "over").points[1], 1.2f);

    Drawing ohm = Symbol(frame, "ohm");
    EXPECT_EQ(ohm.Strokes(), std::vector<int>{15});
    EXPECT_FLOAT_EQ(ohm.points[0], 0.3f);
    EXPECT_FLOAT_EQ(ohm.pen, 1.3f);

    Drawing statistical = Symbol(frame, "statistical");
    ASSERT_GE(statistical.Strokes().size(), 3u);
    EXPECT_EQ(statistical.Strokes()[0], 7);
    EXPECT_FLOAT_EQ(statistical.points[6], 2.15f);

    // "between": two arrows of font 8, the pen ending where their advances and the steps leave it.
    Drawing first, second;
    // Rebuilds the symbol from its parts. The pen goes back by 0.6 after the first arrow and by
    // 0.5 after the second, so the order of the two glyphs matters.
    first.pen = 0.3f;
    frame.StrokeBuiltinGlyph(83, 8, &first.pen, 1, 1, first.breaks, first.points, 0.25f, 0.7f, 0, 0);
    second.pen = first.pen - 0.6f;
    frame.StrokeBuiltinGlyph(82, 8, &second.pen, 1, 1, second.breaks, second.points, 0.25f, 0.7f, 0, 0);
    Drawing between = Symbol(frame, "between");
    EXPECT_EQ(between.points.Count(), first.points.Count() + second.points.Count());
    EXPECT_FLOAT_EQ(between.pen, second.pen - 0.5f);
}

} // namespace
} // namespace rynadapter::test
