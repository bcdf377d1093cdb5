// Surface finishes and welds of a millimetre part through `varnel-host import`, object by object.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/HostTool.h"

using namespace host_tool;

namespace
{
const char* const kModel = R"ryn(assembly "Top" id=1 units=2
  part "Plate" id=2 units=2 @plate
    pmi surfacefinish name="SF1" id=1 cad=102
    pmifield Standard 2
    pmifield Type 1
    pmifield Roughness "3.2"
    pmifield UpperDelta 0.5
    pmifield Lay 3
    pmi surfacefinish name="SF2" id=2 cad=102
    pmiattr "Standard" "DIN" 0
    pmiattr "Roughness" "1.600000" 0
    pmiattr "Lay" "radial" 0
    pmiattr "AllAround" "true" 0
    pmi lineweld name="LW1" id=3 cad=107
    pmifield Standard 1
    pmifield ArrowSideSymbol 12
    pmiattr "OtherSideSymbol" "bead" 0
    pmifield ArrowSideMainSize "a5"
    pmifield OtherSideMainSize "a4"
    pmifield ArrowSideLongitudinalSize "100"
    pmiattr "OtherSideLongitudinalSize" "80" 0
    pmifield ArrowSideCompoundWeld 1
    pmifield ArrowSideCompoundMainSize "z7"
    pmifield OtherSideCompoundWeld 1
    pmifield OtherSideCompoundMainSize "z6"
    pmifield ArrowSideCompoundLongitudinalSize "3x50"
    pmifield OtherSideCompoundStaggeredSize "(100)"
    pmiattr "OtherSideSupplementalSymbol" "BackingPermanent" 0
    pmifield FieldWeld 1
    pmiattr "AllAround" "1" 0
    pmifield Contour 2
    pmifield Precision 1
    pmifield FieldWeldDirection 1
    pmiattr "ProcessText_NumTextItems" "2" 0
    pmiattr "ProcessText_Item_1_Content" "GMAW" 0
    pmiattr "ProcessText_Item_2_Symbol" "(phi)" 0
    pmiattr "ArrowSideAngle" "60" 0
    pmichild SurfaceFinish name="SFW"
      pmifield Type 1
      pmifield Roughness "6.3"
    pmiend
    pmi spotweld name="SW1" id=4 cad=106
    pmifield Type 1
    pmifield Diameter 6
    pmifield Thickness 1.5
    pmifield Thicknesses 2
    pmifield JointId "J1"
    pmifield Position 10,20,30
    pmifield ApproachDirection 0,0,1
    pmiattr "GroupId" "G7" 0
    pmiattr "Delta" "true" 0
    pmiattr "PMI_PROP_NORMAL_DIR" "0 1 0" 0
    pmifield DisplayType 1
  instance of=@plate
)ryn";

// The value of an attribute in the first element that the text starts, or empty.
std::string AttributeOf(const std::string& element, const std::string& name)
{
    std::smatch m;
    const std::string tag = element.substr(0, element.find('>'));
    return std::regex_search(tag, m, std::regex(" " + name + "=\"([^\"]*)\"")) ? m[1].str() : std::string();
}

// The element with that id in the raw document, from its "<".
std::string ById(const std::string& raw, const std::string& reference)
{
    if (reference.size() < 2)
        return std::string();
    const std::size_t at = raw.find(" id=\"" + reference.substr(1) + "\"");
    return at == std::string::npos ? std::string() : raw.substr(raw.rfind('<', at));
}
} // namespace

