// The example of annotation displays exported and imported again from the command line: what comes back
// of each display, text format, leader and polyline, and what the file keeps of the glyph texts, the
// leader's reference and the polygon data the import does not read yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/RoundTrip.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using varnel_api::Object;
using varnel_api::String;

namespace
{
// Splits the text at white space and turns each word into a number. A word that is not wholly a
// number still adds what strtod made of it, so "3 x" gives 3 and 0 with all set to false. Empty
// text gives an empty list with all left true, which is why Same also tests for emptiness.
std::vector<double> Numbers(const std::string& text, bool& all)
{
    std::vector<double> out;
    std::istringstream in(text);
    std::string word;
    all = true;
    while (in >> word)
    {
        char* end = nullptr;
        out.push_back(std::strtod(word.c_str(), &end));
        // strtod leaves end at the first character it could not use; only a word used up to its
        // terminating zero counts as a number.
        all = all && end && *end == '\0';
    }
    return out;
}

// Numbers within a tolerance, everything else as written.
bool Same(const std::string& a, const std::string& b)
{
    bool numbersA = false, numbersB = false;
    const std::vector<double> x = Numbers(a, numbersA), y = Numbers(b, numbersB);
    // Text that is not purely numeric, such as "true" or a font name, must match exactly, and so
    // must lists of different length. Two empty texts also end here and compare equal.
    if (!numbersA || !numbersB || x.empty() || x.size() != y.size())
        return a == b;
    // The tolerance is absolute and applies number by number, so "1 0 0" equals "1.0 0 0" but not
    // "1 0 0.001".
    for (std::size_t k = 0; k < x.size(); ++k)
        if (std::fabs(x[k] - y[k]) > 1e-9)
            return false;
    return true;
}

// Both sides must have the attribute: a name missing from the original fails too, so a listed name
// can't pass by being absent twice. The checks are EXPECTs, so one run reports all the attributes
// that differ.
void ExpectSameAttributes(Object* original, Object* back, const std::vector<const char*>& names)
{
    for (const char* name : names)
    {
        String a, b;
        const bool hasA = original->GetAttributeValue(String(name), a), hasB = back->GetAttributeValue(String(name), b);
        EXPECT_TRUE(hasA) << name;
        EXPECT_TRUE(hasB) << name;
        EXPECT_TRUE(Same(a.ToUTF8(), b.ToUTF8())) << name << ": " << a.ToUTF8() << " came back as " << b.ToUTF8();
    }
}

// Gives the first object in the order GetElementsByClass lists them, or null when the document has
// none; the tests assert on the cast result before they use it.
Object* First(Object* root, const char* className)
{
    const auto all = root->GetElementsByClass(String(className));
    return all.Count() ? all[0] : nullptr;
}

// Returns -1 for a missing reference or an object that is not a line width, so a comparison with 3
// or 5 fails with a readable value instead of following a null pointer.
double Pixels(Object* width)
{
    return width && width->Is(varnelClassLineWidth) ? LineWidth::Cast(width)->GetPixels() : -1;
}

// Compares flat coordinate lists, three numbers to a point. The ASSERTs here end this helper but
// not the calling test, so a caller that goes on to use the same line must assert on it itself.
void ExpectPoints(const PolyLine* line, std::vector<double> expected, const char* what)
{
    ASSERT_TRUE(line) << what;
    const varnel_api::Array<double> points = line->GetPoints();
    // The counts must agree before the loop, which indexes points by the length of expected.
    ASSERT_EQ(points.Count(), expected.size()) << what;
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(points[k], expected[k], 1e-9) << what << " " << k;
}

const std::string kDisplays = round_trip::Example("displays.xml");
} // namespace

