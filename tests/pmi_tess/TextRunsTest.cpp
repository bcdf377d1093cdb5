/*
 * Lays out short texts through ProbeFrame and checks the strokes, pen, line count, widths and
 * colours that come back. Runs builds the text items, Lay strokes them at height and width 1, and
 * ByHand draws the expected strokes one character or symbol at a time, so that ExpectSame can
 * compare the two. Strokes come in two arrays: points holds x, y pairs, and breaks holds the point
 * index at which a stroke ends, after a leading 0 for texts. The last two tests call the
 * justification and outline functions directly, without Lay.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::String;

// Runs of one text, made as a document holds them.
class Runs
{
public:
    Runs() : m_text((new varnel60::Note(&m_doc))->AddText()) {}

    Runs& Text(const char16_t* content, const char* underline = nullptr)
    {
        varnel60::Ann3DTextItem* item = Add(underline);
        item->SetContent(String(content));
        return *this;
    }
    Runs& Symbol(const char* name, const char* underline = nullptr)
    {
        Add(underline)->SetSymbol(String(name));
        return *this;
    }
    // Colours the run added last, so a run has to be there already: with none, Count() - 1 is no
    // valid index.
    Runs& Coloured(double r, double g, double b, double a)
    {
        m_items[m_items.Count() - 1]->SetTextColour(Array<double>{r, g, b, a});
        return *this;
    }
    const PMITessFrame::TextItems& Items() const { return m_items; }

private:
    varnel60::Ann3DTextItem* Add(const char* underline)
    {
        varnel60::Ann3DTextItem* item = m_text->AddItem();
        if (underline)
            item->SetUnderline(String(underline));
        m_items.Append(item);
        return item;
    }

    // Declared before m_text, whose initialiser takes its address; members are constructed in this
    // order.
    varnel60::Document m_doc;
    varnel60::Ann3DText* m_text;
    PMITessFrame::TextItems m_items;
};

struct Layout
{
    Array<int> breaks;
    Array<float> points;
    Array<double> colours;
    float pen = 0.0f;
    int lines = -1;
    float widest = -1.0f;
};

// An empty starts array is filled with the line ends, a filled one gives the line starts. The pen
// is moved in the result, not in the caller's variable.
Layout Lay(ProbeFrame& frame, const Runs& runs, Array<float>* starts = nullptr, float pen = 0.0f)
{
    Layout l;
    l.pen = pen;
    EXPECT_EQ(frame.StrokeTextItems(runs.Items(), &l.pen, 1.0f, 1.0f, &l.lines, &l.widest, l.breaks, l.points,
                                    0.0f, 1.0f, starts, &l.colours),
              1);
    ExpectWellFormed(l.breaks, l.points);
    // Four colour values per stroke; breaks has one entry more than there are strokes. A text that
    // draws nothing leaves breaks {0}: (1 - 1) * 4 = 0 values.
    EXPECT_EQ(l.colours.Count(), (l.breaks.Count() - 1) * 4);
    return l;
}

// The same strokes drawn by hand: characters (font, code) and symbols at the pen.
struct ByHand
{
    Array<int> breaks{0};
    Array<float> points;
    float pen = 0.0f;

    ByHand& Chars(ProbeFrame& frame, const char16_t* text, float yOffset = 0.0f)
    {
        for (; *text; ++text)
            frame.StrokeChar(*text, *text == u'|' ? 6 : 1, &pen, 1, 1, breaks, points, yOffset, 1, 0, 0);
        return *this;
    }
    ByHand& Glyph(ProbeFrame& frame, int glyph, int font)
    {
        frame.StrokeBuiltinGlyph(glyph, font, &pen, 1, 1, breaks, points, 0, 1, 0, 0);
        return *this;
    }
};

void ExpectSame(const Layout& a, const ByHand& b)
{
    ExpectSameStrokes(a.breaks, a.points, b.breaks, b.points);
    EXPECT_FLOAT_EQ(a.pen, b.pen);
}

// The last stroke's points.
std::vector<float> LastStroke(const Layout& l)
{
    // Needs at least one stroke. With breaks {0, 3, 5} the last stroke is points 3 and 4, floats 6
    // to 9. The end is formed from the first element, since indexing at 2 * to would go past the
    // last float.
    const int from = l.breaks[l.breaks.Count() - 2], to = l.breaks[l.breaks.Count() - 1];
    return std::vector<float>(&l.points[2 * from], &l.points[0] + 2 * to);
}

TEST(TextRuns, ASymbolBetweenTwoTextsAndTheBarOfFontSix)
{
    ProbeFrame frame;
    Layout l = Lay(frame, Runs().Text(u"AB").Symbol("diameter").Text(u"C"));
    ByHand hand;
    hand.Chars(frame, u"AB").Glyph(frame, 92, 1).Chars(frame, u"C");
    ExpectSame(l, hand);
    EXPECT_EQ(l.lines, 1);
    EXPECT_FLOAT_EQ(l.widest, hand.pen);

    ExpectSame(Lay(frame, Runs().Text(u"a|b")), ByHand().Chars(frame, u"a|b"));
    // A symbol alone makes no line; a name no table knows is the blank; a circled name its own drawing.
    Layout symbols = Lay(frame, Runs().Symbol("noSuchSymbol").Symbol("MMC"));
    EXPECT_EQ(symbols.lines, 0);
    Layout circled;
    circled.breaks.Append(0);
    // The unknown name's blank moves the pen by one cell and adds no points, so the circled M
    // starts at 1 and the point counts agree.
    circled.pen = 1.0f;
    frame.StrokeSymbol(String("circledM"), &circled.pen, 1, 1, circled.breaks, circled.points, 0, 1);
    EXPECT_FLOAT_EQ(symbols.pen, circled.pen);
    EXPECT_EQ(symbols.points.Count(), circled.points.Count());
    // Runs without content or symbol draw nothing.
    Layout empty = Lay(frame, Runs().Symbol(""));
    EXPECT_EQ(empty.breaks.Count(), 1u);
    EXPECT_EQ(empty.pen, 0.0f);
}

TEST(TextRuns, LineFeedsStartLinesOneLineSpacingLower)
{
    ProbeFrame frame;
    frame.m_lineSpacing = 2.0;
    Layout l = Lay(frame, Runs().Text(u"ab\nc"), nullptr, 0.5f);
    EXPECT_EQ(l.lines, 2);
    ByHand first, second;
    first.pen = second.pen = 0.5f;
    first.Chars(frame, u"ab");
    second.Chars(frame, u"c", -2.0f);
    // The widest line is given by its end position, the start pen of 0.5 included, while the pen
    // itself is left at the end of the last line.
    EXPECT_FLOAT_EQ(l.widest, first.pen);
    EXPECT_FLOAT_EQ(l.pen, second.pen);
    const std::size_t at = first.points.Count();
    ASSERT_EQ(l.points.Count(), at + second.points.Count());
    for (std::size_t i = 0; i < second.points.Count(); ++i)
        EXPECT_FLOAT_EQ(l.points[at + i], second.points[i]);

    // Measuring records each line's end; placing starts each line at its entry, and a line beyond the
    // entries at the start pen.
    Array<float> measured;
    Lay(frame, Runs().Text(u"ab\nc"), &measured, 0.5f);
    ASSERT_EQ(measured.Count(), 2u);
    EXPECT_FLOAT_EQ(measured[0], first.pen);
    EXPECT_FLOAT_EQ(measured[1], second.pen);
    Array<float> starts{3.0f, 7.0f};
    Layout placed = Lay(frame, Runs().Text(u"a\nb\nc"), &starts);
    EXPECT_EQ(placed.lines, 3);
    EXPECT_EQ(starts.Count(), 2u);
    ByHand third;
    // The third line has no entry in starts and begins at 3, the first line's entry, not at the 0
    // that Lay passes as pen. Two line feeds at a spacing of 2 put it at -4.
    third.pen = 3.0f;
    third.Chars(frame, u"c", -4.0f);
    EXPECT_FLOAT_EQ(placed.pen, third.pen);
}

TEST(TextRuns, UnderlinesStrikeThroughsOverLinesAndBorders)
{
    ProbeFrame frame;
    ByHand ab;
    ab.Chars(frame, u"ab");
    // The names are matched by case: "under" draws a line and "Under" does not, though both
    // spellings of middle do. "over" has no effect on text, unlike on the symbol below.
    const struct
    {
        const char* underline;
        float y; // NAN: no line
    } cases[] = {{"under", -0.1f}, {"middle", 0.5f}, {"Middle", 0.5f}, {"Under", NAN}, {"unset", NAN},
                 {"over", NAN}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.underline);
        Layout l = Lay(frame, Runs().Text(u"ab", c.underline));
        if (std::isnan(c.y))
        {
            EXPECT_EQ(l.breaks.Count(), ab.breaks.Count());
            continue;
        }
        ASSERT_EQ(l.breaks.Count(), ab.breaks.Count() + 1);
        EXPECT_EQ(LastStroke(l), (std::vector<float>{0.0f, c.y, ab.pen, c.y}));
    }
    // Under a line feed the first line is underlined too.
    Layout two = Lay(frame, Runs().Text(u"ab\nab", "under"));
    // With n strokes in "ab" its breaks hold n + 1 entries; two lines and their underlines make 2n
    // + 2 strokes, so 2n + 3 entries, which is 2 * (n + 1) + 1.
    EXPECT_EQ(two.breaks.Count(), 2 * ab.breaks.Count() + 1);

    // Under and over a symbol: from -0.15 to 1.2 cells at its pen, the pen unmoved by the line.
    Layout under = Lay(frame, Runs().Text(u"ab").Symbol("diameter", "under"));
    EXPECT_EQ(LastStroke(under), (std::vector<float>{ab.pen - 0.15f, -0.25f, ab.pen + 1.2f, -0.25f}));
    Layout over = Lay(frame, Runs().Symbol("MMC", "over"));
    EXPECT_EQ(LastStroke(over)[1], 1.2f);

    // A border from the first run's start to the last run's end, below and above the line.
    Layout border = Lay(frame, Runs().Text(u"ab", "borderBegin").Text(u"ab", "borderEnd"), nullptr, 1.0f);
    const std::vector<float> box = LastStroke(border);
    ASSERT_EQ(box.size(), 12u);
    // Even indices are x and odd ones y. The start pen is 1, so the stroke begins at 1.05 and goes
    // left to 0.75; its fourth point lies 0.25 beyond the end pen.
    EXPECT_FLOAT_EQ(box[0], 1.0f + 0.05f);
    EXPECT_FLOAT_EQ(box[2], 1.0f - 0.25f);
    EXPECT_FLOAT_EQ(box[6], border.pen + 0.25f);
    EXPECT_FLOAT_EQ(box[5], 1.2f);
}

TEST(TextRuns, ColoursPerStrokeFromTheRunOrTheFrame)
{
    varnel60::Document doc;
    auto* display = new varnel60::NoteDisplay(&doc);
    display->SetTextColour(Array<double>{0.1, 0.2, 0.3, 0.4});
    ProbeFrame frame(display);
    ByHand a;
    a.Chars(frame, u"A");
    const std::size_t strokes = a.breaks.Count() - 1;
    Layout l = Lay(frame, Runs().Text(u"A").Coloured(1, 0, 0, 1).Text(u"A"));
    const double expected[2][4] = {{1, 0, 0, 1}, {0.1, 0.2, 0.3, 0.4}};
    ASSERT_EQ(l.colours.Count(), strokes * 8);
    // The strokes of the first run come first. With 3 strokes per run, the second run's first
    // colour would begin at (1 * 3 + 0) * 4 = 12.
    for (std::size_t run = 0; run < 2; ++run)
        for (std::size_t s = 0; s < strokes; ++s)
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(l.colours[(run * strokes + s) * 4 + i], expected[run][i]);
}

TEST(TextRuns, JustifiedLinesSitInTheBox)
{
    ProbeFrame frame;
    // Centred, the line starts at (10 - 4) / 2 = 3. Right, it starts at 2 - 4 = -2, and the box
    // grows to the left from width 2 to 4 to hold it. Left, it starts at minX. The reported width
    // is that of the box afterwards, not of the line.
    const struct
    {
        float minX, maxX;
        int justification;
        float start, boxMin, boxMax, width;
    } cases[] = {
        {0, 10, 1, 3, 0, 10, 10}, // centred
        {0, 2, 2, -2, -2, 2, 4},  // right, wider than the box
        {1, 10, 0, 1, 1, 10, 9},  // left
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.justification);
        Runs runs;
        runs.Text(u"    "); // four blanks: a line of width 4
        // The call writes the grown limits back into the box, so each case needs its own.
        PMITessFrame::JustificationBox box{c.minX, c.maxX, c.justification};
        Array<int> breaks;
        Array<float> points;
        float pen = 0.0f, width = 0.0f;
        int lines = 0;
        frame.StrokeJustifiedTextItems(box, runs.Items(), &pen, 1, 1, &lines, &width, breaks, points, 0, 1);
        EXPECT_FLOAT_EQ(pen, c.start + 4.0f);
        EXPECT_FLOAT_EQ(box.minX, c.boxMin);
        EXPECT_FLOAT_EQ(box.maxX, c.boxMax);
        EXPECT_FLOAT_EQ(width, c.width);
        EXPECT_EQ(lines, 1);
    }
    // Each line is placed on its own: the second, shorter line of a centred text starts further right.
    Runs two;
    two.Text(u"AAA\nA");
    PMITessFrame::JustificationBox box{0, 10, 1};
    Array<int> breaks;
    Array<float> points;
    float pen = 0.0f, width = 0.0f;
    int lines = 0;
    frame.StrokeJustifiedTextItems(box, two.Items(), &pen, 1, 1, &lines, &width, breaks, points, 0, 1);
    ByHand aaa, a;
    aaa.Chars(frame, u"AAA");
    a.Chars(frame, u"A");
    EXPECT_EQ(lines, 2);
    EXPECT_FLOAT_EQ(points[0], aaa.points[0] + (10 - aaa.pen) * 0.5f);
    // The second line's points follow the first line's, so this is the x of its first point. Each
    // shift uses its own line's pen: a width of 4 would move by 3, a width of 2 by 4.
    EXPECT_FLOAT_EQ(points[aaa.points.Count()], a.points[0] + (10 - a.pen) * 0.5f);
}

TEST(TextRuns, EveryOutlineKindIsOneClosedStroke)
{
    ProbeFrame frame;
    using E = varnel60::eAnn3DOutlineEnum;
    const struct
    {
        E kind;
        // 0 stands for a kind that draws nothing and leaves both arrays empty.
        int points;
    } kinds[] = {{varnel60::eAnn3DOutlineEnumBox, 5},      {varnel60::eAnn3DOutlineEnumFlagLeft, 6},
                 {varnel60::eAnn3DOutlineEnumFlagBoth, 7}, {varnel60::eAnn3DOutlineEnumFlagRight, 6},
                 {varnel60::eAnn3DOutlineEnumSquare, 5},   {varnel60::eAnn3DOutlineEnumCircle, 37},
                 {varnel60::eAnn3DOutlineEnumScoredCircle, 22}, {varnel60::eAnn3DOutlineEnumDiamond, 5},
                 {varnel60::eAnn3DOutlineEnumTriangle, 4}, {varnel60::eAnn3DOutlineEnumEllipse, 21},
                 {varnel60::eAnn3DOutlineEnumOblong, 15},  {varnel60::eAnn3DOutlineEnumUnderline, 0},
                 {varnel60::eAnn3DOutlineEnumParallelogram, 0}, {E(), 0}};
    const float xEnd = 3.0f, extra = 0.5f, height = 1.5f, bottom = -0.25f;
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind.ToString().ToUTF8());
        Array<int> breaks;
        Array<float> points;
        frame.StrokeOutline(k.kind, &xEnd, 4.0f, 2.0f, 0, breaks, points, &extra, &height, nullptr, &bottom, 1,
                            0.0f);
        if (k.points == 0)
        {
            EXPECT_TRUE(breaks.IsEmpty());
            EXPECT_TRUE(points.IsEmpty());
            continue;
        }
        ASSERT_EQ(breaks.Count(), 1u);
        EXPECT_EQ(breaks[0], k.points);
        ASSERT_EQ(points.Count(), 2u * k.points);
        // Closed on its first point; the scored circle's score line runs on from the closed circle.
        const std::size_t close = k.kind == varnel60::eAnn3DOutlineEnumScoredCircle ? 2 * 20 : points.Count() - 2;
        EXPECT_FLOAT_EQ(points[close], points[0]);
        EXPECT_NEAR(points[close + 1], points[1], 1e-6);
    }

    Array<int> breaks{0, 4};
    Array<float> points;
    frame.StrokeOutline(varnel60::eAnn3DOutlineEnumBox, &xEnd, 4.0f, 2.0f, 0, breaks, points, &extra, &height,
                        nullptr, &bottom, 1, 0.0f);
    // The end counts on from the last entry of breaks, 4 + 5 = 9, and not from points, which is
    // empty here.
    EXPECT_EQ(breaks[2], 9);
    // Right 3 * 2 = 6, bottom -0.25 * 4 = -1, top 1.5 * 4 = 6; the extra of 0.5 does not show in a
    // box.
    EXPECT_EQ(std::vector<float>(&points[0], &points[0] + 10),
              (std::vector<float>{0, -1, 6, -1, 6, 6, 0, 6, 0, -1}));

    // The oblong's top edge runs straight back from the moved right end to the left end's start.
    points.Clear();
    frame.StrokeOutline(varnel60::eAnn3DOutlineEnumOblong, &xEnd, 4.0f, 2.0f, 0, breaks, points, &extra,
                        &height, nullptr, &bottom, 1, 0.0f);
    // Unlike the box, the oblong has its top at bottom plus height: (-0.25 + 1.5) * 4 = 5. Floats
    // 14 to 17 are points 7 and 8.
    const float top = (bottom + height) * 4.0f;
    EXPECT_FLOAT_EQ(points[14], (3.0f - 0.0f) * 2.0f);
    EXPECT_FLOAT_EQ(points[15], top);
    EXPECT_FLOAT_EQ(points[16], 0.0f);
    EXPECT_FLOAT_EQ(points[17], top);
}

} // namespace
} // namespace rynadapter::test
