// Import of a node's PMI through the command-line host: annotations and displays by kind, their
// instances, common attributes, reference sets, symbol polylines as construction geometry in metres.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/HostTool.h"

using namespace host_tool;

namespace
{
// VisualPolylineEnds holds running point counts: segment i goes from entry i up to, but not
// including, entry i + 1. The ends of "Bad" step backwards, below zero and past its two points on
// purpose, with one usable pair, 0 to 2, in between.
const char* const kModel = R"(assembly "Top" id=1 units=2
  part "Bracket" id=2 units=2 @bracket
    property "PMI_ASSOCIATIVE_UPDATE_TYPES" string "ReferenceAxis:1,Note:2:all,Dimension:3:some"
    pmiassoc code=100 first=99,7 second=49,12 path="Bracket.part;0;2:"
    pmi note name="N1" id=1 cad=112
    pmiattr "RYNTK MULTICAD REFSET" "SetA,SetB" 0
    pmifield Valid 0
    pmifield Keyword "k1"
    pmifield Keyword ""
    pmifield Keyword "k2"
    pmifield Description "a note"
    pmifield VisualText "Hello"
    pmifield VisualTextPositions 1,2,3
    pmi calloutdimension name="C1" id=2 cad=141
    pmi userdefinedsymbol name="Sym" id=7 cad=99 type=264 typename="Polyline"
    pmifield VisualPolylineDimension 3
    pmifield VisualPolylineEnds 0,1,3,6
    pmifield VisualPolylinePoints 0,0,0,1,0,0,2,0,0,3,0,0,4,0,0,5,0,0
    pmi userdefinedsymbol name="Bad" id=8 cad=99 type=264 typename="Polyline"
    pmifield VisualPolylineDimension 3
    pmifield VisualPolylineEnds 0,-1,1,0,2,99
    pmifield VisualPolylinePoints 0,0,0,1,0,0
    pmi userdefinedsymbol name="CP1" id=9 cad=99 type=264 typename="Center Point"
    pmifield VisualPolylineDimension 3
    pmifield VisualPolylineEnds 0,1
    pmifield VisualPolylinePoints 0,0,0
    pmi userdefinedsymbol name="F" id=10 cad=116 type=276 typename="Fastener"
    pmi generic name="G" id=11 cad=5
  instance of=@bracket
)";