TEST(DisplayRoundTrip, AttributesTextFormatsAndLeadersComeBack)
{
    round_trip::RoundTrip t(kDisplays);
    ASSERT_TRUE(t.Run());
    auto* before = NoteDisplay::Cast(First(t.original.get(), "NoteDisplay"));
    auto* after = NoteDisplay::Cast(First(t.returned.get(), "NoteDisplay"));
    ASSERT_TRUE(before && after);
    ExpectSameAttributes(before, after,
                         {"font", "textHeight", "textAspect", "textColour", "bold", "italic", "italicAngle",
                          "spaceFactor", "lineFactor", "justification", "textThickness", "flag", "originAnchor",
                          "textOrigin", "textDirection", "textRotationPoint", "symbolColour", "layer",
                          "parallelToScreen", "commaAsDecimal", "prime", "attachmentType"});
    ExpectSameAttributes(before->GetDisplayPlane(), after->GetDisplayPlane(), {"origin", "xAxis", "zAxis"});
    // The unit is checked by its structure, a single metre entry with the prefix milli, and not by
    // the text of its reference.
    Object* unit = after->ResolveUnitURI();
    ASSERT_TRUE(unit && unit->Is(varnelClassUnit) && Unit::Cast(unit)->NumberOfMetres() == 1);
    EXPECT_EQ(Unit::Cast(unit)->GetMetre(0)->GetPrefix(), eUnitPrefixTypeMilli);
    ExpectSameAttributes(before->ResolveOutlineURI(), after->ResolveOutlineURI(), {"type", "colour", "style", "thickness"});
    // The width is an object of its own behind a reference, so its pixel count is compared and not
    // the reference.
    EXPECT_EQ(Pixels(after->ResolveTextLineWidthURI()), 3);

    // The default text format with its symbol.
    ASSERT_EQ(after->NumberOfTextFormats(), 1u);
    Ann3DTextFormat* format = after->GetTextFormat(0);
    ExpectSameAttributes(before->GetTextFormat(0), format, {"font", "textHeight", "underline"});
    // The order of the items matters: the symbol comes first, then the bold text "12". The count
    // is asserted first because both are fetched by index.
    ASSERT_EQ(format->NumberOfItems(), 2u);
    EXPECT_EQ(format->GetItem(0)->GetSymbol().ToUTF8(), "phi");
    EXPECT_EQ(format->GetItem(1)->GetContentText().ToUTF8(), "12");
    EXPECT_TRUE(format->GetItem(1)->GetBold());

    // Leaders: every setting of the first; the second's attachment Middle, half arrow Full and default
    // all-around size are the toolkit's defaults and are not written.
    ASSERT_EQ(after->NumberOfLeaders(), 2u);
    Ann3DLeader* leader = after->GetLeader(0);
    ExpectSameAttributes(
        before->GetLeader(0), leader,
        {"terminator", "tParm", "uvParms", "stubDirection", "stubLength", "colour", "lineType", "thickness",
         "arrowType", "arrowColour", "arrowLineType", "arrowThickness", "arrowAngle", "arrowLength", "dotDiameter",
         "arrowPlacement", "arrowOutsideLength", "lineTextGap", "extensionLineGap", "extensionColour",
         "extensionLineType", "extensionThickness", "extensionLineExtension", "radiusToCentre", "suppressed",
         "perpendicularToStub", "perpendicularToTerminator", "leaderAttachment", "extensionJogging",
         "extensionJogDefinition", "extensionJogOut", "extensionJogStart", "extensionJogEnd", "extensionJogAngle",
         "offsetCentre", "allAroundSymbolSize", "halfArrow", "direction", "textOverStubFactor",
         "textOverLeaderFactor", "stubAttachment"});
    EXPECT_EQ(Pixels(leader->ResolveWidthURI()), 3);
    EXPECT_EQ(Pixels(leader->ResolveArrowWidthURI()), 5);
    EXPECT_EQ(Pixels(leader->ResolveExtensionWidthURI()), 5);
    ASSERT_EQ(leader->NumberOfJogs(), 1u);
    // A jog is kept as text, so it goes through Same, which accepts another way of writing the
    // same three numbers.
    EXPECT_TRUE(Same(leader->GetJog(0)->GetContentText().ToUTF8(), "0.005 0.006 0"));
    Ann3DLeader* second = after->GetLeader(1);
    // The arrow type shows that the second leader's own settings did come back. The Has calls
    // below tell an attribute that is not set from one set to its default value, which a
    // comparison of values could not.
    EXPECT_EQ(second->GetArrowType(), eAnn3DArrowOpen);
    EXPECT_FALSE(second->HasLeaderAttachment());
    EXPECT_FALSE(second->HasHalfArrow());
    EXPECT_FALSE(second->HasAllAroundSymbolSize());
}

