// Import of notes, balloons, markings, specifications, user-defined symbols, centrelines and circle
// centres through the command-line host, with and without the line-marker variable.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/HostTool.h"

using namespace host_tool;

namespace
{
// One model is imported twice by the command-line host, first with the line-marker variable
// removed and then with it set to 1, and the XML of each pass is searched for expected fragments.
// The model text becomes an input file through the fixture, the host writes the XML, and the ids
// are stripped so that the fragments can be fixed text. Only the text items of the two notes
// differ between the passes; the other expectations hold for both. Numbers in the model and in the
// fragments belong together, so a change to one needs a change to the other.
const char* const kModel = R"ryn(assembly "Top" id=1 units=2
  part "Plate" id=2 units=2 @plate
    pmi note name="N1" id=1 cad=112
    pmichild Text
      pmichild Item
        pmifield String "M6\u000ADEEP"
        pmifield Format 6
        pmifield TextColour "0x000000ff"
      pmiend
      pmichild Item
        pmifield Symbol 8
      pmiend
      pmifield TextHeight 3.5
      pmifield TextLineWidthPixels 2
    pmiend
    pmifield Standard 2
    pmi note name="N2" id=2 cad=112
    pmiattr "NumTexts" "1" 0
    pmiattr "Text_1_NumTextItems" "2" 0
    pmiattr "Text_1_Item_1_Symbol" "(phi)" 0
    pmiattr "Text_1_Item_2_Content" "10" 0
    pmiattr "NumHiddenText" "1" 0
    pmiattr "HiddenText0" "secret" 0
    pmiattr "NumURL" "1" 0
    pmiattr "URL0" "http://example.invalid/a" 0
    pmi balloon name="B1" id=3 cad=113
    pmifield BalloonId "4"
    pmifield Radius 2
    pmi emarking name="E1" id=4 cad=123
    pmifield Type 1
    pmi materialspec name="MS" id=5 cad=108
    pmifield Identifier "AL-6061"
    pmifield Revision "B"
    pmichild Nomenclature
      pmichild Item
        pmifield String "Alu"
      pmiend
      pmichild Item
        pmifield String "minium"
      pmiend
    pmiend
    pmichild OpenField
    pmiend
    pmi processspec name="PS" id=6 cad=109
    pmifield Identifier "ANODISE"
    pmichild OpenField
      pmichild Item
        pmifield String "class 2"
      pmiend
    pmiend
    pmi partspec name="PT" id=7 cad=110
    pmifield NameModifier ""
    pmifield DescriptiveModifier "left"
    pmifield ItemName "plate"
    pmi userdefinedsymbol name="U" id=8 cad=116 type=276 typename="User Defined Symbol"
    pmifield LineStyle 0
    pmifield Scale 2
    pmifield Filename "sym.dat"
    pmichild UserDefinedSymbolText
      pmifield Origin 100,0,0
      pmifield Direction 1,0,0
      pmichild Text
        pmichild Item
          pmifield String "U1"
        pmiend
      pmiend
    pmiend
    pmi centerline name="CL" id=9 cad=136
    pmifield Positions 100,0,0,200,0,0
    pmifield Overrun 3
    pmifield CenterlineType 7
    pmifield DisplayOption 2
    pmi circlecentre name="CC" id=10 cad=117
    pmifield Diameter 10
    pmifield Position 1,2,3
    pmifield DisplayType 5
    pmichild CoordinatedEntity
    pmiend
  instance of=@plate
)ryn";

} // namespace

