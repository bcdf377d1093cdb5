/*
 * Builds small XML documents, exports them through RYNWriter and reads the toolkit features back
 * to check codes, units, warnings and grouping. Exported wraps the feature elements of a test in a
 * fixed one-part document, parses and exports it, and keeps the root hierarchy for the tests to
 * query by feature index. Its constructor starts the toolkit and its destructor shuts it down, so
 * the root and its features may be used only while that object lives. The tests compare the
 * filtered warnings as text, and most expected numbers are the document's metres times 1000.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WriterSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel/Xml.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using varnel_api::Result;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
// A millimetre part whose features are the given elements, exported; the root's features and the result.
struct Exported
{
    // The elements go in as siblings of ProductDef, so they reach the part only through
    // ownerRef="#part", and they may refer to one another by id. If parsing fails, root stays null
    // and the accessors below answer null or 0 instead of crashing.
    explicit Exported(const std::string& features)
    {
        // The member f, and with it the writer, already exists here; what matters is that init
        // comes before Export creates toolkit objects.
        RynkEntityFactory::init(0, 0, nullptr);
        const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document id="doc">
  <ProductDef id="def" name="P">
    <InstanceGraph id="graph" rootRefs="#top">
      <ProductRevisionView id="part" name="P" type="solid">
        <PropertyGroup id="settings"><DisplayPreferences id="display" unitRef="#mm"/></PropertyGroup>
      </ProductRevisionView>
      <Instance id="top" partRef="#part"/>
    </InstanceGraph>
  </ProductDef>
  <Unit id="mm"><GeneralUnitComponent id="mmc" name="millimeters"/></Unit>
)" + features + "\n</Document>\n";
        Result read;
        document.reset(varnel_api::XmlReader::ReadString(text, read));
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor. The whole text is printed on failure.
        EXPECT_TRUE(read.Ok() && document) << text;
        if (document)
            result = f.writer->Export(document.get(), root);
    }
    // The order matters: the writer goes first, then the reference to the root, and only then is
    // the toolkit shut down, so nothing releases toolkit objects after fini.
    ~Exported()
    {
        f.writer.reset();
        if (root)
            root->unref();
        RynkEntityFactory::fini();
    }
    // Null when there is no root or when getFeature sets nothing. The tests never unref the
    // result, so it must not outlive the root.
    RynkFeature* feature(int i) const
    {
        RynkFeature* out = nullptr;
        if (root)
            root->getFeature(i, out);
        return out;
    }
    int count() const
    {
        int n = 0;
        if (root)
            root->numFeatures(n);
        return n;
    }
    // Formats each entry as "code/severity text", for example "2/2 Unexpected Dimension of
    // PolyTriangle". The message about missing geometry is dropped by exact match, because the
    // fixed part has no geometry of its own.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> out;
        for (const varnel_api::Error& e : result.Errors())
            if (e.text != String("Model does not contain any geometry"))
                out.push_back(std::to_string(e.code) + "/" + std::to_string(e.severity) + " " + e.text.ToUTF8());
        return out;
    }

    WriterFixture f{{"adapters/RYN/general/PMIOption", "PART_AND_ASM"}};
    std::unique_ptr<varnel_api::Object> document;
    // Filled by Export; the reference it holds is released in the destructor.
    RynkUnitHierarchy* root = nullptr;
    Result result;
};
} // namespace

TEST(DesignFeatureExport, SubTypeTextsAndTheRangesOfEachKind)
{
    // The position in this array is the expected code, so the order of the names is part of the
    // test: "Threaded" is 0 and "Group" is 23.
    const char* const names[] = {"Threaded",     "Hole",           "ContinuousJoin", "AdhesiveBead", "ArcWeld",
                                 "FilletWeld",   "GrooveWeld",     "PlugSlotWeld",   "Datum",        "PinDatum",
                                 "SurfaceDatum", "MeasurementLocator", "DiscreteJoin", "AdhesiveDollop",
                                 "ArcSpotWeld",  "MechanicalClinch", "Rivet",        "WeldNut",      "WeldStud",
                                 "ResistanceWeld", "JointMark",    "AdhesiveFill",   "SurfaceWeld",  "Group"};
    for (int code = 0; code < 24; ++code)
    {
        ArcWeldDesignFeature element;
        element.SetSubType(String(names[code]));
        // A value that is no code, so an output left untouched shows.
        int got = -7;
        Result out;
        RYNWriter::GetFeatureSubType(out, &element, got);
        EXPECT_EQ(got, code) << names[code];
    }
    ArcWeldDesignFeature unlisted;
    // The lookup respects case: "ArcWeld" is code 4, while "arcweld" matches nothing and leaves
    // the output as it was.
    unlisted.SetSubType(String("arcweld"));
    int kept = -7;
    Result out;
    RYNWriter::GetFeatureSubType(out, &unlisted, kept);
    EXPECT_EQ(kept, -7);

    // A listed text counts only if it fits the kind of element. FilletWeld (5) is accepted on an
    // arc weld but Rivet (16) is not; JointMark (20) is accepted on a discrete join but ArcWeld
    // (4) is not.
    Exported e(R"X(<FeatureDescriptions id="fd" ownerRef="#part">
    <ArcWeldDesignFeature id="w1" subType="FilletWeld" beadRadius="0.003" length="0.5"/>
    <ArcWeldDesignFeature id="w2" subType="Rivet"/>
    <DiscreteJoinDesignFeature id="j1" subType="JointMark"/>
    <DiscreteJoinDesignFeature id="j2" subType="ArcWeld"/>
    <SurfaceAddDesignFeature id="s1"/>
  </FeatureDescriptions>)X");
    // Fatal, since the loop below dereferences the features by index.
    ASSERT_EQ(e.count(), 5);
    struct Want
    {
        int type, subType;
    } want[] = {{231, 5}, {231, -1}, {233, 20}, {233, -1}, {235, -1}};
    for (int i = 0; i < 5; ++i)
    {
        // A refused or absent subtype is expected as -1, which is also the starting value here.
        int subType = -1;
        e.feature(i)->getSubType(subType);
        EXPECT_EQ(e.feature(i)->typeID(), want[i].type) << i;
        EXPECT_EQ(subType, want[i].subType) << i;
    }
    double radius = 0, length = 0;
    // The cast is unchecked and relies on feature 0 being w1, whose type the loop has compared
    // with 231. Lengths come out in millimetres: 0.003 becomes 3 and 0.5 becomes 500.
    static_cast<RynkArcWeldFeature*>(e.feature(0))->getBeadRadius(radius);
    static_cast<RynkArcWeldFeature*>(e.feature(0))->getLength(length);
    EXPECT_DOUBLE_EQ(radius, 3.0);
    EXPECT_DOUBLE_EQ(length, 500.0);
}

TEST(DesignFeatureExport, WeldSymbolsControlDirectionsAndTransforms)
{
    // Each join gets its weld symbol from the shape its implementation reference points to; the
    // shapes themselves stand outside the FeatureDescriptions.
    Exported e(R"X(<FeatureDescriptions id="fd" ownerRef="#part">
    <DiscreteJoinDesignFeature id="cone" name="cone">
      <GDEReference id="r1" type="implementation" targetRef="#g1"/>
    </DiscreteJoinDesignFeature>
    <DiscreteJoinDesignFeature id="flat" name="flat">
      <GDEReference id="r2" type="implementation" targetRef="#g2"/>
    </DiscreteJoinDesignFeature>
    <DiscreteJoinDesignFeature id="prism" name="prism">
      <GDEReference id="r3" type="implementation" targetRef="#g3"/>
    </DiscreteJoinDesignFeature>
    <DatumDesignFeature id="datum" controlDirections="0 1 0">
      <Transform id="t">1 0 0 0.1 0 1 0 0 0 0 1 0 0 0 0 1</Transform>
    </DatumDesignFeature>
  </FeatureDescriptions>
  <Cone id="g1" radius="0.003" halfAngle="0.6435011087932844"/>
  <Cone id="g2" radius="0.003" halfAngle="1.5707963267948966"/>
  <Prism id="g3" radius="0.002" endV="0.005" sideCount="2"/>)X");
    // The whole list is compared, so order matters and further warnings fail the test. The half
    // angle of "flat" is pi/2, the excluded end of the range, so it gets no symbol. The prism's 2
    // sides are only raised to 3 and its symbol is still set.
    EXPECT_EQ(e.warnings(),
              (std::vector<std::string>{
                  "1/2 design feature DiscreteJoinDesignFeature \"flat\": the weld symbol's cone half angle 1.5708 is "
                  "outside (0, pi/2); no weld symbol is set",
                  "1/2 Minimum Number of Sides for Prism is 3 ignored lesser value and 3 is used."}));
    ASSERT_EQ(e.count(), 4);
    int shape = -1, sides = 0;
    double a = 0, b = 0;
    ASSERT_EQ(static_cast<RynkDiscreteJoinFeature*>(e.feature(0))->getWeldSymbol(shape, a, b, sides), 1);
    EXPECT_EQ(shape, 2);
    EXPECT_NEAR(a, 3.0, 1e-12);
    // The cone's height is derived from its radius and half angle: tan(0.6435) is 0.75, and 3 /
    // 0.75 gives 4.
    EXPECT_NEAR(b, 4.0, 1e-12);
    EXPECT_EQ(static_cast<RynkDiscreteJoinFeature*>(e.feature(1))->getWeldSymbol(shape, a, b, sides), 0);
    ASSERT_EQ(static_cast<RynkDiscreteJoinFeature*>(e.feature(2))->getWeldSymbol(shape, a, b, sides), 1);
    EXPECT_EQ(sides, 3);
    EXPECT_NEAR(b, 5.0, 1e-12);

    auto* datum = static_cast<RynkDatumFeature*>(e.feature(3));
    int directions[3] = {};
    ASSERT_EQ(datum->getControlDirections(directions), 1);
    // The flags come out inverted: "0 1 0" in the document reads back as 1, 0, 1.
    EXPECT_EQ(std::vector<int>(directions, directions + 3), (std::vector<int>{1, 0, 1}));
    double m[16] = {};
    ASSERT_EQ(datum->getTransform(m), 1);
    // The document has the translation at the end of the first row, the toolkit at index 12, so
    // the matrix is transposed. The 0.1 is also scaled to 100.
    EXPECT_NEAR(m[12], 100.0, 1e-9);
}

TEST(DesignFeatureExport, GroupsLabelsAndReferences)
{
    // The label "id=5" turns the first FeatureDescriptions into a group feature. "loose" has no
    // such label, so its two features land directly under the root.
    Exported e(R"X(<FeatureDescriptions id="grouped" ownerRef="#part" name="G">
    <ApplicationRef id="a1" application="RYNAdapter" label="id=5"/>
    <HoleFeature id="h1"/>
    <HoleFeature id="h2"/>
  </FeatureDescriptions>
  <FeatureDescriptions id="empty" ownerRef="#part">
    <ApplicationRef id="a2" application="RYNAdapter" label="id=6"/>
    <Feature id="other"/>
  </FeatureDescriptions>
  <FeatureDescriptions id="loose" ownerRef="#part">
    <ThreadedFeature id="t1" sequenceRefs="#thread">
      <Thread id="thread" type="M6"/>
      <GDEReference id="found" type="attached">
        <LocatorRef id="foundAt" locationRef="#VARNEL(RYN-doc/part[@name='P']/face[@ID='3'])"/>
      </GDEReference>
      <GDEReference id="label" type="implementation" targetRef="#instance"/>
      <GDEReference id="lost" type="attached">
        <LocatorRef id="lostAt" locationRef="#VARNEL(RYN-doc/part[@name='nowhere']/face[@ID='3'])"/>
      </GDEReference>
    </ThreadedFeature>
    <ArcWeldDesignFeature id="w">
      <GDEReference id="strips" type="implementation" targetRef="#bad"/>
      <GDEReference id="face" type="attached">
        <LocatorRef id="faceAt" locationRef="#VARNEL(RYN-doc/part[@name='P']/face[@ID='8'])"/>
      </GDEReference>
    </ArcWeldDesignFeature>
  </FeatureDescriptions>
  <ConstructionGeometry id="bad">
    <PolyTriangle id="flatStrip" dimension="2" type="strip" points="0 0 1 0 0 1"/>
  </ConstructionGeometry>
  <UserDefinedSymbol id="symbol">
    <Ann3DUserDefinedSymbolText id="st"><Ann3DText id="tx"><Ann3DTextItem id="ti">A</Ann3DTextItem></Ann3DText></Ann3DUserDefinedSymbolText>
  </UserDefinedSymbol>
  <UserDefinedSymbolDisplay id="display1" textHeight="0.002">
    <ConstructionGeometry id="curves">
      <PolyLine id="pl" points="0 0 0 0.001 0 0" dimension="3"/>
      <Circle id="c" origin="0 0 0" xAxis="1 0 0" zAxis="0 0 1" radius="0.001"/>
    </ConstructionGeometry>
    <Plane id="plane" origin="0.001 0 0" xAxis="0 0 0" zAxis="0 0 1"/>
  </UserDefinedSymbolDisplay>
  <Ann3DInstance id="instance" instancedRef="#symbol" displayRef="#display1"/>)X");
    const std::vector<std::string> warnings = e.warnings();
    // Comes from the zero xAxis of the display plane; the label is still written, with an X axis
    // starting with 1 as checked below.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "1/2 Inapropriate Vector of Display Plane X Axis found."),
              warnings.end());
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "2/2 Unexpected Dimension of PolyTriangle"), warnings.end());
    // Only the start of the message is compared: rfind with position 0 matches a prefix.
    EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                           [](const std::string& w) { return w.rfind("519/2 design feature ThreadedFeature", 0) == 0; }),
              warnings.end());
    // The group with an id holds both holes; the one without convertible features is not added.
    ASSERT_EQ(e.count(), 3);
    // A checked cast, so a feature of another kind fails the next assertion instead of being
    // misread.
    auto* group = dynamic_cast<RynkFeatureGroup*>(e.feature(0));
    ASSERT_TRUE(group);
    int id = 0, members = 0;
    group->getId(id);
    group->numFeatures(members);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(members, 2);

    RynkFeature* threaded = e.feature(1);
    RynkString text;
    double origin[3], x[3], y[3], height = 0;
    int parallel = 0;
    // The text comes from the symbol the instance refers to, the origin and height from its
    // display: 0.001 becomes 1 and 0.002 becomes 2.
    ASSERT_EQ(threaded->getLabelParameters(text, origin, x, y, parallel, height), 1);
    EXPECT_EQ(text.toUtf8(), "A");
    EXPECT_EQ(x[0], 1);
    EXPECT_DOUBLE_EQ(origin[0], 1.0);
    EXPECT_DOUBLE_EQ(height, 2.0);
    int ends = 0, points = 0;
    int* index = nullptr;
    float* xyz = nullptr;
    ASSERT_EQ(threaded->getPolylineData(ends, index, points, xyz), 1);
    // Two curves give an ends count of 3. The polyline adds 2 points and the circle is broken into
    // 21.
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(points, 2 + 21);
    // Both arrays belong to the caller and are freed through the toolkit, which must still be
    // running.
    RynkEntityFactory::deleteMemory(index);
    RynkEntityFactory::deleteMemory(xyz);
    int geometry = 0;
    threaded->numAssociatedGeometry(geometry);
    // Counts the two attached references, "found" and "lost"; the implementation reference is used
    // for the label instead.
    EXPECT_EQ(geometry, 2) << "an unresolved reference keeps its entry";

    // The bad strip loses the lightweight representation only; the face stays associated geometry.
    auto* weld = static_cast<RynkArcWeldFeature*>(e.feature(2));
    RynkTriStripSet* strips = nullptr;
    EXPECT_EQ(weld->getLightweightRepresentation(strips), 0);
    int type = 0, faceId = 0;
    RynkString path;
    ASSERT_EQ(weld->getAssociatedGeometry(0, type, faceId, path), 1);
    EXPECT_EQ(type, 49);
    EXPECT_EQ(faceId, 8);
}
