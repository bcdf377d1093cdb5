#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "varnel/Xml.h"
#include "varnel60/Schema.h"

#include "codetables/CodeTables.h"
#include "pmi_tess/BuiltinStrokeFont.h"
#include "pmi_tess/LeaderChecks.h"
#include "support/StrokeFontFixture.h"
#include "support/TempDir.h"

namespace
{
using rynadapter::test::ExpectValues;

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

void ExpectPolylines(const std::vector<std::vector<double>>& lines, const std::vector<std::vector<double>>& expected,
                     double tolerance = 2e-6)
{
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(lines[i].size(), expected[i].size()) << "polyline " << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_NEAR(lines[i][k], expected[i][k], tolerance) << "polyline " << i << " value " << k;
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
        // Pictures go to a directory of the test's own, never into the directory the test runs in.
        const std::string picture = svg[0] == '/' ? svg : pictures.file(svg);
        return RunTool("--fonts-path " + fonts.Path() + " --svg " + picture + " --height 2 --origin 1 0.5 text '" + text +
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
    test_support::TempDir pictures{"rynstroke"};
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

// The committed document of specifications: the lists as worked from the glyph tables and the layout rules.
// A glyph point (x, y) in 1/22 units at glyph scale s lands at ((s x / 22 - k + pen) w, (s y / 22 - k +
// offset) h) with k = (1 - s) / 2, and the pen moves past the glyph by its largest x / 22 plus 0.2.
struct HandLayout
{
    double pen, width, height, offset;
    std::vector<std::vector<double>> lines;

    void Glyph(int font, int glyph, double scale = 1.0, double raise = 0.0)
    {
        const int* breaks = nullptr;
        const float* points = nullptr;
        int breakCount = 0, valueCount = 0;
        rynadapter::BuiltinStrokeFont::GetGlyph(font, &glyph, &breaks, &points, &breakCount, &valueCount);
        const double k = (1.0 - scale) * 0.5;
        double widest = 0.0;
        for (int b = 1; b < breakCount; ++b)
        {
            std::vector<double> line;
            for (int i = breaks[b - 1]; i < breaks[b]; ++i)
            {
                line.push_back((scale * points[2 * i] - k + pen) * width);
                line.push_back((scale * points[2 * i + 1] - k + offset + raise) * height);
                widest = std::max(widest, double(points[2 * i]));
            }
            lines.push_back(line);
        }
        pen += widest + 0.2;
    }
    void Text(const char* ascii)
    {
        for (; *ascii; ++ascii)
            Glyph(1, *ascii - 32);
    }
    // A letter of font 9 in a circle of radius 0.5 drawn clockwise from its top.
    void Circled(char letter)
    {
        std::vector<double> circle;
        for (int i = 0; i <= 20; ++i)
        {
            const double t = 2.0 * M_PI * (i % 20) / 20.0;
            circle.push_back((0.5 + 0.5 * std::sin(t) + pen - 0.1) * width);
            circle.push_back((0.5 + 0.5 * std::cos(t) + offset + 0.05) * height);
        }
        lines.push_back(circle);
        pen += 0.2;
        Glyph(9, letter - 32, 0.7, 0.35);
    }
    // A letter of font 9 in the 13-point circle of the compartments (1/44 units), `gap` past the pen.
    void CompartmentCircled(int glyph, double gap = 0.5)
    {
        static const int circle[13][2] = {{25, 43}, {13, 43}, {1, 37},   {-5, 25}, {-5, 13}, {1, 1},  {13, -5},
                                          {25, -5}, {37, 1},  {43, 13}, {43, 25}, {37, 37}, {25, 43}};
        pen += gap;
        std::vector<double> line;
        for (const auto& p : circle)
        {
            line.push_back((pen + p[0] / 44.0) * width);
            line.push_back((offset + p[1] / 44.0) * height);
        }
        lines.push_back(line);
        pen += 0.2;
        Glyph(9, glyph, 0.7, 0.25);
    }
    // A vertical line from `bottom` up `length`, at the pen (mode 1) or half a width past it; the pen moves
    // 0.5 (modes 1 and 2) or 1.
    void Separator(double length, double bottom, int mode = 0)
    {
        const double x = (pen + (mode == 1 ? 0.0 : 0.5)) * width;
        lines.push_back({x, bottom * height, x, (bottom + length) * height});
        pen += mode == 0 ? 1.0 : 0.5;
    }
    void Line(std::vector<double> xy)
    {
        for (std::size_t i = 0; i < xy.size(); ++i)
            xy[i] *= i % 2 ? height : width;
        lines.push_back(xy);
    }
    double Advance(const char* ascii) const
    {
        HandLayout probe{0.0, 1.0, 1.0, 0.0, {}};
        probe.Text(ascii);
        return probe.pen;
    }
    std::vector<std::vector<double>> Moved(double dx, double dy) const
    {
        std::vector<std::vector<double>> moved = lines;
        for (auto& line : moved)
            for (std::size_t i = 0; i < line.size(); ++i)
                line[i] += i % 2 ? dy : dx;
        return moved;
    }
};

TEST(StrokeTool, DrawsTheSpecificationsDocumentAsWorkedByHand)
{
    const std::string document = std::string(RYN_SOURCE_DIR) + "/examples/pmi-strokes/requirement-notes.xml";
    const std::string xml = "/tmp/pmi_strokes_requirement_notes_" + std::to_string(getpid()) + ".xml";
    int status = -1;
    const auto lines = RunTool("--use-origin-anchor --xml " + xml + " document " + document, &status);
    EXPECT_EQ(status, 0);

    // Each frame starts at pen 0.2 with its first line hanging one text height below the origin.
    // Material specification: height and width 2; "AB", the diameter sign (glyph 92 of font 1), "C". Its
    // frame is the widest line x 2 wide and 1 x 1.5 x 2 high; the display's bottom-right anchor moves the
    // top-left frame left by its width and up by its height, then the text origin (10, 20).
    HandLayout material{0.2, 2.0, 2.0, -1.0, {}};
    material.Text("AB");
    material.Glyph(1, 92);
    material.Text("C");
    std::vector<std::vector<double>> expected = material.Moved(10.0 - material.pen * 2.0, 20.0 + 3.0);
    // Part specification: height 1, aspect 0.5 (width 2), origin (0, -10): the position sign (glyph 74 of
    // font 9), the diameter sign, "0.1" and a circled M.
    HandLayout part{0.2, 2.0, 1.0, -1.0, {}};
    part.Glyph(9, 74);
    part.Glyph(1, 92);
    part.Text("0.1");
    part.Circled('M');
    for (const auto& line : part.Moved(0.0, -10.0))
        expected.push_back(line);
    // Attribute note: height 2, line spacing 2; "P1", "Q" and the reference's "R7" on one line; the middle
    // anchor moves the frame left by half its width and up by half its height (1 x 2 x 2).
    HandLayout attributes{0.2, 2.0, 2.0, -1.0, {}};
    attributes.Text("P1QR7");
    for (const auto& line : attributes.Moved(-attributes.pen, 2.0))
        expected.push_back(line);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(lines[i].size(), expected[i].size()) << "polyline " << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_NEAR(lines[i][k], expected[i][k], 1e-5) << "polyline " << i << " value " << k;
    }

    // The circle centre of diameter 10 draws no strokes; its circle of radius 5 stands in the display's
    // construction geometry, around the centre's position.
    varnel_api::Result result;
    std::unique_ptr<varnel_api::Object> back(varnel_api::XmlReader::ReadFile(xml, result));
    std::remove(xml.c_str());
    ASSERT_TRUE(back);
    auto* display = varnel60::Ann3DDisplay::Cast(back->ResolveId(varnel_api::String("centreDisplay")));
    ASSERT_NE(display, nullptr);
    ASSERT_GE(display->NumberOfGeometries(), 1u);
    ASSERT_EQ(display->GetGeometry(0)->NumberOfCurves(), 1u);
    auto* circle = varnel60::Circle::Cast(display->GetGeometry(0)->GetCurve(0));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRadius(), 5.0);
    EXPECT_EQ(circle->GetOrigin(), varnel_api::Vector(30, 40, 0));
    EXPECT_EQ(circle->GetZAxis(), varnel_api::Vector(0, 0, 1));
    EXPECT_EQ(circle->GetXAxis(), varnel_api::Vector(1, 0, 0));
}

// Whether one of the lines equals the expected one.
void ExpectLine(const std::vector<std::vector<double>>& lines, const std::vector<double>& expected, const char* what,
                double tolerance = 2e-6)
{
    for (const auto& line : lines)
    {
        bool same = line.size() == expected.size();
        for (std::size_t k = 0; same && k < expected.size(); ++k)
            same = std::fabs(line[k] - expected[k]) <= tolerance;
        if (same)
            return;
    }
    ADD_FAILURE() << "no line is " << what;
}

// The committed notes, text height 1 and line spacing 1.5. "NOTE" and "RECT" run from pen 0.2 past glyphs
// whose largest x are 17, 18, 17, 17 and 17, 17, 18, 17 twenty-seconds, each followed by the space factor 0.2.
TEST(StrokeTool, NotesDrawTheirFramesAndEndTheirLeadersOnThem)
{
    const auto lines = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/notes.xml");
    const double widest = 0.2 + 69.0 / 22.0 + 4 * 0.2, boxRight = widest + 0.5;
    // The text box: one line of 1.5 and half a line above, from -1.5 to 0.5.
    ExpectLine(lines, {boxRight, -1.5, boxRight, 0.5}, "the box's right side");
    ExpectLine(lines, {0, -1.5, 0, 0.5}, "the box's left side");
    ExpectLine(lines, {0, -1.5, boxRight, -1.5}, "the box's bottom");
    ExpectLine(lines, {0, 0.5, boxRight, 0.5}, "the box's top");
    // Its leader is cut on the box's right side; an open arrow of L = 0.002 and h = 15 degrees points back
    // along it, its barb ends at P + a / cos h +- b tan h.
    const double h = 0.26179938779914164, a = 0.002 / std::cos(h), b = 0.002 * std::tan(h);
    ExpectLine(lines, {20 - a, -0.5 - b, 0, 20, -0.5, 0, 20 - a, -0.5 + b, 0, 20, -0.5, 0, boxRight, -0.5, 0},
               "the note's leader");

    // The balloon "7": a circle of radius 1.2 about the middle of the text, midway between -1.5 and 0.5.
    std::vector<double> circle;
    const double cx = (0.2 + 17.0 / 22.0 + 0.2) * 0.5, cy = -10.5;
    for (int degrees = 0; degrees <= 360; degrees += 10)
    {
        circle.push_back(cx + 1.2 * std::cos(degrees * M_PI / 180));
        circle.push_back(cy + 1.2 * std::sin(degrees * M_PI / 180));
    }
    ExpectLine(lines, circle, "the balloon");

    // "RECT" in the rectangle from (0, -1.5) to (widest, 1.5); its leader from (10, -30) is cut on the bottom,
    // where x = 2 + (-21.5 + 20.5) / (-9.5 / 8), after a dot's circle of radius 0.0005 about (10, -30).
    ExpectLine(lines, {0, -21.5, widest, -21.5, widest, -18.5, 0, -18.5, 0, -21.5}, "the rectangle");
    std::vector<double> dot;
    for (int k = 0; k <= 24; ++k)
        for (double v : {10 + 0.0005 * std::cos(k * M_PI / 12 + std::atan2(9.5, -8.0)),
                         -30 + 0.0005 * std::sin(k * M_PI / 12 + std::atan2(9.5, -8.0)), 0.0})
            dot.push_back(v);
    for (double v : {dot[0], dot[1], 0.0, 2 + 8.0 / 9.5, -21.5, 0.0})
        dot.push_back(v);
    ExpectLine(lines, dot, "the rectangle's leader");
}

// The committed flipped line welds in draw version 3, text height 1, for each flip behaviour. "6" is 17/22
// wide, "A" 18/22, each followed by the space factor 0.2; the tail's arm is 1.7677675.
TEST(StrokeTool, FlippedLineWeldsFollowTheFlipBehaviour)
{
    const double w6 = 17.0 / 22 + 0.2, wA = 18.0 / 22 + 0.2, a = 1.7677675, tip = 0.8665565;
    struct Case
    {
        const char* flip;
        double sign;     // -1: mirrorY mirrors the normal layout about the arrow end
        double fillet;   // where the fillets stand (the symbol's pen) in the first weld
        double symbol;   // ... in the other welds, which have no sizes
        double lineEnd;  // of the welds without sizes
        double sizedEnd; // of the first weld
    } cases[] = {
        // Normal layout: sizes at 2, the symbol 3 past their end, then 3, 2 and 1 to the tail.
        {"mirrorY", -1, 5 + w6, 5, 11, 11 + w6},
        // Leftwards from the arrow: sizes end at -2, the symbol 3 before them, then 2, 1 and 1 to the tail.
        {"shiftX", 1, -(w6 + 5), -5, -9, -(w6 + 9)},
        // The normal order moved left by the sizes and the gaps, 8 in all; the tail at the sizes' start.
        {"inOrder", 1, -5, -5, -8, -(w6 + 8)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flip);
        const auto lines = RunTool(std::string("--line-weld-version 3 --line-weld-flip ") + c.flip + " document " +
                                   RYN_SOURCE_DIR "/examples/pmi-strokes/line-welds.xml");
        const double m = c.sign, f = c.fillet, s = c.symbol;
        // Fillets on both sides, the arrow side's below the line.
        ExpectLine(lines, {0, 0, m * c.sizedEnd, 0}, "the fillets' reference line");
        ExpectLine(lines, {m * (f - 1), 0, m * (f - 1), -2, m * (f + 1), 0, m * (f - 1), 0}, "the arrow-side fillet");
        ExpectLine(lines, {m * (f - 1), 0, m * (f - 1), 2, m * (f + 1), 0, m * (f - 1), 0}, "the other-side fillet");
        // The V groove hangs below the line at Y = -10.
        ExpectLine(lines, {0, -10, m * c.lineEnd, -10}, "the groove's reference line");
        ExpectLine(lines, {m * (s - 1.8), -12, m * s, -10, m * (s + 1.8), -12}, "the V");
        // The field weld flag stands up at the arrow end and points to +x, unless the whole is mirrored.
        ExpectLine(lines, {0, -20, 0, -17.5, m * tip, -18, 0, -18.5}, "the field weld flag");
        ExpectLine(lines, {m * (s - 1), -20, m * (s - 1), -22, m * (s + 1), -20, m * (s - 1), -20},
                   "the fillet beside the flag");
        // The tail opens away from the line; its box holds "A" over "B" beside it, the box as high as the tail.
        const bool mirrored = c.sign < 0;
        const double t = m * c.lineEnd, tailEnd = t - a;
        ExpectLine(lines, {tailEnd, -30 + a, t, -30, tailEnd, -30 - a}, "the tail");
        // Mirrored, the text stands 0.5 beyond the tail and the box 0.5 beyond the text; laid out leftwards,
        // the text ends at the tail.
        const double left = mirrored ? tailEnd : tailEnd - (wA + 0.5);
        const double right = mirrored ? tailEnd - (0.5 + wA + 0.5) : tailEnd;
        ExpectLine(lines, {left, -30 - a, right, -30 - a, right, -30 + a, left, -30 + a, left, -30 - a},
                   "the reference-sign box");
        // The backing strip's box stands on the line above the V at Y = -40.
        ExpectLine(lines, {m * (s - 1.3), -40, m * (s - 1.3), -38.2, m * (s + 1.3), -38.2, m * (s + 1.3), -40},
                   "the backing strip");
    }
}

// Each list against the hand layout, within the tool's six decimals.
void ExpectLines(const std::vector<std::vector<double>>& lines, std::size_t first,
                 const std::vector<std::vector<double>>& expected)
{
    ASSERT_GE(lines.size(), first + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(lines[first + i].size(), expected[i].size()) << "polyline " << first + i;
        for (std::size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_NEAR(lines[first + i][k], expected[i][k], 1e-5) << "polyline " << first + i << " value " << k;
    }
}

// The committed feature control frames, text height 1. Single row: from pen 0.3 the position sign (glyph
// 74 of font 9 at 1.2, base line 0.4 above the bottom), a separator 0.5 past it, the diameter sign, "0.1",
// a circled M half a width plus the modifier's half width on, and "A", "B", "C" behind separators; the box
// closes 0.5 past the pen. Two rows at (0, -6): the compartments start at the same pen in rows of 2.
TEST(StrokeTool, DrawsTheFeatureControlFramesAsWorkedByHand)
{
    const auto lines = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/fcf.xml");
    HandLayout row{0.3, 1.0, 1.0, -0.6, {}};
    row.Glyph(9, 74, 1.2);
    row.Separator(2, -1);
    row.offset = -0.5;
    row.Glyph(1, 92);
    row.Text("0.1");
    row.pen += 0.5;
    row.CompartmentCircled(45);
    for (const char* datum : {"A", "B", "C"})
    {
        row.Separator(2, -1);
        row.Text(datum);
    }
    row.Separator(2, -1, 2);
    row.Line({0, -1, 0, 1});
    row.Line({0, -1, row.pen, -1});
    row.Line({0, 1, row.pen, 1});
    ExpectLines(lines, 0, row.lines);
    // Its leader ends where its last segment, lengthened, meets the box's left edge: (0, -0.6).
    ASSERT_GT(lines.size(), row.lines.size());
    const std::vector<double>& leader = lines[row.lines.size()];
    ASSERT_GE(leader.size(), 3u);
    ExpectValues(std::vector<double>(leader.end() - 3, leader.end()), {0, -0.6, 0}, 1e-6);

    HandLayout rows{0.3, 1.0, 1.0, -0.6, {}};
    rows.Glyph(9, 68, 1.2);
    rows.Separator(4, -2);
    const double p0 = rows.pen;
    rows.offset = 0.5;
    rows.Text("0.8");
    rows.Separator(2, 0);
    rows.Text("A");
    rows.Separator(2, 0);
    rows.Text("B");
    const double e0 = rows.pen;
    rows.pen = p0;
    rows.offset = -1.5;
    rows.Text("0.1");
    rows.Separator(2, -2);
    rows.Text("A");
    rows.Separator(2, -2, 2);
    const double lowerEnd = rows.pen;
    rows.pen = e0;
    rows.Separator(2, 0, 2);
    const double upperEnd = rows.pen;
    rows.pen = 0;
    rows.Separator(4, -2, 1);
    rows.Line({0, -2, lowerEnd, -2});
    rows.Line({p0 - 0.5, 0, std::max(lowerEnd, upperEnd), 0});
    rows.Line({0, 2, upperEnd, 2});
    ExpectLines(lines, row.lines.size() + 1, rows.Moved(0, -6));
    EXPECT_EQ(lines.size(), row.lines.size() + 1 + rows.lines.size());
}

// The committed datum feature symbol, datum target and fits, text height 1.
TEST(StrokeTool, DrawsTheDatumsAndFitsAsWorkedByHand)
{
    const auto datums = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/datums.xml");
    // "A" centred in its box, which reaches half its advance plus 0.5 each way and 1 up and down; the
    // leader from (6, 2) arrives from the right: its end moves to the middle of the right side.
    HandLayout symbol{0.0, 1.0, 1.0, -0.5, {}};
    const double hx = symbol.Advance("A") / 2 + 0.5;
    symbol.pen = -symbol.Advance("A") / 2;
    symbol.Text("A");
    symbol.Line({-hx, -1, hx, -1, hx, 1, -hx, 1, -hx, -1});
    ExpectLines(datums, 0, symbol.lines);
    ASSERT_GT(datums.size(), symbol.lines.size());
    const std::vector<double>& symbolLeader = datums[symbol.lines.size()];
    ExpectValues(std::vector<double>(symbolLeader.end() - 3, symbolLeader.end()), {hx, 0, 0}, 1e-6);
    // The target at (0, -8): the diameter sign and 10.0 (0.01 m in millimetres, precision 1) at 0.75 of the
    // size, centred, over the line of radius 1.9; "A2" under it; the circle of 19 points at 20 degrees
    // each, in radians by 3.14 / 180; the leader end moves 1.9 along the leader, towards (6, -12).
    HandLayout target{0.0, 0.75, 0.75, 0.3, {}};
    HandLayout upper{0.0, 1.0, 1.0, 0.3, {}};
    upper.Glyph(1, 92);
    upper.Text("10.0");
    target.pen = -upper.pen / 2;
    target.Glyph(1, 92);
    target.Text("10.0");
    target.width = target.height = 1.0;
    target.offset = -1.3;
    target.pen = -target.Advance("A2") / 2;
    target.Text("A2");
    target.Line({-1.9, 0, 1.9, 0});
    std::vector<double> circle;
    for (int degrees = 0; degrees <= 360; degrees += 20)
    {
        circle.push_back(1.9 * std::cos(degrees * 3.14 / 180));
        circle.push_back(1.9 * std::sin(degrees * 3.14 / 180));
    }
    target.Line(circle);
    const std::size_t targetFirst = symbol.lines.size() + 1;
    ExpectLines(datums, targetFirst, target.Moved(0, -8));
    ASSERT_EQ(datums.size(), targetFirst + target.lines.size() + 1);
    const std::vector<double>& targetLeader = datums.back();
    const double length = std::hypot(6.0, 4.0);
    ExpectValues(std::vector<double>(targetLeader.end() - 3, targetLeader.end()),
                 {1.9 * 6 / length, -8 - 1.9 * 4 / length, 0}, 1e-6);

    // 25H7/g6 on one line, the base line 0.3 up; stacked at (0, -6): H7 at 1.05 over g6 at 1.05 - 1.7,
    // both from the pen behind 25, the bar at 0.8 under the longer.
    const auto fits = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/fits.xml");
    HandLayout line{0.0, 1.0, 1.0, 0.3, {}};
    line.Text("25H7");
    line.Glyph(1, 15);
    line.Text("g6");
    HandLayout stacked{0.0, 1.0, 1.0, 0.3, {}};
    stacked.Text("25");
    const double x0 = stacked.pen;
    stacked.offset = 1.05;
    stacked.Text("H7");
    const double x1 = stacked.pen;
    stacked.pen = x0;
    stacked.offset = 1.05 - 1.7;
    stacked.Text("g6");
    stacked.Line({x0, 0.8, std::max(stacked.pen, x1), 0.8});
    std::vector<std::vector<double>> expected = line.lines;
    for (const auto& l : stacked.Moved(0, -6))
        expected.push_back(l);
    ExpectLines(fits, 0, expected);
    EXPECT_EQ(fits.size(), expected.size());
}

// The committed dimensions, text height and width 1, line spacing 1.5, space factor 0.2; each value's line
// 0.3 above its text origin. Stacked texts are two thirds high (s), their pen and offsets in those units.
TEST(StrokeTool, DimensionsDrawTheirValuesTolerancesAndFramesAsWorkedByHand)
{
    const auto lines = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/dims.xml");
    const double s = 0.6666667f;
    // Single-precision strokes placed ten units apart: a few ulps at 40.
    auto ExpectLine = [](const std::vector<std::vector<double>>& all, const std::vector<double>& expected,
                         const char* what) { ::ExpectLine(all, expected, what, 1e-5); };
    auto expectAll = [&](const std::vector<std::vector<double>>& expected, const char* what) {
        for (const auto& line : expected)
            ExpectLine(lines, line, what);
    };
    auto advance = [](const char* text) {
        HandLayout probe{0.0, 1.0, 1.0, 0.0, {}};
        probe.Text(text);
        return probe.pen;
    };
    // A pair stacked from pen p over a base line b: upper 1.7, lower 0.3 reduced heights above it.
    auto stacked = [&](const char* upper, const char* lower, double p, double base, double dy) {
        HandLayout top{p / s, s, s, 1.7 + base / s, {}}, bottom{p / s, s, s, 0.3 + base / s, {}};
        top.Text(upper);
        bottom.Text(lower);
        expectAll(top.Moved(0, dy), "an upper stacked text");
        expectAll(bottom.Moved(0, dy), "a lower stacked text");
        return p + std::max(advance(upper), advance(lower)) * s;
    };

    // Linear: "25.4", "+0.10" over "-0.05" from a base 0.3 lower, "/" 0.4 further, and 0.4 after it the
    // value in inches with its own pair.
    HandLayout linear{0.0, 1.0, 1.0, 0.3, {}};
    linear.Text("25.4");
    const double mainRight = stacked("+0.10", "-0.05", linear.pen, 0.0, 0.0);
    linear.pen = mainRight + 0.4;
    linear.Glyph(1, '/' - 32);
    linear.pen += 0.4;
    linear.Text("1.00");
    const double dualRight = stacked("+0.004", "-0.002", linear.pen, 0.0, 0.0);
    expectAll(linear.lines, "a linear dimension's text");
    // Its dimension line is split at the box from 0 to the dual value's end (y 0.3 to 2.0, 0.3 margin):
    // each half keeps an open arrow (L 0.002, 15 degrees) at its outer end.
    const double h = 0.26179938779914164, a = 0.002 / std::cos(h), b = 0.002 * std::tan(h);
    ExpectLine(lines, {-10 + a, 0.8 + b, 0, -10, 0.8, 0, -10 + a, 0.8 - b, 0, -10, 0.8, 0, 0, 0.8, 0},
               "the dimension line's left half");
    ExpectLine(lines, {30 - a, 0.8 - b, 0, 30, 0.8, 0, 30 - a, 0.8 + b, 0, 30, 0.8, 0, dualRight, 0.8, 0},
               "the dimension line's right half");

    // Reference diameter at (0, -10): the sign, "(" 0.2 past it, "12" from 0.8 past it, ")"; the text box
    // from 0.3 under the value's bottom (0.3) up to the line spacing.
    HandLayout reference{0.0, 1.0, 1.0, 0.3, {}};
    reference.Glyph(1, 92);
    const double sign = reference.pen;
    reference.pen = sign + 0.8;
    reference.Text("12");
    const double close = reference.pen;
    reference.pen = sign + 0.2;
    reference.Glyph(1, '(' - 32);
    reference.pen = close;
    reference.Glyph(1, ')' - 32);
    expectAll(reference.Moved(0, -10), "the reference dimension's text");
    const double boxRight = reference.pen;
    ExpectLine(lines, {boxRight, -10, boxRight, -8.5}, "the text box's right side");
    ExpectLine(lines, {0, -10, 0, -8.5}, "the text box's left side");
    ExpectLine(lines, {0, -10, boxRight, -10}, "the text box's bottom");
    ExpectLine(lines, {0, -8.5, boxRight, -8.5}, "the text box's top");

    // 30.5 degrees in minutes at (0, -20): "30", the degree sign, "30'".
    HandLayout angle{0.0, 1.0, 1.0, 0.3, {}};
    angle.Text("30");
    angle.Glyph(1, 0xB0 - 32);
    angle.Text("30'");
    expectAll(angle.Moved(0, -20), "the angle's text");

    // Half an inch at (0, -30): no whole part; "1" over "2" at two thirds from the pen 0, stacked about a
    // base (0.75 - 2/3 x 1.5) reduced heights up; the bar ((1 - 2/3) x 1.5 + 0.75) x 2/3 up; 0.1 later
    // the inch sign at full size on the value's line.
    const double barEnd = stacked("1", "2", 0.0, (0.75f - float(s) * 1.5f) * s, -30);
    ExpectLine(lines, {0, 1.25 * s - 30, barEnd, 1.25 * s - 30}, "the fraction bar");
    HandLayout inch{barEnd + 0.1 * s, 1.0, 1.0, 0.3, {}};
    inch.Glyph(1, '"' - 32);
    expectAll(inch.Moved(0, -30), "the inch sign");

    // Limits at (0, -40): "10.02" over "9.99" from a base 0.2 under the line, then "10.00(H7)".
    HandLayout limits{stacked("10.02", "9.99", 0.0, 0.1, -40), 1.0, 1.0, 0.3, {}};
    limits.Text("10.00(H7)");
    expectAll(limits.Moved(0, -40), "the limits' value and fit");
}

void Append(std::vector<std::vector<double>>& to, const std::vector<std::vector<double>>& lines)
{
    to.insert(to.end(), lines.begin(), lines.end());
}

// n + 1 points of a circle about (cx, cy), every `step` radians from angle 0.
std::vector<double> CirclePoints(double cx, double cy, double r, int n, double step)
{
    std::vector<double> out;
    for (int i = 0; i <= n; ++i)
    {
        out.push_back(cx + r * std::cos(i * step));
        out.push_back(cy + r * std::sin(i * step));
    }
    return out;
}

// Text height and width 1: the mark's tip at the display's origin, texts of font 1 advancing by their
// largest x plus 0.2; a left-hand text ends 0.2 before its edge.
TEST(StrokeTool, DrawsTheSurfaceFinishesAsWorkedByHand)
{
    const auto lines = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/finish.xml");
    auto advance = [](const char* text)
    {
        HandLayout t{0, 1, 1, 0, {}};
        t.Text(text);
        return t.pen;
    };
    // A bare mark: the line ends at 2.
    std::vector<std::vector<double>> expected = {{-0.7, 1.4, 0, 0, 1.4, 2.8, 2.0, 2.8}};

    // At (10, 0): the perpendicular sign (glyph 66 of font 9) at pen 0.7, 0.1 up; "1.6" and "3.2" right-
    // aligned on 0.25 at 1.7 and 3.0 up; the cutoff "0.8" from 1.8 at 1.55 up, which ends the column; the
    // bar closes the mark.
    HandLayout required{0.7, 1, 1, 0.1, {}};
    required.Glyph(9, 66);
    for (const auto& [text, y] : {std::pair<const char*, double>{"1.6", 1.7}, {"3.2", 3.0}})
    {
        HandLayout left{0.25 - advance(text) + 0.2, 1, 1, y, {}};
        left.Text(text);
        Append(required.lines, left.lines);
    }
    HandLayout cutoff{1.8, 1, 1, 1.55, {}};
    cutoff.Text("0.8");
    Append(required.lines, cutoff.lines);
    required.lines.push_back({0.7, 1.4, -0.7, 1.4, 0, 0, 1.4, 2.8, std::max(2.0, cutoff.pen + 0.2), 2.8});
    Append(expected, required.Moved(10, 0));

    // At (20, 0): the open mark, the circle of radius 0.44 centred 0.965 up, the all-around circle of
    // radius 0.3 at the corner (1.4, 2.8); 13 points 30 degrees apart.
    HandLayout prohibited{0, 1, 1, 0, {}};
    prohibited.lines = {{-0.7, 1.4, 0, 0, 1.4, 2.8, 2.0, 2.8},
                        CirclePoints(0, 0.965, 0.44, 12, M_PI / 6),
                        CirclePoints(1.4, 2.8, 0.3, 12, M_PI / 6)};
    Append(expected, prohibited.Moved(20, 0));
    ExpectPolylines(lines, expected, 1e-5);
}

// "5.00" from pen 0.2, 1.6 down; the circle of radius 1.3 hangs from the line 3 past the text's end, from
// its rightmost point every 15 degrees (3.14159 to the half turn), clockwise in y; the line runs 5 past
// the circle's centre. With the process text: the tail's arms 1.7677675 right and up and down, and "RSW"
// 0.5 after them, its line centred on the reference line (0.5 down from the line's middle).
TEST(StrokeTool, DrawsTheSpotWeldsAsWorkedByHand)
{
    const auto lines = RunTool("document " RYN_SOURCE_DIR "/examples/pmi-strokes/welds.xml");
    HandLayout weld{0.2, 1, 1, -1.6, {}};
    weld.Text("5.00");
    const double centre = weld.pen + 3.0, end = centre + 5.0, arm = 1.7677675;
    std::vector<double> circle;
    for (int i = 0; i <= 24; ++i)
    {
        const double a = 15 * i * 3.14159 / 180.0;
        circle.push_back(centre + 1.3 * std::cos(a));
        circle.push_back(-(1.3 * std::sin(a) + 1.3));
    }
    weld.lines.push_back(circle);
    weld.lines.push_back({0, 0, end, 0});
    std::vector<std::vector<double>> expected = weld.lines;

    HandLayout process{end + arm + 0.5, 1, 1, -0.5, {}};
    process.Text("RSW");
    HandLayout second = weld;
    second.lines.push_back({end + arm, arm, end, 0, end + arm, -arm});
    Append(second.lines, process.lines);
    Append(expected, second.Moved(0, -10));
    ExpectPolylines(lines, expected, 1e-5);
}

// The text "AB" / "C" hangs from (0, 8): its first line one text height below, the next one line spacing
// (1.5) lower, each from pen 0; then the square as one closed polyline, the loose lines one each.
TEST(StrokeTool, DrawsTheUserDefinedSymbolAsWorkedByHandAndMovesItsCurves)
{
    const std::string xml = "/tmp/pmi_strokes_symbol_" + std::to_string(getpid()) + ".xml";
    int status = -1;
    const auto lines =
        RunTool("--xml " + xml + " document " RYN_SOURCE_DIR "/examples/pmi-strokes/symbol.xml", &status);
    EXPECT_EQ(status, 0);
    HandLayout first{0, 1, 1, -1, {}};
    first.Text("AB");
    HandLayout next{0, 1, 1, -2.5, {}};
    next.Text("C");
    std::vector<std::vector<double>> expected;
    for (const auto& text : {first.Moved(0, 8), next.Moved(0, 8)})
        for (const auto& line : text)
        {
            std::vector<double> xyz;
            for (std::size_t i = 0; i < line.size(); i += 2)
                xyz.insert(xyz.end(), {line[i], line[i + 1], 0.0});
            expected.push_back(xyz);
        }
    expected.push_back({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 0});
    expected.push_back({6, 0, 0, 8, 0, 0});
    expected.push_back({6, 2, 0, 8, 2, 0});
    ExpectPolylines(lines, expected, 1e-5);

    // Written back: the symbol keeps no curve; the display's new geometry holds the text, the square
    // (closed), the loose lines and, moved as it was, the arc.
    varnel_api::Result result;
    std::unique_ptr<varnel_api::Object> back(varnel_api::XmlReader::ReadFile(xml, result));
    std::remove(xml.c_str());
    ASSERT_TRUE(back);
    auto* symbol = varnel60::UserDefinedSymbol::Cast(back->ResolveId(varnel_api::String("symbol")));
    auto* display = varnel60::Ann3DDisplay::Cast(back->ResolveId(varnel_api::String("symbolDisplay")));
    ASSERT_TRUE(symbol && display);
    EXPECT_FALSE(symbol->HasLines() || symbol->HasArcs());
    ASSERT_EQ(display->NumberOfGeometries(), 2u);
    const varnel60::ConstructionGeometry* geometry = display->GetGeometry(0);
    ASSERT_EQ(geometry->NumberOfCurves(), expected.size() + 1);
    const auto* square = varnel60::PolyLine::Cast(geometry->GetCurve(expected.size() - 3));
    ASSERT_NE(square, nullptr);
    EXPECT_TRUE(square->GetClosed());
    const auto* arc = varnel60::Circle::Cast(geometry->GetCurve(expected.size()));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetId(), varnel_api::String("arc"));
    EXPECT_EQ(arc->GetRadius(), 1.0);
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
    RunTool("--line-weld-flip sideways text A", &status);
    EXPECT_EQ(status, 2);
    RunTool("--line-weld-version 4 text A", &status);
    EXPECT_EQ(status, 2);
}

} // namespace
