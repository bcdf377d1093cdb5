// Import of an annotation display through the command-line host: placement, unit, outline, the drawn
// polylines as leaders and curves in the display's frame, the toolkit leaders, a visual text drawn from a
// glyph set, and a table, in a millimetre part.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/HostTool.h"

using namespace host_tool;

namespace
{
const char* const kModel = R"ryn(glyphset -1 "Arrows"
glyph -1 65 triangles 0,0,1,0,0,1
assembly "Top" id=1 units=2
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
    pmifield VisualText "A"
    pmifield VisualTextBoxes 0,0,0,0,0,2
    pmifield VisualTextGlyphSet -1
    pmifield VisualTextScale 0
    pmifield VisualTextFlag 0
    pmifield VisualTextHasColour 0
    pmifield VisualTextColours 0,0,0,0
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
    pmi table name="T1" id=2 cad=241
    pmifield ColumnCount 2
    pmifield RowCount 1
    pmichild Column
      pmifield Number 0
      pmifield Width 20
      pmifield TextHeight 2.5
    pmiend
    pmichild Row
      pmifield Number 0
      pmifield Header 1
      pmifield Height 5
      pmichild Cell
        pmifield Number 0
        pmifield MergeAcross 2
        pmifield MergeDown 1
        pmichild CellValue
          pmifield Value "M6"
          pmifield Type 6
        pmiend
      pmiend
    pmiend
  instance of=@plate
)ryn";

} // namespace

TEST(AnnotationDisplayHost, ANoteDisplayReachesTheDocumentInMetresAndInItsFrame)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/display.xml";
    const Outcome outcome = Command("'" + std::string(VARNEL_HOST_PATH) +
                                    "' --set adapters/RYN/general/PMIOption=PART_AND_ASM "
                                    "--set adapters/RYN/import/PMI/IncludeTessellation=TRUE import '" + fixture.file +
                                    "' '" + xml + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const std::string doc = WithoutIds(ReadFile(xml));
    auto has = [&doc](const std::string& fragment) { return doc.find(fragment) != std::string::npos; };
    // Text height and origin scaled; the unit, the box outline from "TextBox", leaders make the attachment.
    // The display's first geometry (made for the visual text) holds the construction curve, in metres and
    // in the plane's frame (x along the model's y); then the glyph set's own geometry with the polygon glyph
    // of the visual text's "A": its cell two millimetres high at the text origin (0.006, -0.005) in the frame.
    EXPECT_TRUE(has("<NoteDisplay textHeight=\"0.0035\" underline=\"under\" textDirection=\"0 0 0\" "
                    "textOrigin=\"0.005 0.006 0.007\" unitRef=\"#\" outlineRef=\"#\" panZoom=\"false\" "
                    "attachmentType=\"leader\">\n"
                    "    <ConstructionGeometry>\n      <PolyLine points=\"0.008 -0.007"))
        << doc;
    EXPECT_TRUE(has("    </ConstructionGeometry>\n    <ConstructionGeometry font=\"Arrows\" purpose=\"text\">\n"
                    "      <GeometryComposition name=\"A\">\n"
                    "        <PolyTriangle dimension=\"2\" type=\"triangle\" "
                    "points=\"0.006 -0.005 0.008 -0.005 0.006 -0.003\"/>\n"
                    "      </GeometryComposition>\n    </ConstructionGeometry>\n"
                    "    <SurfacePosition origin=\"0 0 0\" xAxis=\"0 1 0\" zAxis=\"0 0 1\"/>"));
    EXPECT_TRUE(has("<Unit>\n    <Metre prefix=\"milli\"/>\n  </Unit>\n  <AnnotationOutline type=\"box\"/>"));
    // The leader run's polyline is the first leader's curve. Jogs stay unscaled.
    EXPECT_TRUE(has("<Ann3DLeader terminator=\"0.001 0.002 0.003\" arrowType=\"filled\" arrowLength=\"0.004\" "
                    "arrowPlacement=\"out\">\n"
                    "      <PolyLine points=\"0.002 -0.001 0.003 0.005 -0.004 0.006\" dimension=\"3\"/>\n"
                    "      <VectorField>1 2 3</VectorField>\n      <VectorField>4 5 6</VectorField>\n"
                    "    </Ann3DLeader>"));
    EXPECT_TRUE(has("<Ann3DLeader terminator=\"0.01 0.02 0.03\" arrowType=\"filledDot\" "
                    "arrowLineType=\"dotted\" arrowWidthRef=\"#\" lineTextGap=\"0.002\" extensionJogging=\"on\" "
                    "offsetCentre=\"true\" halfArrow=\"full\"/>"));
    EXPECT_TRUE(has("<LineWidth pixels=\"3\"/>"));
    // The table: counts, a column with its own display, a header row with a merged cell; lengths unscaled.
    EXPECT_TRUE(has("<Ann3DTable name=\"T1\" columnCount=\"2\" rowCount=\"1\">\n"
                    "    <Ann3DTableColumn index=\"0\" width=\"20\" displayRef=\"#\"/>\n"
                    "    <Ann3DTableRow index=\"0\" header=\"true\" height=\"5\">\n"
                    "      <Ann3DTableCell index=\"0\" mergeAcross=\"2\" mergeDown=\"1\">\n"
                    "        <UserValue value=\"M6\" type=\"string\"/>\n"
                    "      </Ann3DTableCell>\n    </Ann3DTableRow>\n  </Ann3DTable>"));
    EXPECT_TRUE(has("<Ann3DTableDisplay textHeight=\"2.5\"/>"));
}