TEST(DisplayRoundTrip, CurvesComeBackAsPolylinesOfTheirSampledPoints)
{
    round_trip::RoundTrip t(kDisplays);
    ASSERT_TRUE(t.Run());
    auto* before = NoteDisplay::Cast(First(t.original.get(), "NoteDisplay"));
    auto* after = NoteDisplay::Cast(First(t.returned.get(), "NoteDisplay"));
    ASSERT_TRUE(before && after);
    for (std::size_t i = 0; i < 2; ++i)
    {
        // The expected points are taken from the original curve itself, so this holds whatever
        // kind of curve the leader had, as long as the import returns its sampled points.
        const varnel_api::Array<double> points = before->GetLeader(i)->GetCurve()->GetPoints();
        ExpectPoints(after->GetLeader(i)->GetCurve(), std::vector<double>(points.begin(), points.end()), "leader");
    }

    // The note's own curves, in their order: line, closed polyline, circle, ellipse, then the B-spline.
    ASSERT_EQ(after->NumberOfGeometries(), 1u);
    const ConstructionGeometry* drawing = after->GetGeometry(0);
    ASSERT_EQ(drawing->NumberOfCurves(), 5u);
    // Gives null for a missing curve or one that is not a polyline, so that ExpectPoints or the
    // assertion below reports it before any point is read.
    const auto line = [&](std::size_t i) {
        const Curve* curve = drawing->GetCurve(i);
        return curve && curve->Is(varnelClassPolyLine) ? PolyLine::Cast(curve) : nullptr;
    };
    ExpectPoints(line(0), {0, 0, 0, 0.01, 0, 0}, "line");
    // Twelve numbers are four points: the three corners and the first one again, which closes the
    // line.
    ExpectPoints(line(1), {0, 0.001, 0, 0.004, 0.001, 0, 0.004, 0.003, 0, 0, 0.001, 0}, "closed polyline");
    ASSERT_TRUE(line(2) && line(3) && line(4));
    // 63 numbers are 21 sampled points. Index 1 below is the y of the first of them.
    EXPECT_EQ(line(2)->GetPoints().Count(), 63u);
    EXPECT_NEAR(line(2)->GetPoints()[1], 0.007, 1e-9) << "the circle starts at +y";
    EXPECT_EQ(line(3)->GetPoints().Count(), 63u);
    const varnel_api::Array<double> spline = line(4)->GetPoints();
    // Six numbers are two points, the least a line can have; the check also keeps the index
    // Count() - 3, the x of the last point, from running below zero.
    ASSERT_GE(spline.Count(), 6u);
    EXPECT_NEAR(spline[spline.Count() - 3], 0.01, 1e-9) << "the B-spline ends at its last vertex";
    // Colours: own, the text colour, own, text, text; styles dashed and phantom; the line's width.
    const std::vector<std::string> colours = {"1 0 0 1", "0 0 1 1", "0 1 1 1", "0 0 1 1", "0 0 1 1"};
    for (std::size_t i = 0; i < colours.size(); ++i)
    {
        String colour;
        EXPECT_TRUE(line(i)->GetAttributeValue(String("colour"), colour));
        EXPECT_TRUE(Same(colour.ToUTF8(), colours[i])) << i << ": " << colour.ToUTF8();
    }
    // Looks at the first property of the group only. The tests run from left to right, so property
    // 0 is fetched only when the group exists and is not empty; anything other than a line display
    // gives null.
    const auto style = [&](std::size_t i) {
        const PropertyGroup* group = line(i)->GetPropertyGroup();
        return group && group->NumberOfProperties() && group->GetProperty(0)->Is(varnelClassLineDisplay)
                   ? LineDisplay::Cast(group->GetProperty(0))
                   : nullptr;
    };
    ASSERT_TRUE(style(0) && style(3));
    EXPECT_EQ(style(0)->GetStyle(), eLineStyleEnumDashed);
    EXPECT_EQ(Pixels(style(0)->ResolveWidthURI()), 5);
    EXPECT_EQ(style(3)->GetStyle(), eLineStyleEnumPhantom);

    // A display whose text is a flat triangle surface puts all its polylines with the leaders; the point
    // comes back as its five-point marker.
    auto* dimension = DimensionDisplay::Cast(First(t.returned.get(), "DimensionDisplay"));
    ASSERT_TRUE(dimension);
    // No geometry may remain beside the leaders, otherwise the polylines would have been split
    // between the two places.
    EXPECT_EQ(dimension->NumberOfGeometries(), 0u);
    ASSERT_EQ(dimension->NumberOfLeaders(), 3u);
    ExpectPoints(dimension->GetLeader(1)->GetCurve(), {0, 0.005, 0, 0.02, 0.005, 0}, "line");
    // The marker stands around the point 0.002, 0.002 and reaches 0.0005 to each side: a diagonal,
    // the lower edge, the other diagonal and the upper edge back to the first corner.
    ExpectPoints(dimension->GetLeader(2)->GetCurve(),
                 {0.0015, 0.0025, 0, 0.0025, 0.0015, 0, 0.0015, 0.0015, 0, 0.0025, 0.0025, 0, 0.0015, 0.0025, 0},
                 "marker");
}

