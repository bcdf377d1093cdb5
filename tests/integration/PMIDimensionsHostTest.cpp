// Import of dimensions, callouts, chamfers, fit designations and measurement points with their validation
// data through the command-line host.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/HostTool.h"

using namespace host_tool;

namespace
{
// A millimetre part whose entities get their values by different ways: D1 mainly by fields, D2
// mainly by attributes, and the callout CO with two member parameter dimensions P1 and P2. The
// lines before D1 give the part's own validation: vcount 13 2 becomes the dimension count 2,
// vcount 22 0 the model view count 0, and the two properties are a chamfer count as int and a note
// count as string.
const char* const kModel = R"ryn(assembly "Top" id=1 units=2
  part "Plate" id=2 units=2 @plate
    fidelity 3
    vcount 13 2
    vcount 22 0
    property "CAD_PMI_COUNT_CHAMFER" int 1
    property "CAD_PMI_COUNT_NOTE" string "7"
    pmi dimension name="D1" id=1 cad=100
    pmifield Type 1
    pmifield Value 25
    pmifield UpperDelta 0.1
    pmifield DualUnits "inches"
    pmifield ValidationString "D1 25"
    pmichild DimensionText
      pmifield Position 1
      pmichild Text
        pmichild Item
          pmifield String "A"
        pmiend
      pmiend
    pmiend
    pmifield Projected 1
    pmifield DualPlacement 3
    pmifield Fraction 1
    pmifield ValueDenominator 8
    pmifield FoldLocation 1,2,3
    pmichild GeneralToleranceISO
      pmifield ToleranceClass 1
    pmiend
    pmiattr "CAD_PMI_POLYLINE_LENGTH" "12.5 millimeters" 0
    pmiattr "CAD_PMI_CENTROID" "1 2 3" 0
    pmiattr "CAD_PMI_ATTACHED_GEOM_AREA" "3 mm" 0
    vlength 2 4 2
    pmi dimension name="D2" id=2 cad=100
    pmifield Type 2
    pmifield Value 30
    pmifield DualUnits "inches"
    pmiattr "NumTexts" "1" 0
    pmiattr "Text_1_Position" "after" 0
    pmiattr "Text_1_NumTextItems" "2" 0
    pmiattr "Text_1_Item_2_Content" "deg" 0
    pmiattr "CAD_PMI_STRING" "D2 30" 0
    pmi chamfer name="C1" id=3 cad=143
    pmifield Value 2
    pmifield ChamferDisplayType 0
    pmiattr "Value" "99" 0
    pmi fitdesignation name="F1" id=4 cad=137
    pmifield Value 10
    pmifield HoleDeviation "H"
    pmifield TextLeaderPosition 3
    pmifield HoleUpperDelta 0.025
    pmifield HorizontalLine 0
    pmichild FitDesignationText
      pmifield Position 2
    pmiend
    pmi measurementpoint name="M1" id=5 cad=114
    pmifield Position 1,2,3
    pmiattr "PMI_PROP_NORMAL_DIR" "0 0 1" 0
    pmiattr "Level" "L1" 0
    pmi calloutdimension name="CO" id=6 cad=141
    pmifield Value 6
    pmifield ParameterSpaceFactor 1.5
    pmimember parameterdimension name="P1" id=7 cad=142
    pmifield Parameter 0
    pmifield Value 6
    pmimember parameterdimension name="P2" id=8 cad=142
    pmifield Parameter 1
    pmifield Value 10
    pmiattr "CAD_PMI_STRING" "P2 10" 0
  instance of=@plate
)ryn";

} // namespace

