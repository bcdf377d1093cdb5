/*
 * Tests how a frame draws one character from the stroke-font file and how it falls back to the
 * font of another code page. Each test writes a small font file into its own directory, strokes a
 * character into arrays that already hold a drawing, and checks the appended breaks and points and
 * the pen. Loaded fonts are shared by the process, so the fixture forgets them before and after
 * each test.
 */
#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeFontCache.h"
#include "pmi_tess/StrokeChecks.h"
#include "support/StrokeFontFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace rynadapter
{
namespace
{

using namespace stroke_font_fixture;
using test::ProbeFrame;

// Both values equal the second byte of the code times 128 plus the first: Shift_JIS 0x88EA gives
// 234 * 128 + 136 = 30088, and GB2312 0xD2BB gives 187 * 128 + 210 = 24146.
constexpr int ShiftJisIdeograph = 30088; // U+4E00
constexpr int Gb2312Ideograph = 24146;   // U+4E00

// Glyph 10 is U+4E00 (breaks 0, 3, 5); glyph 11, the next code, has no points.
Font SampleFont(int codePage, int code)
{
    // Glyph 12 is there so that glyph 11 is a real glyph with empty ranges; without it, index 11
    // would be the end marker.
    Font font = TwoStrokeFont(codePage, code);
    font.glyphs[12] = Glyph{{0, 0, 1, 1}, {0, 2}};
    return font;
}

class StrokeFontGlyph : public testing::Test
{
protected:
    void SetUp() override { Use(dir); }
    // Fonts left loaded would be served to later tests, whatever their directory holds.
    void TearDown() override { ForgetStrokeFileFonts(); }

    static void Use(const FontDirectory& directory)
    {
        PMITessFrame::SetFontsPath(
            varnel_api::String::FromUTF8(directory.Path().c_str(), directory.Path().size()));
        ForgetStrokeFileFonts();
    }

    int Stroke(int codePage, char16_t c, float* pen)
    {
        // The pen is given in units of the character cell; height 2 and width 3 scale the result,
        // and 10 and 20 are added last. Returns 1 when the character was handled and 0 when not.
        return frame.StrokeFontFileGlyph(codePage, c, 1, pen, 2.0f, 3.0f, breaks, points, 0.0f, 1.0f, 10.0f, 20.0f);
    }

    std::vector<float> Points() const { return std::vector<float>(points.begin(), points.end()); }
    std::vector<int> Breaks() const { return std::vector<int>(breaks.begin(), breaks.end()); }

    FontDirectory dir;
    ProbeFrame frame;
    // The arrays begin with one stroke of 4 points, so a test can see that a glyph is appended
    // after it and that its breaks are raised by 4.
    varnel_api::Array<int> breaks{0, 4};
    varnel_api::Array<float> points{0, 0, 0, 0, 0, 0, 0, 0};
};

TEST_F(StrokeFontGlyph, AGlyphOfBreaksZeroThreeFiveIsTwoStrokesAfterTheLastBreak)
{
    dir.Write(File({SampleFont(101, ShiftJisIdeograph)}));
    float pen = 1.0f;
    ASSERT_EQ(Stroke(101, 0x4E00, &pen), 1);
    EXPECT_EQ(Breaks(), (std::vector<int>{0, 4, 7, 9}));
    // x: (x + pen) * 3 + 10, y: y * 2 + 20
    std::vector<float> expected(8, 0.0f);
    for (float v : {13.0f, 20.0f, 14.5f, 20.0f, 14.5f, 22.0f, 13.0f, 20.5f, 15.25f, 20.5f})
        expected.push_back(v);
    EXPECT_EQ(Points(), expected);
    EXPECT_FLOAT_EQ(pen, 1.0f + 0.75f + 0.2f); // largest x plus the space factor
    test::ExpectWellFormed(breaks, points);

    // With a fixed pitch the glyph's own width of 0.75 no longer counts: the pen moves by the
    // pitch plus the space factor.
    frame.m_fixedPitch = 1;
    pen = 0.0f;
    ASSERT_EQ(Stroke(101, 0x4E00, &pen), 1);
    EXPECT_FLOAT_EQ(pen, PMITessFrame::kFixedPitch + 0.2f);
}

TEST_F(StrokeFontGlyph, WhatIsNotDrawnLeavesPenAndArrays)
{
    Font font = SampleFont(101, ShiftJisIdeograph);
    dir.Write(File({font}));
    struct Case
    {
        int codePage;
        char16_t c;
        const char* why;
    };
    // With the first character at 10 - 30088 = -30078, U+8CC0 has code 30089 and lands on glyph
    // 11, while U+4E01 has code 154 * 128 + 146 = 19858 and gives a negative index.
    const Case cases[] = {
        {101, 0x3000, "no code in the code page"},
        {101, 0x8CC0, "glyph 11 has no points"},
        {101, 0x4E01, "before the first glyph"},
        {101, 0x65E5, "past the last glyph"},
        {102, 0x4E00, "no font of the code page"},
        {106, 0x4E00, "no table for 106"},
        {101, 0x001F, "control character"},
    };
    // U+8CC0 is Shift_JIS 0x89EA, the code after U+4E00's; U+4E01 is 0x929A, below it.
    for (const Case& c : cases)
    {
        // A pen that does not start at 0 also reveals a reset.
        float pen = 2.0f;
        EXPECT_EQ(Stroke(c.codePage, c.c, &pen), 0) << c.why;
        EXPECT_EQ(pen, 2.0f) << c.why;
        EXPECT_EQ(Breaks(), (std::vector<int>{0, 4})) << c.why;
        EXPECT_EQ(points.Count(), 8u) << c.why;
    }
}

TEST_F(StrokeFontGlyph, TheBlankAdvancesOneCellAndACodeBelow128IsABuiltinGlyph)
{
    Font font;
    font.codePage = 101;
    font.firstChar = -ShiftJisIdeograph; // U+4E00 is glyph 0
    font.glyphs[1] = Glyph{{0, 0, 1, 1}, {0, 2}};
    dir.Write(File({font}));
    float pen = 0.0f;
    // Glyph 0 counts as drawn and moves the pen by a full cell plus the space factor, yet adds no
    // break or point.
    ASSERT_EQ(Stroke(101, 0x4E00, &pen), 1);
    EXPECT_FLOAT_EQ(pen, 1.0f + 0.2f);
    EXPECT_EQ(Breaks(), (std::vector<int>{0, 4}));

    ProbeFrame builtin;
    varnel_api::Array<int> builtinBreaks{0, 4};
    varnel_api::Array<float> builtinPoints{0, 0, 0, 0, 0, 0, 0, 0};
    float builtinPen = 0.5f;
    pen = 0.5f;
    // Built-in glyphs are numbered from the blank, so 'A' is 65 - 32 = 33. The blank left the
    // fixture's arrays as they were, so both drawings start from equal contents and must match
    // exactly.
    builtin.StrokeBuiltinGlyph('A' - 32, 1, &builtinPen, 2.0f, 3.0f, builtinBreaks, builtinPoints, 0.0f, 1.0f, 10.0f,
                               20.0f);
    ASSERT_EQ(Stroke(101, u'A', &pen), 1);
    EXPECT_EQ(Breaks(), std::vector<int>(builtinBreaks.begin(), builtinBreaks.end()));
    EXPECT_EQ(Points(), std::vector<float>(builtinPoints.begin(), builtinPoints.end()));
    EXPECT_EQ(pen, builtinPen);
}

TEST_F(StrokeFontGlyph, AMissingFileIsTriedAgainAtTheNextCharacter)
{
    float pen = 0.0f;
    EXPECT_EQ(Stroke(101, 0x4E00, &pen), 0);
    // This file exists but cannot be loaded, and that failure must not be remembered either. No
    // font is forgotten between the tries, so the last one succeeds only by reading the file
    // again.
    dir.Write(File({SampleFont(101, ShiftJisIdeograph)}, 4));
    EXPECT_EQ(Stroke(101, 0x4E00, &pen), 0);
    dir.Write(File({SampleFont(101, ShiftJisIdeograph)}));
    EXPECT_EQ(Stroke(101, 0x4E00, &pen), 1);
}

// The fallback finds the font that has the character: with code page 103 the 105 font comes first,
// with code page 101 only after 102 and 103.
TEST_F(StrokeFontGlyph, TheFallbackOrderFindsTheFileThatDrawsTheCharacter)
{
    dir.Write(File({SampleFont(105, Gb2312Ideograph)}));
    for (int codePage : {103, 101, 104, -1})
    {
        SCOPED_TRACE(codePage);
        // Each code page has to find the font from the file, not from the round before.
        ForgetStrokeFileFonts();
        EXPECT_EQ(frame.FindFallbackCodePage(0x4E00, codePage), 105);
        varnel_api::Array<int> b{0};
        varnel_api::Array<float> p;
        float pen = 0.0f;
        ASSERT_EQ(frame.StrokeCharacter(codePage, 0x4E00, 1, &pen, 1.0f, 1.0f, b, p, 0.0f, 1.0f, 0.0f, 0.0f), 1);
        // These are the breaks of the sample's ideograph, and only 105 is in the file, so the
        // drawing can come from no other font.
        EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{0, 3, 5}));
        EXPECT_EQ(p.Count(), 10u);
    }
    EXPECT_EQ(frame.FindFallbackCodePage(0x4E00, 105), -1); // 105's own font is not a fallback of 105
    EXPECT_EQ(frame.FindFallbackCodePage(0x3000, 103), -1);
}

} // namespace
} // namespace rynadapter
