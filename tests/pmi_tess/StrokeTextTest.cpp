/*
 * Tests the drawing of text from built-in glyphs, from glyph sets registered with the toolkit and
 * from the font-file hook, and the order in which code pages are tried. Most tests stroke into a
 * fresh drawing and compare its breaks, points and pen with worked numbers or with a second
 * drawing made another way. The glyph-set table and the hook are shared by the process, so the
 * tests that change them restore them at the end.
 */
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/StrokeChecks.h"
#include "ryntk/RynkPMIGlyph.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::String;

constexpr float kA = 18.0f / 22.0f; // the largest x of font 1's A

struct Drawing
{
    // Both arrays start empty. The helpers add the leading 0 themselves, as the frame only appends
    // the end of each stroke.
    Array<int> breaks;
    Array<float> points;
    float pen = 0.0f;
};

Drawing Stroke(ProbeFrame& frame, const String& text, int font = 1)
{
    Drawing d;
    d.breaks.Append(0);
    // Height is 2 and width 1, so x values equal cell units and y values are doubled.
    frame.StrokeString(font, &d.pen, 2.0f, 1.0f, text, d.breaks, d.points, 0.0f, 1.0f, 0.0f, 0.0f);
    ExpectWellFormed(d.breaks, d.points);
    return d;
}

Drawing Glyph(ProbeFrame& frame, int glyph, int font, float yOffset, float scale, float ox, float oy)
{
    Drawing d;
    d.breaks.Append(0);
    // The result is ignored, so a glyph that is not drawn shows as a drawing without points.
    frame.StrokeBuiltinGlyph(glyph, font, &d.pen, 2.0f, 1.0f, d.breaks, d.points, yOffset, scale, ox, oy);
    return d;
}

void ExpectSamePoints(const Drawing& a, const Drawing& b)
{
    // Points are compared by value and breaks by count. The pen is left out, as a remapped glyph
    // can advance differently from the glyph it is drawn from.
    ASSERT_EQ(a.points.Count(), b.points.Count());
    for (std::size_t i = 0; i < a.points.Count(); ++i)
        EXPECT_FLOAT_EQ(a.points[i], b.points[i]) << i;
    ASSERT_EQ(a.breaks.Count(), b.breaks.Count());
}

TEST(StrokeText, AdvancesOfGlyphsBlanksAndFixedPitch)
{
    ProbeFrame frame;
    EXPECT_FLOAT_EQ(Stroke(frame, String("A")).pen, kA + 0.2f);
    // A blank moves the pen by 1.0 in all, with no space factor on top, whereas under a fixed
    // pitch it moves exactly as far as a letter.
    EXPECT_FLOAT_EQ(Stroke(frame, String(" ")).pen, 1.0f);
    // Control characters neither draw nor move the pen, so just the leading 0 remains.
    Drawing nothing = Stroke(frame, String(u"\t\n"));
    EXPECT_EQ(nothing.pen, 0.0f);
    EXPECT_EQ(nothing.breaks.Count(), 1u);
    EXPECT_EQ(Stroke(frame, String()).pen, 0.0f);
    frame.m_fixedPitch = 1;
    EXPECT_FLOAT_EQ(Stroke(frame, String("A ")).pen, 2 * (PMITessFrame::kFixedPitch + 0.2f));
}