// Compares pieces of the written XML as text, so the order of attributes, the indentation and the
// line breaks are part of what is checked. A change in how the document is written can break these
// strings without a value being wrong. The callout at the end is checked by following ids instead.
TEST(PMIDimensionsHost, DimensionsAndTheirValidationReachTheDocument)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/out.xml";
    // Validation is switched on with a setting of its own, next to PMIOption, as the test looks
    // for validation data in the output.
    const Outcome outcome = Command(std::string("'") + VARNEL_HOST_PATH +
                                    "' --set adapters/RYN/general/PMIOption=PART_AND_ASM"
                                    " --set adapters/RYN/import/PMI/Validation=TRUE import '" +
                                    fixture.file + "' '" + xml + "'");
    // Asserted before the file is read, since the text checks would only add noise after a failed
    // run.
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // Both forms are needed: the one without ids lets references be written as "#" in the expected
    // text whatever ids a run gives, the raw one keeps the ids for following the callout's links
    // below.
    const std::string raw = ReadFile(xml);
    const std::string doc = WithoutIds(raw);
    // Captures the document by reference, so it can be called only while doc is in scope.
    auto has = [&doc](const std::string& fragment) { return doc.find(fragment) != std::string::npos; };
    // One group for the part's fidelity version: its counts (the text count property gives none), then
    // the first dimension's values owned by its instance; lengths and areas keep their units, the
    // centroid is in metres.
    EXPECT_TRUE(has("<ValidationPropertyGroup version=\"3\">\n"
                    "    <ValidationCount ownerRef=\"#\" count=\"chamfer\" value=\"1\"/>\n"
                    "    <ValidationCount ownerRef=\"#\" count=\"dimension\" value=\"2\"/>\n"
                    "    <ValidationCount ownerRef=\"#\" count=\"modelView\" value=\"0\"/>\n"
                    "    <ValidationLength ownerRef=\"#\" validation=\"associated\">\n"
                    "      <ValueWithUnit value=\"4\" unitRef=\"#\"/>\n    </ValidationLength>\n"
                    "    <ValidationSurfaceArea ownerRef=\"#\" validation=\"attached\">\n"
                    "      <ValueWithUnit value=\"3\" unitRef=\"#\"/>\n    </ValidationSurfaceArea>\n"
                    "    <ValidationCentroid ownerRef=\"#\" value=\"0.001 0.002 0.003\" validation=\"polyline\"/>\n"
                    "    <ValidationLength ownerRef=\"#\" validation=\"polyline\">\n"
                    "      <ValueWithUnit value=\"12.5\" unitRef=\"#\"/>\n    </ValidationLength>\n"
                    "  </ValidationPropertyGroup>"))
        << doc;
    // The note count was given as the string "7", unlike the chamfer count, which is an int. Its
    // absence is checked over the whole document and not just inside the group.
    EXPECT_EQ(doc.find("count=\"note\""), std::string::npos);
    // The same attribute has two sources: D1 gives its text by the field ValidationString, D2 by
    // the attribute CAD_PMI_STRING.
    EXPECT_TRUE(has("stringRep=\"D1 25\""));
    EXPECT_TRUE(has("stringRep=\"D2 30\""));
    // The area was given as "3 mm", so its unit has to be the squared one, made from mm with
    // exponent 2.
    EXPECT_TRUE(has("<GeneralUnitComponent exponent=\"2\" name=\"mm\"/>"));
    // A linear dimension in metres, an angular one as it is; both share the dual unit.
    EXPECT_TRUE(has(
        "<Dimension name=\"D1\" type=\"linear\" value=\"0.025\" upperDelta=\"1e-04\" projected=\"true\">\n"
        "    <Ann3DDimensionText position=\"above\">\n      <Ann3DText name=\"\">\n"
        "        <Ann3DTextItem>A</Ann3DTextItem>"));
    // The closing tag belongs to the expected text, so the tolerance is also checked to be the
    // last child of D1. ToleranceClass 1 is written as medium.
    EXPECT_TRUE(has("    <Ann3DDimensionGeneralToleranceISO toleranceClass=\"medium\"/>\n  </Dimension>"));
    // The attributes announce two text items but give content for the second only. The first must
    // still be written, as an empty item, so that "deg" keeps its place.
    EXPECT_TRUE(has("<Dimension name=\"D2\" type=\"angular\" value=\"30\">\n"
                    "    <Ann3DDimensionText position=\"after\">\n      <Ann3DText>\n"
                    "        <Ann3DTextItem/>\n        <Ann3DTextItem>deg</Ann3DTextItem>"));
    // Displays carry their plane and placement first, then their kind's own values.
    const std::string placed = "textDirection=\"0 0 0\" textOrigin=\"0 0 0\" panZoom=\"false\" "
                               "attachmentType=\"noLeader\"";
    // Starts with the bracket that closes the display's tag. Joined after a list of attributes it
    // therefore also shows that no further attribute follows them.
    const std::string plane = ">\n    <SurfacePosition origin=\"0 0 0\" xAxis=\"1 0 0\" zAxis=\"0 0 1\"/>\n";
    // The display of D1: DualPlacement 3 is after, and the fold location 1,2,3 is not scaled. The
    // unit must come directly behind this display, as D1 is the first to use inches.
    EXPECT_TRUE(has("<DimensionDisplay " + placed +
                    " dualUnitRef=\"#\" dualPlacement=\"after\" fraction=\"true\" valueDenominator=\"8\" "
                    "foldLocation=\"1 2 3\"" +
                    plane + "  </DimensionDisplay>\n  <Unit>\n    <GeneralUnitComponent name=\"inches\"/>"));
    // The first and the last occurrence are the same, so the unit is written once although D1 and
    // D2 both name it. That there is one at all was seen just above.
    EXPECT_EQ(doc.find("name=\"inches\""), doc.rfind("name=\"inches\""));
    // The chamfer takes nothing from its attributes; the fit keeps its value and reads 3 as after the stub.
    EXPECT_TRUE(has("<Chamfer name=\"C1\" value=\"0.002\"/>\n  <ChamferDisplay " + placed +
                    " chamferDisplayType=\"symbol\"" + plane));
    // Only the number 10 and the delta 0.025 are kept as they are; compare the chamfer, whose 2
    // became 0.002. HorizontalLine 0 must be written as false and not left out.
    EXPECT_TRUE(has("<FitDesignation name=\"F1\" value=\"10\" holeUpperDelta=\"0.025\" holeDeviation=\"H\">\n"
                    "    <Ann3DDimensionText position=\"below\"/>\n  </FitDesignation>\n"
                    "  <FitDesignationDisplay " +
                    placed + " horizontalLine=\"false\" textLeaderPosition=\"afterStub\"" + plane));
    // The position comes from a field and is scaled to metres. The level and the normal direction
    // come from attributes, and the normal keeps its numbers.
    EXPECT_TRUE(has("<MeasurementPoint name=\"M1\" level=\"L1\" normalDirection=\"0 0 1\" "
                    "position=\"0.001 0.002 0.003\"/>"));
    // The callout lists its parameter instances in their order, each instancing its own parameter dimension
    // (in metres) and carrying its validation.
    EXPECT_TRUE(has("<CalloutDimension name=\"CO\" value=\"0.006\"/>"));
    // Will hold the ids of the two parameter instances, which the loop below follows.
    std::smatch listed;
    // The pattern [^>]* can't run past the end of the tag, and the quote after the second id
    // allows exactly two references in the list.
    ASSERT_TRUE(std::regex_search(raw, listed,
                                  std::regex("<CalloutDimensionInstance [^>]*"
                                             "parameterDimensionInstanceRefs=\"#(id[0-9]+) #(id[0-9]+)\"")))
        << raw;
    // In the order of the members in the model: parameter 0 is the diameter with 6 mm, parameter 1
    // the depth with 10 mm.
    const char* const parameters[] = {"name=\"P1\" value=\"0.006\" parameter=\"diameter\"",
                                      "name=\"P2\" value=\"0.01\" parameter=\"depth\""};
    // Group 0 of a match is the whole match, so instance i stands in group i + 1.
    for (int i = 0; i < 2; ++i)
    {
        std::smatch instance;
        // Takes two steps for each member: from the listed id to the instance, then from its
        // instancedRef to the parameter dimension. The match stops before the end of the tag and
        // so holds the instance's attributes, which the last check needs.
        ASSERT_TRUE(std::regex_search(raw, instance,
                                      std::regex("<ParameterDimensionInstance id=\"" + listed[i + 1].str() +
                                                 "\" instancedRef=\"#(id[0-9]+)\"[^>]*")));
        EXPECT_NE(raw.find("<ParameterDimension id=\"" + instance[1].str() + "\" " + parameters[i]),
                  std::string::npos)
            << i;
        // Only P2 has a CAD_PMI_STRING attribute. The comparison with i == 1 demands the text on
        // the second instance and its absence on the first.
        EXPECT_EQ(instance[0].str().find("stringRep=\"P2 10\"") != std::string::npos, i == 1) << i;
    }
}
