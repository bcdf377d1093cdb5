// Import of an annotation display through the command-line host: placement, unit, outline, the drawn
// polylines as leaders and curves in the display's frame, and the toolkit leaders, in a millimetre part.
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
    pmi note name="N1" id=1 cad=112
    pmiattr "TextBox" "TRUE" 0
    pmifield DisplayPlanePoints 0,0,0,0,1,0,0,0,1
    pmifield TextOrigin 5,6,7
    pmifield Units 1
    pmichild TextStyle
      pmifield TextHeight 3.5
      pmifield Underline 1
    pmiend
    pmifield VisualPolylineDimension 3
    pmifield VisualPolylineEnds 0,2,4
    pmifield VisualPolylineRuns 2,3,3,8
    pmifield VisualPolylinePoints 1,2,3,4,5,6,7,8,9,10,11,12
    pmichild Leader
      pmifield Terminator 1,2,3
      pmifield Jogs 1,2,3,4,5,6
      pmifield ArrowType 2
      pmifield ArrowPlacement 0
      pmifield ArrowLength 4
      pmifield Reference "face 7"
      pmifield TargetType 49
      pmifield TargetId 7
      pmifield TargetPath ""
    pmiend
    pmichild Leader
      pmifield Terminator 10,20,30
      pmifield ArrowType 7
      pmifield HalfArrow 2
      pmifield ExtensionJogging 0
      pmifield LineTextGap 2
      pmifield OffsetCentre 1
      pmichild ArrowLine
        pmifield Style 2
        pmifield WidthPixels 3
      pmiend
    pmiend
  instance of=@plate
)ryn";

std::string WithoutIds(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return std::regex_replace(std::regex_replace(text.str(), std::regex(" id=\"id[0-9]+\""), ""),
                              std::regex("#id[0-9]+"), "#");
}
} // namespace

TEST(AnnotationDisplayHost, ANoteDisplayReachesTheDocumentInMetresAndInItsFrame)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/display.xml";
    const Outcome outcome = Command("'" + std::string(VARNEL_HOST_PATH) +
                                    "' --set adapters/RYN/general/PMIOption=PART_AND_ASM import '" + fixture.file +
                                    "' '" + xml + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::string doc = WithoutIds(xml);
    auto has = [&doc](const std::string& fragment) { return doc.find(fragment) != std::string::npos; };
    // Text height and origin scaled; the unit, the box outline from "TextBox", leaders make the attachment.
    EXPECT_TRUE(has("<NoteDisplay textHeight=\"0.0035\" underline=\"under\" textDirection=\"0 0 0\" "
                    "textOrigin=\"0.005 0.006 0.007\" unitRef=\"#\" outlineRef=\"#\" panZoom=\"false\" "
                    "attachmentType=\"leader\">\n"
                    "    <SurfacePosition origin=\"0 0 0\" xAxis=\"0 1 0\" zAxis=\"0 0 1\"/>"))
        << doc;
    EXPECT_TRUE(has("<Unit>\n    <Metre prefix=\"milli\"/>\n  </Unit>\n  <AnnotationOutline type=\"box\"/>"));
    // The leader run's polyline is the first leader's curve, the next one a construction curve; both in
    // metres and in the plane's frame (x along the model's y). Jogs stay unscaled.
    EXPECT_TRUE(has("<Ann3DLeader terminator=\"0.001 0.002 0.003\" arrowType=\"filled\" arrowLength=\"0.004\" "
                    "arrowPlacement=\"out\">\n"
                    "      <PolyLine points=\"0.002 -0.001 0.003 0.005 -0.004 0.006\" dimension=\"3\"/>\n"
                    "      <VectorField>1 2 3</VectorField>\n      <VectorField>4 5 6</VectorField>\n"
                    "    </Ann3DLeader>\n    <ConstructionGeometry>\n      <PolyLine points=\"0.008 -0.007"));
    EXPECT_TRUE(has("<Ann3DLeader terminator=\"0.01 0.02 0.03\" arrowType=\"filledDot\" "
                    "arrowLineType=\"dotted\" arrowWidthRef=\"#\" lineTextGap=\"0.002\" extensionJogging=\"on\" "
                    "offsetCentre=\"true\" halfArrow=\"full\"/>"));
    EXPECT_TRUE(has("<LineWidth pixels=\"3\"/>"));
}
