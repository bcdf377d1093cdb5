#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "varnel/Xml.h"
#include "varnel60/Schema.h"

#include "codetables/CodeTables.h"
#include "support/StrokeFontFixture.h"

namespace
{
// The tool's coordinate list, one polyline per line.
std::vector<std::vector<double>> RunTool(const std::string& arguments, int* status = nullptr)
{
    std::vector<std::vector<double>> lines;
    std::FILE* pipe = popen((std::string(PMI_STROKES_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        std::vector<double> values;
        std::string text(buffer);
        for (char& c : text)
            if (c == ',')
                c = ' ';
        std::istringstream in(text);
        for (double v; in >> v;)
            values.push_back(v);
        lines.push_back(values);
    }
    int rc = pclose(pipe);
    if (status)
        *status = WEXITSTATUS(rc);
    return lines;
}

void ExpectPolylines(const std::vector<std::vector<double>>& lines, const std::vector<std::vector<double>>& expected)
{
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(lines[i].size(), expected[i].size()) << "polyline " << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_NEAR(lines[i][k], expected[i][k], 2e-6) << "polyline " << i << " value " << k;
    }
}

TEST(StrokeTool, StrokesAExclamationMarkAsWorkedByHand)
{
    // Font 1, fixed pitch (the import's text frame), height 2, origin (1, 0.5): a glyph point (x, y) in
    // 1/22 units lands at ((x / 22 + pen) * 2 + 1, y / 22 * 2 + 0.5); the pen moves 0.909091 + 0.2 past A.
    auto X = [](double units, double pen) { return (units / 22.0 + pen) * 2.0 + 1.0; };
    auto Y = [](double units) { return units / 22.0 * 2.0 + 0.5; };
    const double p = 0.909091 + 0.2;
    const std::vector<std::vector<double>> expected = {
        {X(10, 0), Y(22), X(2, 0), Y(1)},
        {X(10, 0), Y(22), X(18, 0), Y(1)},
        {X(5, 0), Y(8), X(15, 0), Y(8)},
        {X(10, p), Y(22), X(10, p), Y(8)},
        {X(10, p), Y(3), X(9, p), Y(2), X(10, p), Y(1), X(11, p), Y(2), X(10, p), Y(3)},
    };
    ExpectPolylines(RunTool("--height 2 --origin 1 0.5 text 'A!'"), expected);
}

// The sample CJK lines from a fixture font file (code pages 101, 103, 104), under each "PMI_LOCALE".
class CjkStrokeTool : public testing::Test
{
protected:
    void SetUp() override { fonts.Write(stroke_font_fixture::File(stroke_font_fixture::CjkFonts())); }
    void TearDown() override { unsetenv("PMI_LOCALE"); }

    std::vector<std::vector<double>> Stroke(const char* codePage, const std::string& text, const std::string& svg)
    {
        setenv("PMI_LOCALE", codePage, 1);
        return RunTool("--fonts-path " + fonts.Path() + " --svg " + svg + " --height 2 --origin 1 0.5 text '" + text +
                       "'");
    }

    // Height 2, origin (1, 0.5), fixed pitch: a glyph point (x, y) of the character at pen p lands at
    // ((x + p) * 2 + 1, y * 2 + 0.5); the pen moves 0.909091 + 0.2 per character.
    static std::vector<std::vector<double>> Expected(const std::u16string& line)
    {
        std::vector<std::vector<double>> lines;
        double pen = 0.0;
        for (char16_t unit : line)
        {
            for (const auto& c : stroke_font_fixture::CjkCharacters())
                if (c.unit == unit)
                    for (const auto& stroke : c.strokes)
                    {
                        std::vector<double> points;
                        for (std::size_t i = 0; i + 1 < stroke.size(); i += 2)
                        {
                            points.push_back((stroke[i] + pen) * 2.0 + 1.0);
                            points.push_back(stroke[i + 1] * 2.0 + 0.5);
                        }
                        lines.push_back(points);
                    }
            pen += 0.909091 + 0.2;
        }
        return lines;
    }

    stroke_font_fixture::FontDirectory fonts;
};

TEST_F(CjkStrokeTool, TheFixtureCodesAreThoseOfTheTables)
{
    for (const auto& c : stroke_font_fixture::CjkCharacters())
    {
        int code = -1;
        EXPECT_TRUE(rynadapter::MapUnicodeToCodePage(c.codePage, c.unit, code));
        EXPECT_EQ(code, c.code) << std::hex << unsigned(c.unit);
    }
}

TEST_F(CjkStrokeTool, StrokesJapaneseFromItsCodePagesFont)
{
    // Worked by hand: the second character starts at pen 1.109091, so x runs 2x + 3.218182.
    const std::vector<std::vector<double>> expected = {
        {1.25, 0.5, 1.25, 2.5, 2.5, 2.5, 2.5, 0.5, 1.25, 0.5},
        {1.25, 1.5, 2.5, 1.5},
        {3.218182, 2.0, 4.968182, 2.0},
        {4.093182, 2.5, 4.093182, 0.5},
        {4.093182, 2.0, 3.218182, 1.0},
        {4.093182, 2.0, 4.968182, 1.0},
        {3.718182, 1.0, 4.468182, 1.0},
    };
    const auto lines = Stroke("101", "\xE6\x97\xA5\xE6\x9C\xAC", "cjk-japanese.svg");
    ExpectPolylines(lines, expected);
    ExpectPolylines(lines, Expected(u"\u65E5\u672C"));
}

TEST_F(CjkStrokeTool, StrokesKoreanAndTraditionalChineseFromTheirFonts)
{
    ExpectPolylines(Stroke("104", "\xED\x95\x9C\xEA\xB5\xAD", "cjk-korean.svg"), Expected(u"\uD55C\uAD6D"));
    ExpectPolylines(Stroke("103", "\xE4\xB8\xAD\xE6\x96\x87", "cjk-big5.svg"), Expected(u"\u4E2D\u6587"));
}

// A character that the code page's font lacks comes from the first font of the fallback order that has it:
// Hangul under 101 after 102, 103 and 105; Japanese under 104 after 105 (no font) and 103 (no glyph).
TEST_F(CjkStrokeTool, TheFallbackOrderChoosesTheFontThatHasTheCharacter)
{
    ExpectPolylines(Stroke("101", "\xED\x95\x9C\xEA\xB5\xAD", "/dev/null"), Expected(u"\uD55C\uAD6D"));
    ExpectPolylines(Stroke("104", "\xE6\x97\xA5\xE6\x9C\xAC", "/dev/null"), Expected(u"\u65E5\u672C"));
    ExpectPolylines(Stroke("-1", "\xE4\xB8\xAD", "/dev/null"), Expected(u"\u4E2D"));
}

TEST(StrokeTool, TessellatesTheAnnotationInstancesOfADocument)
{
    varnel60::Document doc;
    auto* note = new varnel60::Note();
    doc.AddAnnotation3D(note);
    varnel60::Ann3DDisplay* display = doc.AddAnn3DDisplay();
    varnel60::Ann3DInstance* instance = doc.AddAnn3DInstance();
    instance->SetInstancedURI(note);
    instance->SetDisplayURI(display);
    // An instance without a display is passed over.
    doc.AddAnn3DInstance()->SetInstancedURI(note);
    const std::string path = "/tmp/pmi_strokes_doc_" + std::to_string(getpid()) + ".xml";
    ASSERT_TRUE(varnel_api::XmlWriter::WriteFile(doc, path).Ok());
    const std::string svg = path + ".svg";
    int status = -1;
    RunTool("--svg " + svg + " document " + path, &status);
    EXPECT_EQ(status, 0);
    std::FILE* f = std::fopen(svg.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::remove(path.c_str());
    std::remove(svg.c_str());
}

// The committed document of one leader per arrow type: each leader's terminator points, then its far end.
TEST(StrokeTool, EachArrowTypeEndsItsLeaderInItsFigure)
{
    const auto lines = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/leaders.xml");
    const std::size_t counts[] = {4, 4, 43, 4, 5, 9, 9, 11, 87, 7, 6, 45, 26, 26, 50, 30, 26, 50, 4, 42, 3, 6, 4, 34};
    ASSERT_EQ(lines.size(), 24u);
    for (std::size_t k = 0; k < 24; ++k)
    {
        const double x = 0.02 * (k % 4), y = -0.008 * (k / 4);
        ASSERT_EQ(lines[k].size(), 3 * (counts[k] + 1)) << "leader " << k;
        EXPECT_NEAR(lines[k][3 * counts[k]], x + 0.012, 1e-6);
        EXPECT_NEAR(lines[k][3 * counts[k] + 1], y, 1e-6);
    }
    // Open, L = 0.004 and h = 15 degrees: barb ends P + a / cos h +- b tan h.
    const double a = 0.004 / std::cos(0.26179938779914164), b = 0.004 * std::tan(0.26179938779914164);
    ExpectPolylines({lines[0]}, {{a, b, 0, 0, 0, 0, a, -b, 0, 0, 0, 0, 0.012, 0, 0}});
    // Box, at (0.02, -0.016): a square of side L about the tip, ending at the tip.
    ExpectPolylines({lines[9]}, {{0.022, -0.016, 0, 0.022, -0.014, 0, 0.018, -0.014, 0, 0.018, -0.018, 0,
                                  0.022, -0.018, 0, 0.022, -0.016, 0, 0.02, -0.016, 0, 0.032, -0.016, 0}});
    // Datum, at (0.04, -0.032): apex L along the leader, base corners L tan h across the tip.
    ExpectPolylines({lines[18]}, {{0.044, -0.032, 0, 0.04, -0.032 + b, 0, 0.04, -0.032 - b, 0, 0.044, -0.032, 0,
                                   0.052, -0.032, 0}});
    // Dot, at (0.0, -0.032): a circle of radius 0.002 from its point towards the leader.
    EXPECT_NEAR(lines[16][0], 0.002, 1e-6);
    EXPECT_NEAR(lines[16][3 * 6], 0.0, 1e-6);
    EXPECT_NEAR(lines[16][3 * 6 + 1], -0.030, 1e-6);
}

TEST(StrokeTool, RefusesWhatItCannotUse)
{
    int status = 0;
    RunTool("text", &status);
    EXPECT_EQ(status, 2);
    RunTool("--height x text A", &status);
    EXPECT_EQ(status, 2);
    RunTool("document /nonexistent/none.xml", &status);
    EXPECT_EQ(status, 1);
}

} // namespace