TEST(DisplayRoundTrip, TheFileKeepsGlyphTextsTheLeaderReferenceAndTheTrianglePolygons)
{
    // This test stops after the export and reads the file through the dump tool, so it sees fields
    // that a plain import would not show.
    round_trip::RoundTrip t(kDisplays);
    ASSERT_TRUE(t.Export());
    const host_tool::Outcome dump = host_tool::Command(std::string("'") + RYNTK_DUMP_PATH + "' '" + t.ryn + "'");
    ASSERT_EQ(dump.status, 0) << dump.output;
    // Each line is looked for anywhere in the dump, so the order of the fields does not matter.
    // The polygon vertices are the triangle that the last test gets back: 2,0 here is 0.002, 0
    // there, and the third coordinate 10 becomes 0 in the display plane.
    for (const char* line :
         {"pmifield VisualText \"A\"", "pmifield VisualText \"B\"", "pmifield VisualTextBoxes 0,3,0,0,0,5,2,2,0,0,0,3",
          "pmifield VisualTextHasColour 1", "pmifield VisualTextColours 1,0,0,1,0,0,0,0", "pmifield TargetType 49",
          "pmifield TargetId 3", "pmifield PolygonRuns 1,0", "pmifield PolygonVertices 0,0,10,2,0,10,1,2,10",
          "pmifield ShowFlatToScreenOnly 1"})
        EXPECT_NE(dump.output.find(line), std::string::npos) << line;
    // One glyph text with set 0 anywhere in the dump is enough to fail.
    EXPECT_EQ(dump.output.find("pmifield VisualTextGlyphSet 0"), std::string::npos) << "every glyph text has a set";
}

TEST(DisplayRoundTrip, PolygonGlyphTextsAndFlatTrianglesComeBackWithTheTessellation)
{
    round_trip::RoundTrip t(kDisplays);
    ASSERT_TRUE(t.Export());
    // Export and import are called apart so that the setting is given to the import alone.
    ASSERT_TRUE(t.Import("--set adapters/RYN/import/PMI/IncludeTessellation=TRUE"));
    // The polygon "B" in its place; the outline "A" the import does not draw again.
    const PolyTriangle* glyph = nullptr;
    // Goes through all the compositions of the document: none may be named "A", and "B" counts
    // only with a single surface. If no such "B" turns up, glyph stays null and the assertion
    // after the loop reports it.
    for (Object* object : t.returned->GetElementsByClass(String("GeometryComposition")))
    {
        auto* composition = GeometryComposition::Cast(object);
        EXPECT_NE(composition->GetName().ToUTF8(), "A");
        if (composition->GetName().ToUTF8() == "B" && composition->NumberOfSurfaces() == 1)
            glyph = PolyTriangle::Cast(composition->GetSurface(0));
    }
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->GetType(), ePolyTriangleEnumFan);
    bool numbers = false;
    // With dimension 2 the points are pairs, so the six expected numbers are three corners: 0.003,
    // 0 then 0.004, 0 then 0.004, 0.001.
    EXPECT_EQ(glyph->GetDimension(), 2);
    const std::vector<double> expected = Numbers("0.003 0 0.004 0 0.004 0.001", numbers);
    const varnel_api::Array<double> points = glyph->GetPoints();
    ASSERT_EQ(points.Count(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(points[k], expected[k], 1e-9) << k;

    // The dimension's triangle surface, from the polygon data, in its display plane.
    auto* dimension = DimensionDisplay::Cast(First(t.returned.get(), "DimensionDisplay"));
    ASSERT_TRUE(dimension);
    const PolyTriangle* triangle = nullptr;
    // Compositions with no surface or with several are passed over, which also makes fetching
    // surface 0 valid.
    for (std::size_t g = 0; g < dimension->NumberOfGeometries(); ++g)
        for (const GeometryComposition* composition : dimension->GetGeometry(g)->GetGeometryCompositions())
            if (composition->NumberOfSurfaces() == 1)
                triangle = PolyTriangle::Cast(composition->GetSurface(0));
    ASSERT_TRUE(triangle);
    // Unlike the glyph's pairs, these corners have three coordinates each.
    const std::vector<double> corners = {0, 0, 0, 0.002, 0, 0, 0.001, 0.002, 0};
    const varnel_api::Array<double> got = triangle->GetPoints();
    ASSERT_EQ(got.Count(), corners.size());
    for (std::size_t k = 0; k < corners.size(); ++k)
        EXPECT_NEAR(got[k], corners[k], 1e-9) << k;
}