// A file that cannot be opened gives an empty text, so the checks that look for content then fail.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts plain text, not parsed elements. The searches for elements mostly end in a space, so that
// "<Note " does not also count "<NoteDisplay ".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(NodePMIHost, AnnotationsInstancesAttributesAndSymbolGeometryReachTheDocument)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome outcome =
        Host("--set adapters/RYN/general/PMIOption=PART_AND_ASM import '" + fixture.file + "' '" + xml + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::string doc = ReadAll(xml);

    // One group per node, an instance per annotation; the callout dimension gets its own instance class.
    EXPECT_EQ(Count(doc, "<Ann3DInstanceGroup "), 1);
    // N1 and the fastener F make the two; C1 is counted under its own class on the next line. The
    // symbols Sym, Bad and CP1 add no instance, nor does the generic G.
    EXPECT_EQ(Count(doc, "<Ann3DInstance "), 2) << doc;
    EXPECT_EQ(Count(doc, "<CalloutDimensionInstance "), 1);
    EXPECT_EQ(Count(doc, "<Note "), 1);
    EXPECT_EQ(Count(doc, "<NoteDisplay "), 1);
    EXPECT_EQ(Count(doc, "<CalloutDimensionDisplay "), 1);
    EXPECT_EQ(Count(doc, "<Fastener "), 1);
    EXPECT_EQ(Count(doc, "<FastenerDisplay "), 1);
    EXPECT_NE(doc.find("name=\"N1\""), std::string::npos);
    EXPECT_NE(doc.find("description=\"a note\""), std::string::npos);
    // The model's Valid 0 is expected as true, so zero does not stand for false in this field.
    EXPECT_NE(doc.find("valid=\"true\""), std::string::npos);
    EXPECT_EQ(Count(doc, "<StringField"), 2) << "empty keywords are left out";
    EXPECT_NE(doc.find(">Hello<"), std::string::npos);
    // One attribute with the value "SetA,SetB" is split at the comma into two sets.
    EXPECT_EQ(Count(doc, "<GeometrySet "), 2);
    // The update types come from one property: "ReferenceAxis:1" appears under the title Line,
    // "Note:2:all" is kept, and "Dimension:3:some" is dropped, so no value 3 may occur.
    EXPECT_NE(doc.find("title=\"Line\" value=\"1\""), std::string::npos);
    EXPECT_NE(doc.find("title=\"Note\" value=\"2\""), std::string::npos);
    EXPECT_EQ(doc.find("value=\"3\""), std::string::npos);

    // Symbol polylines {0, 1, 3, 6}: a point, a line and a polyline of three points, in metres; the
    // "CP" centre point is skipped, and so are the bad segments of "Bad" (with a warning each).
    EXPECT_EQ(Count(doc, "<GeometryComposition "), 2);
    EXPECT_NE(doc.find("<RefPoint id=\"") , std::string::npos);
    // The line covers points 1 and 2, at x = 1 and x = 2. The direction is the difference of the
    // two, not the end point, and both are divided by 1000.
    EXPECT_NE(doc.find("origin=\"0.001 0 0\" direction=\"0.001 0 0\""), std::string::npos);
    EXPECT_NE(doc.find("points=\"0.003 0 0 0.004 0 0 0.005 0 0\" dimension=\"3\""), std::string::npos);
    // The association runs from 99,7, the symbol Sym, to 49,12, and the reference names face 12 of
    // Bracket.
    EXPECT_NE(doc.find("entityRefs=\"#VARNEL(RYN-doc/part[@name='Bracket']/face[@ID='12'])\""), std::string::npos);
    // With the ends 0, -1, 1, 0, 2, 99 the segments are 0 to -1, -1 to 1, 1 to 0, 0 to 2 and 2 to
    // 99. Only segment 3 is in order and within the two points, so it must not be reported.
    for (const char* skipped : {"segment 0 of PMI symbol 8", "segment 1 of PMI symbol 8", "segment 2 of PMI symbol 8",
                                "segment 4 of PMI symbol 8"})
        EXPECT_NE(outcome.output.find(skipped), std::string::npos) << skipped;
    EXPECT_EQ(outcome.output.find("segment 3 of PMI symbol 8"), std::string::npos);
    // An annotation of unknown type is reported with its id, but the import still ends with status
    // 0.
    EXPECT_NE(outcome.output.find("unknown type 93 (id 11)"), std::string::npos) << outcome.output;
}

// Texts XML cannot hold (a lone surrogate, control characters) reach the document in a form it can
// hold, and the document reads back.
TEST(NodePMIHost, TextsWithLoneSurrogatesAndControlCharactersReadBack)
{
    Fixture fixture(R"(assembly "Top" id=1 units=2
  part "P" id=2 units=2 @p
    pmi note name="A\uD800B\u0001" id=1 cad=112
    pmifield Keyword "\uDC00k\u001F"
    pmifield Description "x\u0008y"
    pmifield VisualText "\uD83D\uDE00 \uDFFF"
    pmifield VisualTextPositions 0,0,0
  instance of=@p
)");
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome imported =
        Host("--set adapters/RYN/general/PMIOption=PART_AND_ASM import '" + fixture.file + "' '" + xml + "'");
    ASSERT_EQ(imported.status, 0) << imported.output;
    const std::string doc = ReadAll(xml);
    // EF BF BD is U+FFFD in UTF-8; the lone surrogate and the control character become one each.
    // The literal is split before "B" because a hex escape would take that letter as a further
    // digit.
    EXPECT_NE(doc.find("name=\"A\xEF\xBF\xBD" "B\xEF\xBF\xBD\""), std::string::npos) << doc;
    // D83D and DE00 together are U+1F600, four bytes in UTF-8, while the single DFFF after the
    // space is replaced.
    EXPECT_NE(doc.find("\xF0\x9F\x98\x80 \xEF\xBF\xBD"), std::string::npos) << "a whole pair stays";
    // The export has to parse the XML first, so a character that XML forbids would make this step
    // fail.
    const Outcome back = Host("export '" + xml + "' '" + fixture.dir + "/back.ryn'");
    EXPECT_EQ(back.status, 0) << back.output;
}