TEST(PMITextsHost, NotesSpecificationsAndSymbolsReachTheDocumentWithAndWithoutLineMarkers)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    // Both passes read the same input file but write to different output names, so the second
    // can't pick up the result of the first.
    for (const bool lineMarkers : {false, true})
    {
        SCOPED_TRACE(lineMarkers ? "with the variable" : "without the variable");
        const std::string xml = fixture.dir + (lineMarkers ? "/markers.xml" : "/plain.xml");
        // The env -u form removes the variable even when the shell that runs the tests has it set,
        // so the plain pass doesn't depend on the caller's environment. The assignment in front of
        // the command sets it for that one command only.
        const Outcome outcome = Command(
            std::string(lineMarkers ? "HOVEN_RYN2HOV_IMPORT_PMI=1 " : "env -u HOVEN_RYN2HOV_IMPORT_PMI ") +
            "'" + VARNEL_HOST_PATH + "' --set adapters/RYN/general/PMIOption=PART_AND_ASM import '" +
            fixture.file + "' '" + xml + "'");
        // A failed import ends the whole test here, before the output file is read, and the second
        // pass is then not run.
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const std::string doc = WithoutIds(ReadFile(xml));
        // The search is for exact text, so attribute order, indentation and line breaks in a
        // fragment are part of what is checked.
        auto has = [&doc](const std::string& fragment) { return doc.find(fragment) != std::string::npos; };

        // A note with toolkit texts: items with their formats and symbols, the text's shared line width.
        EXPECT_TRUE(has("<Note name=\"N1\" standard=\"ISO\">\n    <Ann3DText textHeight=\"3.5\" "
                        "textLineWidthRef=\"#\" name=\"\">"))
            << doc;
        EXPECT_TRUE(
            has(lineMarkers
                    ? "<Ann3DTextItem textColour=\"1 0 0 1\" format=\"string\"/>\n"
                      "      <Ann3DTextItem>M6</Ann3DTextItem>\n      <Ann3DTextItem>/n</Ann3DTextItem>\n"
                      "      <Ann3DTextItem>DEEP</Ann3DTextItem>\n      <Ann3DTextItem>/n</Ann3DTextItem>\n"
                      "      <Ann3DTextItem symbol=\"phi\"/>"
                    : "<Ann3DTextItem textColour=\"1 0 0 1\" format=\"string\">M6\nDEEP</Ann3DTextItem>\n"
                      "      <Ann3DTextItem symbol=\"phi\"/>"));
        // The width of 2 pixels is stored in a list of its own and the text only refers to it.
        // That reference shows as a bare "#" above because its id was stripped.
        EXPECT_TRUE(has("<LineWidthList>\n    <LineWidth pixels=\"2\"/>\n  </LineWidthList>"));
        // A note whose texts come from attributes, with its hidden text and URL.
        EXPECT_TRUE(
            has("<Note name=\"N2\">\n    <Ann3DText ownerField=\"altText\">\n"
                "      <Ann3DTextItem format=\"string\">secret</Ann3DTextItem>\n"
                "      <Ann3DTextItem format=\"reference\">http://example.invalid/a</Ann3DTextItem>"));
        // The two items belong to one text, so the marker follows only the last of them. The
        // symbol given as "(phi)" in the attributes ends up the same as the numeric one in N1.
        EXPECT_TRUE(has(lineMarkers
                            ? "<Ann3DTextItem symbol=\"phi\"/>\n      <Ann3DTextItem>10</Ann3DTextItem>\n"
                              "      <Ann3DTextItem>/n</Ann3DTextItem>\n    </Ann3DText>"
                            : "<Ann3DTextItem symbol=\"phi\"/>\n      <Ann3DTextItem>10</Ann3DTextItem>\n    "
                              "</Ann3DText>"));
        // Displays carry their plane and placement first, then their kind's own values.
        const std::string placed = "textDirection=\"0 0 0\" textOrigin=\"0 0 0\" panZoom=\"false\" attachmentType=\"noLeader\"";
        // The id goes to the annotation and the radius to its display, which must follow directly.
        // The radius of 2 becomes 0.002, a factor of 0.001 from model units to metres.
        EXPECT_TRUE(has("<Balloon name=\"B1\" balloonId=\"4\"/>\n  <BalloonDisplay " + placed + " radius=\"0.002\">"));
        EXPECT_TRUE(has("<Ann3DeMarking name=\"E1\" type=\"productProprietaryInfo\"/>"));
        // Specifications: an empty open field adds no text; an empty name modifier is left out.
        EXPECT_TRUE(has(
            "<MaterialSpec name=\"MS\" identifier=\"AL-6061\" revision=\"B\">\n    <Ann3DText name=\"\">\n"
            "      <Ann3DTextItem>Alu</Ann3DTextItem>\n      <Ann3DTextItem>minium</Ann3DTextItem>\n"
            "    </Ann3DText>\n  </MaterialSpec>"));
        // Text from an open field is marked by its owner field, unlike the nomenclature text of
        // MS, which has none.
        EXPECT_TRUE(has("<ProcessSpec name=\"PS\" identifier=\"ANODISE\">\n    <Ann3DText "
                        "ownerField=\"openField\" name=\"\">"));
        // The tag closes right after the item name, so this also checks that no further attribute
        // or child is written.
        EXPECT_TRUE(has("<PartSpec name=\"PT\" descriptiveModifier=\"left\" itemName=\"plate\"/>"));
        // Lengths in metres where the kinds scale them; the centreline keeps its own.
        EXPECT_TRUE(has("<UserDefinedSymbol name=\"U\" scale=\"2\" filenameRef=\"sym.dat\">\n"
                        "    <Ann3DUserDefinedSymbolText direction=\"1 0 0\" origin=\"0.1 0 0\">"));
        // The six position numbers are split into two points of three. The tag ends after the
        // overrun, so centreline type 7 leaves no attribute on it.
        EXPECT_TRUE(has("<Centerline name=\"CL\" overrun=\"3\">\n    <VectorField>100 0 0</VectorField>\n"
                        "    <VectorField>200 0 0</VectorField>"));
        EXPECT_TRUE(has("<CenterlineDisplay " + placed + " displayOption=\"centerlineWithExtension\">"));
        // Diameter and position are both scaled, 10 to 0.01 and 1,2,3 to 0.001 0.002 0.003. The
        // empty coordinated entity adds no child, as the closed tag shows.
        EXPECT_TRUE(has("<CircleCentre name=\"CC\" diameter=\"0.01\" position=\"0.001 0.002 0.003\"/>\n"
                        "  <CircleCentreDisplay " + placed + " displayType=\"flatToScreen\">"));
    }
}