TEST(StrokeText, CodesWhoseSlotsHoldOtherSignsAreDrawnFromTheirGlyphs)
{
    ProbeFrame frame;
    // A row names the code, then the glyph and font its shape comes from and how that shape is
    // placed. Code 178, for example, is glyph 18, the digit 2 (50 - 32), at a quarter of its size
    // and shifted by 0.5 and 2.
    struct Case
    {
        int code, glyph, font;
        float yOffset, scale, ox, oy;
    } cases[] = {
        {128, 0, 1, 0, 1, 0, 0},
        {143, 0, 1, 0, 1, 0, 0},
        {130, 12, 1, 0, 1, 0, 0},
        {170, 65, 5, 0, 0.25f, 0.5f, 2},
        {173, 13, 3, 0, 0.75f, 0.25f, 0.5f},
        {175, 63, 3, 1, 1, 0, 0},
        {176, 64, 3, 0, 1, 0, 0},
        {177, 60, 3, 0, 1, 0, 0},
        {178, 18, 3, 0, 0.25f, 0.5f, 2},
        {179, 19, 3, 0, 0.25f, 0.5f, 2},
        {183, 14, 3, 0.5f, 1, 0, 0},
        {185, 17, 3, 0, 0.25f, 0.5f, 2},
        {186, 79, 3, 0, 0.25f, 0.5f, 2},
        {215, 88, 3, 0, 1, 0, 0},
        {247, 66, 8, 0, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Font 3 is asked for each time, even where the row takes the shape from font 5 or 8, so
        // the font is replaced along with the glyph.
        Drawing remapped = Glyph(frame, c.code - 32, 3, 0.0f, 1.0f, 0.0f, 0.0f);
        Drawing direct = Glyph(frame, c.glyph, c.font, c.yOffset, c.scale, c.ox, c.oy);
        SCOPED_TRACE(c.code);
        ExpectSamePoints(remapped, direct);
    }
    // A superscript advances by half its advance plus the space.
    Drawing two = Glyph(frame, 18, 1, 0, 1, 0, 0);
    // The space factor is taken off before halving and put back whole, so the gap after a
    // superscript keeps its full width.
    EXPECT_FLOAT_EQ(Glyph(frame, 178 - 32, 1, 0, 1, 0, 0).pen, (two.pen - 0.2f) * 0.5f + 0.2f);
}

TEST(StrokeText, BulletsPerMilleAndTheCyrillicA)
{
    ProbeFrame frame;
    // The bullet is the full stop, glyph 46 - 32 = 14, raised by half a cell, the same shape as
    // code 183 above.
    ExpectSamePoints(Stroke(frame, String(u"\u2022")), Glyph(frame, 14, 1, 0.5f, 1, 0, 0));
    ExpectSamePoints(Stroke(frame, String(u"\u0410"), 9), Stroke(frame, String("A"), 1));
    // The per-mille sign (from code unit 0x89) has no built-in glyph and no font file here.
    EXPECT_EQ(Stroke(frame, String(u"\u0089")).points.Count(), 0u);
    // 171 has no glyph in any built-in font (a text draws it from points of its own).
    EXPECT_EQ(Glyph(frame, 171 - 32, 1, 0, 1, 0, 0).points.Count(), 0u);
}

TEST(StrokeText, GlyphPointsArePlacedAtThePenScaledAboutTheCell)
{
    ProbeFrame frame;
    Drawing d;
    d.pen = 1.0f;
    frame.StrokeBuiltinGlyph('A' - 32, 1, &d.pen, 2.0f, 3.0f, d.breaks, d.points, 0.5f, 0.5f, 10.0f, 20.0f);
    // No leading 0 is added: breaks count from 0.
    EXPECT_EQ(d.breaks[0], 2);
    const double k = 0.25;
    // The first point of A is (10/22, 1). At scale 0.5 its y becomes (0.5 - 0.25 + 0.5) * 2 + 20 =
    // 21.5; x uses the pen in place of the vertical offset and the width 3 in place of the height.
    EXPECT_FLOAT_EQ(d.points[0], static_cast<float>((0.5 * (10.0f / 22.0f) - k + 1.0) * 3.0 + 10.0));
    EXPECT_FLOAT_EQ(d.points[1], static_cast<float>((0.5 * 1.0f - k + 0.5) * 2.0 + 20.0));
}

TEST(StrokeText, ATextStopsBeforeItsBreaksPassTheIntRange)
{
    ProbeFrame frame;
    Drawing d;
    // An A has 6 points, so its last break would be INT_MAX + 3. The text must stop before the
    // first letter, with the pen unmoved.
    d.breaks = {0, INT_MAX - 3};
    frame.StrokeString(1, &d.pen, 1, 1, String("AAAA"), d.breaks, d.points, 0, 1, 0, 0);
    EXPECT_EQ(d.breaks.Count(), 2u);
    EXPECT_EQ(d.pen, 0.0f);
    // This is the nearest value that fails: INT_MAX - 5 + 6 is one past the range.
    d.breaks = {0, INT_MAX - 5};
    EXPECT_EQ(frame.StrokeBuiltinGlyph('A' - 32, 1, &d.pen, 1, 1, d.breaks, d.points, 0, 1, 0, 0), 0);
    EXPECT_EQ(d.breaks.Count(), 2u);
}

TEST(StrokeText, SeparatorsAndStackedTolerances)
{
    ProbeFrame frame;
    Drawing bar;
    bar.pen = 1.0f;
    frame.StrokeSeparator(&bar.pen, 2.0f, 3.0f, 1.5f, -0.5f, 2, bar.breaks, bar.points);
    EXPECT_EQ(bar.breaks[0], 2);
    EXPECT_EQ(bar.pen, 1.5f);
    // The bar stands at the position where the pen ends, 1.5, times the width 3.
    EXPECT_FLOAT_EQ(bar.points[0], 4.5f);
    EXPECT_FLOAT_EQ(bar.points[3], 2.0f);

    Drawing stacked;
    stacked.breaks.Append(0);
    stacked.pen = 1.0f;
    frame.StrokeStackedTolerance(String("A"), String("AA"), 3.0f, 3.0f, &stacked.pen, 0.0f, stacked.breaks,
                                 stacked.points, 0.5f, 0.0f, 0.0f);
    ExpectWellFormed(stacked.breaks, stacked.points);
    // Three letters of 3 strokes each follow the leading 0.
    EXPECT_EQ(stacked.breaks.Count(), 1u + 9);
    // The pen moves by the longer of the two texts, here "AA", at the reduced scale of 0.5.
    EXPECT_FLOAT_EQ(stacked.pen, 1.0f + 2 * (kA + 0.2f) * 0.5f);
    // Both start at the pen: the upper A at 1.7 and the lower at 0.3 reduced heights.
    EXPECT_FLOAT_EQ(stacked.points[0], (1.0f / 0.5f + 10.0f / 22.0f) * 1.5f);
    EXPECT_FLOAT_EQ(stacked.points[1], (1.7f + 1.0f) * 1.5f);
    // The upper text comes first and its A takes 6 points, 12 values, so the lower text begins at
    // value 12.
    EXPECT_FLOAT_EQ(stacked.points[12], stacked.points[0]);
    EXPECT_FLOAT_EQ(stacked.points[13], (0.3f + 1.0f) * 1.5f);

    Drawing empty;
    empty.pen = 2.0f;
    frame.StrokeStackedTolerance(String(), String(), 1, 1, &empty.pen, 0, empty.breaks, empty.points, 0.5f, 0,
                                 0);
    EXPECT_EQ(empty.pen, 2.0f);
    EXPECT_TRUE(empty.points.IsEmpty());
}

TEST(StrokeText, GlyphSetCharactersComeFromTheToolkit)
{
    int id = 0;
    // The table assigns the id, which then serves as the font number of the text.
    RynkPMIGlyphSetTable::addGlyphSet(RynkString("set"), 0, nullptr, nullptr, id, 0);
    auto add = [id](int c, int perPoint, std::vector<int> starts, std::vector<float> values)
    {
        auto* glyph = new RynkPMIPolygonGlyph;
        glyph->setOutline(perPoint, starts, values);
        RynkPMIGlyphSetTable::addGlyphSetCharacter(id, c, glyph, 0);
        glyph->unref();
    };
    // Just this outline is well formed: two values per point, and starts that rise to its 3
    // points. The others have three values per point, starts that decrease, and starts that end at
    // 4 with only 2 points given.
    add('L', 2, {0, 2, 3}, {0, 1, 0, 0, 0.5f, 0});
    add('x', 3, {0, 2}, {0, 0, 0, 1, 1, 1});
    add('y', 2, {0, 3, 2}, {0, 0, 1, 1, 2, 2});
    add('z', 2, {0, 4}, {0, 0, 1, 1});

    ProbeFrame frame;
    Drawing drawn = Stroke(frame, String("L"), id);
    EXPECT_EQ(drawn.breaks.Count(), 3u);
    EXPECT_EQ(drawn.breaks[2], 3);
    EXPECT_FLOAT_EQ(drawn.pen, 0.5f + 0.2f);
    // A refused character leaves only the leading 0; "q" was never added to the set.
    for (const char* refused : {"x", "y", "z", "q"})
        EXPECT_EQ(Stroke(frame, String(refused), id).breaks.Count(), 1u) << refused;
    EXPECT_EQ(Stroke(frame, String("L"), id - 2).breaks.Count(), 1u);
    // The table outlives the test, so the set is removed again.
    RynkPMIGlyphSetTable::clear();
}

// A stand-in for the stroke-font file: code page 105 holds U+4E2D, 104 holds U+AC00.
std::vector<int> g_tried;
int FakeFontFile(PMITessFrame&, int codePage, char16_t c, int, float* pen, float, float, Array<int>& breaks,
                 Array<float>& points, float, float, float, float)
{
    // Each request is recorded, drawn or not, so a test can check the exact order.
    g_tried.push_back(codePage);
    if (!((codePage == 105 && c == u'\u4e2d') || (codePage == 104 && c == u'\uac00')))
        return 0;
    breaks.Append((breaks.IsEmpty() ? 0 : breaks[breaks.Count() - 1]) + 1);
    // The code page is stored as the x of the single point, which lets the test read from the
    // drawing which font made it.
    points.Append(static_cast<float>(codePage));
    points.Append(0.0f);
    *pen += 1.0f;
    return 1;
}

TEST(StrokeText, CharactersTheCodePageLacksAreTriedInTheOtherCodePagesInOrder)
{
    PMITessFrame::FontFileStroker previous = PMITessFrame::SetFontFileStroker(FakeFontFile);
    ProbeFrame frame;
    // The code page's own font is asked first, then the others until one has the character. The
    // page found appears twice, once for the search and once for the drawing. -1 and 106 have no
    // font of their own to ask, and 0 asks for none at all.
    struct Case
    {
        int codePage;
        char16_t c;
        int found;
        std::vector<int> tried;
    } cases[] = {
        {103, u'\u4e2d', 105, {103, 105, 105}},
        {101, u'\u4e2d', 105, {101, 102, 103, 105, 105}},
        {-1, u'\uac00', 104, {101, 102, 103, 105, 104, 104}},
        {106, u'\uac00', 104, {105, 104, 104}},
        {105, u'\u4e2d', 105, {105}},
        {0, u'\u4e2d', -1, {}},
        {104, u'\u3042', -1, {104, 105, 103, 101, 102}},
    };
    for (const Case& c : cases)
    {
        g_tried.clear();
        Drawing d;
        int drawn = frame.StrokeCharacter(c.codePage, c.c, 1, &d.pen, 1, 1, d.breaks, d.points, 0, 1, 0, 0);
        EXPECT_EQ(drawn, c.found > 0 ? 1 : 0) << c.codePage;
        EXPECT_EQ(g_tried, c.tried) << c.codePage;
        if (c.found > 0)
        {
            EXPECT_EQ(d.points[0], static_cast<float>(c.found));
        }
    }
    g_tried.clear();
    EXPECT_EQ(frame.FindFallbackCodePage(u'\u4e2d', 102), 105);
    // The search alone asks 105 once and skips the given page 102.
    EXPECT_EQ(g_tried, (std::vector<int>{101, 103, 105}));
    // The Cyrillic letters after A go to the GB2312 file alone.
    g_tried.clear();
    Drawing d;
    frame.StrokeCharacter(101, u'\u0411', 1, &d.pen, 1, 1, d.breaks, d.points, 0, 1, 0, 0);
    EXPECT_EQ(g_tried, (std::vector<int>{105}));
    PMITessFrame::SetFontFileStroker(previous);
}

} // namespace
} // namespace rynadapter::test