TEST(WeldsAndFinishesHost, EveryKindReachesTheDocumentWithItsValues)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome outcome = Command(std::string("'") + VARNEL_HOST_PATH +
                                    "' --set adapters/RYN/general/PMIOption=PART_AND_ASM import '" + fixture.file +
                                    "' '" + xml + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("Unexpected object type"), std::string::npos) << outcome.output;
    const std::string raw = ReadFile(xml);
    const std::string doc = WithoutIds(raw);
    auto has = [&doc](const std::string& fragment) { return doc.find(fragment) != std::string::npos; };

    // Surface finishes: the toolkit's values (its delta in metres, its roughness text unchanged), and one
    // from attributes (a plain number text scaled to metres, its decimals as the precision).
    EXPECT_TRUE(has("<SurfaceFinish name=\"SF1\" standard=\"ISO\" type=\"MRR\" lay=\"circular\" "
                    "upperDelta=\"5e-04\" roughness=\"3.2\"/>"))
        << doc;
    EXPECT_TRUE(has("<SurfaceFinish name=\"SF2\" standard=\"DIN\" allAround=\"true\" lay=\"radial\" "
                    "roughness=\"0.001600\"/>\n  <SurfaceFinishDisplay "));
    EXPECT_EQ(AttributeOf(doc.substr(doc.find("<SurfaceFinishDisplay", doc.find("name=\"SF2\""))), "precision"),
              "6");

    // The line weld: both sides from the toolkit and the attributes (a symbol name beyond the usual ones,
    // the supplemental symbol's text as the schema spells it), compound sizes, its process text from
    // attributes and the map-only angle as user data.
    EXPECT_TRUE(has("<LineWeld name=\"LW1\" standard=\"ISO\" arrowSideSymbol=\"fillet\" otherSideSymbol=\"bead\" "
                    "arrowSideMainSize=\"a5\" otherSideMainSize=\"a4\" arrowSideLongitudinalSize=\"100\" "
                    "otherSideLongitudinalSize=\"80\" otherSideSupplementalSymbol=\"backingPermanent\" "
                    "arrowSideCompoundWeld=\"1\" otherSideCompoundWeld=\"1\" arrowSideCompoundMainSize=\"z7\" "
                    "otherSideCompoundMainSize=\"z6\" arrowSideCompoundLongitudinalSize=\"3x50\" "
                    "otherSideCompoundStaggeredSize=\"(100)\" allAround=\"true\" fieldWeld=\"true\" "
                    "contour=\"open\" surfaceFinishInstanceRef=\"#\">\n"
                    "    <Ann3DText>\n      <Ann3DTextItem>GMAW</Ann3DTextItem>\n"
                    "      <Ann3DTextItem symbol=\"phi\"/>\n    </Ann3DText>\n"
                    "    <UserData type=\"arrowSideAngle\">\n      <UserValue value=\"60\"/>\n    </UserData>\n"
                    "  </LineWeld>\n  <LineWeldDisplay "));
    const std::string weldDisplay = doc.substr(doc.find("<LineWeldDisplay "));
    EXPECT_EQ(AttributeOf(weldDisplay, "precision"), "1");
    EXPECT_EQ(AttributeOf(weldDisplay, "fieldWeldDirection"), "down");

    // The attached finish is an annotation of its own, reached from the weld only through a virtual instance.
    const std::string weld = raw.substr(raw.rfind('<', raw.find(" name=\"LW1\"")));
    const std::string instance = ById(raw, AttributeOf(weld, "surfaceFinishInstanceRef"));
    ASSERT_EQ(instance.rfind("<Ann3DVirtualInstance ", 0), 0u) << instance.substr(0, 80);
    const std::string attached = WithoutIds(ById(raw, AttributeOf(instance, "instancedRef")));
    EXPECT_EQ(attached.rfind("<SurfaceFinish name=\"SFW\" type=\"MRR\" roughness=\"6.3\"", 0), 0u)
        << attached.substr(0, 80);
    EXPECT_EQ(ById(raw, AttributeOf(instance, "displayRef")).rfind("<SurfaceFinishDisplay ", 0), 0u);
    EXPECT_EQ(doc.find("label=\"id=5\""), std::string::npos); // no Ann3DInstance of its own

    // The spot weld: lengths and the position in metres, directions as they are.
    EXPECT_TRUE(has("<SpotWeld name=\"SW1\" type=\"resistance\" diameter=\"0.006\" thickness=\"0.0015\" "
                    "thicknesses=\"2\" jointId=\"J1\" groupId=\"G7\" delta=\"true\" position=\"0.01 0.02 0.03\" "
                    "approachDirection=\"0 0 1\" normalDirection=\"0 1 0\"/>"));
    EXPECT_EQ(AttributeOf(doc.substr(doc.find("<SpotWeldDisplay ")), "displayType"), "flatToScreen");
}
