// Import of locators, fasteners, crosshatches, regions and cutting plane symbols through the command-line
// host, and of one entity of every annotation kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ExpectVector.h"
#include "support/HostTool.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace host_tool;
using namespace varnel60;
using varnel_api::String;

namespace
{
// A millimetre part. The section group waits for the closed cutter, which comes after it.
const char* const kModel = R"(assembly "Top" id=1 units=2
  part "Plate" id=2 units=2 @plate
    pmi locator name="L1" id=1 cad=115
    pmifield Symbol 2
    pmifield MainHoleType 3
    pmifield HotSpotPosition 10,20,30
    pmifield PinDirection 0,0,1
    pmichild PartNumber
      pmichild Item
        pmifield String "P-7"
      pmiend
    pmiend
    pmiattr "changeLevel" "Hard" 0
    pmiattr "Functional Subscript" "F" 0
    pmi fastener name="F1" id=2 cad=101
    pmifield Diameter 8
    pmifield Diameter 12
    pmifield Position 1,2,3
    pmifield DisplayType 0
    pmiattr "Depth" "4," 0
    pmi userdefinedsymbol name="F2" id=3 cad=116 type=276 typename="Fastener"
    pmiattr "Diameter" "6" 0
    pmiattr "Threaded" "true" 0
    pmiattr "Position" "1,2,3" 0
    pmi crosshatch name="H1" id=4 cad=122
    pmichild Pattern
      pmifield Pattern 4
      pmifield Spacing 2
      pmifield Angle 45
    pmiend
    pmi region name="R1" id=5 cad=134
    pmifield ConformsToFaces 1
    pmichild Pattern
      pmifield Pattern 9
    pmiend
    pmichild Area
      pmifield Type 0
      pmifield Length 30
      pmifield Width 20
    pmiend
    pmichild Area
      pmifield Type 1
      pmifield Diameter 15
      pmifield PlaneOrigin 5,5,0
      pmifield PlaneXAxis 1,0,0
      pmifield PlaneZAxis 0,0,1
    pmiend
    pmi sectiongroup name="Box" id=6 cad=180
    pmifield CuttingPlaneSymbolId 9
    pmi cuttingplanesymbol name="C1" id=7 cad=121
    pmifield CuttingPlaneSymbol 0
    pmichild Plane
      pmifield Origin 0,0,10
      pmifield XAxis 1,0,0
      pmifield ZAxis 0,0,1
      pmifield MaterialSide 1
    pmiend
    pmichild Plane
      pmifield Origin 0,0,20
      pmifield XAxis 1,0,0
      pmifield ZAxis 0,0,1
    pmiend
    pmi cuttingplanesymbol name="C2" id=8 cad=121
    pmifield CuttingPlaneSymbol 1
    pmifield MaterialSide 1
    pmifield PlaneOrigin 0,10,0
    pmifield PlaneXAxis 1,0,0
    pmifield PlaneZAxis 0,1,0
    pmi cuttingplanesymbol name="C3" id=9 cad=121
    pmifield CuttingPlaneSymbol 2
    pmifield Standard 1
    pmifield ClosedCutterAftDistance 20
    pmifield ClosedCutterForeDistance 5
    pmifield TwoArrows 1
    pmichild CpsLetters
      pmichild Item
        pmifield String "B"
      pmiend
    pmiend
  instance of=@plate
)";

// The digits of a name repeat the entity's cad code, except for the U names: these are
// user-defined symbols (cad=116 type=276) whose digits are the code of the kind their typename
// stands for. U101 has typename "Fastener" and must end as the same class as K101. The G names
// stand in no table and are not looked up, so the test covers them by the exit status and the
// output text alone. Keep names unique, since the lookup takes the first match.
const char* const kEveryKind = R"(assembly "Top" id=1 units=2
  part "Plate" id=2 units=2 @plate
    pmi dimension name="K100" id=1 cad=100
    pmi fastener name="K101" id=2 cad=101
    pmi surfacefinish name="K102" id=3 cad=102
    pmi featurecontrolframe name="K103" id=4 cad=103
    pmi datumfeaturesymbol name="K104" id=5 cad=104
    pmi datumtarget name="K105" id=6 cad=105
    pmi spotweld name="K106" id=7 cad=106
    pmi lineweld name="K107" id=8 cad=107
    pmi materialspec name="K108" id=9 cad=108
    pmi processspec name="K109" id=10 cad=109
    pmi partspec name="K110" id=11 cad=110
    pmi organisation name="K111" id=12 cad=111
    pmi note name="K112" id=13 cad=112
    pmi balloon name="K113" id=14 cad=113
    pmi measurementpoint name="K114" id=15 cad=114
    pmi locator name="K115" id=16 cad=115
    pmi circlecentre name="K117" id=17 cad=117
    pmi coordinatenote name="K118" id=18 cad=118
    pmi attributenote name="K119" id=19 cad=119
    pmi bundledressingnote name="K120" id=20 cad=120
    pmi cuttingplanesymbol name="K121" id=21 cad=121
    pmi crosshatch name="K122" id=22 cad=122
    pmi emarking name="K123" id=23 cad=123
    pmi region name="K134" id=24 cad=134
    pmi centerline name="K136" id=25 cad=136
    pmi fitdesignation name="K137" id=26 cad=137
    pmi calloutdimension name="K141" id=27 cad=141
    pmi parameterdimension name="K142" id=28 cad=142
    pmi chamfer name="K143" id=29 cad=143
    pmi table name="K241" id=30 cad=241
    pmi userdefinedsymbol name="U116" id=31 cad=116 type=276 typename="User Defined Symbol"
    pmi userdefinedsymbol name="U101" id=32 cad=116 type=276 typename="Fastener"
    pmi userdefinedsymbol name="U122" id=33 cad=116 type=276 typename="Cross Hatch"
    pmi userdefinedsymbol name="U121" id=34 cad=116 type=276 typename="Cutting Plane Symbol"
    pmi referencepoint name="G130" id=35 cad=130
    pmi referenceaxis name="G131" id=36 cad=131
    pmi referenceplane name="G132" id=37 cad=132
    pmi coordinatesystem name="G133" id=38 cad=133
    pmi referencecircle name="G139" id=39 cad=139
    pmi referencecylinder name="G140" id=40 cad=140
    pmi section name="S135" id=41 cad=135
    pmi sectiongroup name="S180" id=42 cad=180
  instance of=@plate
)";

// The annotation class each of those entities becomes (the user-defined-symbol kinds by their type name).
const std::pair<const char*, int> kEveryClass[] = {
    {"K100", varnelClassDimension},
    {"K101", varnelClassFastener},
    {"K102", varnelClassSurfaceFinish},
    {"K103", varnelClassFeatureControlFrame},
    {"K104", varnelClassDatumFeatureSymbol},
    {"K105", varnelClassDatumTarget},
    {"K106", varnelClassSpotWeld},
    {"K107", varnelClassLineWeld},
    {"K108", varnelClassMaterialSpec},
    {"K109", varnelClassProcessSpec},
    {"K110", varnelClassPartSpec},
    {"K111", varnelClassAnn3DOrganisation},
    {"K112", varnelClassNote},
    {"K113", varnelClassBalloon},
    {"K114", varnelClassMeasurementPoint},
    {"K115", varnelClassLocator},
    {"K117", varnelClassCircleCentre},
    {"K118", varnelClassCoordinateNote},
    {"K119", varnelClassAttributeNote},
    {"K120", varnelClassBundleDressingNote},
    {"K121", varnelClassCuttingPlaneSymbol},
    {"K122", varnelClassCrosshatch},
    {"K123", varnelClassAnn3DeMarking},
    {"K134", varnelClassAnn3DRegion},
    {"K136", varnelClassCenterline},
    {"K137", varnelClassFitDesignation},
    {"K141", varnelClassCalloutDimension},
    {"K142", varnelClassParameterDimension},
    {"K143", varnelClassChamfer},
    {"K241", varnelClassAnn3DTable},
    {"U116", varnelClassUserDefinedSymbol},
    {"U101", varnelClassFastener},
    {"U122", varnelClassCrosshatch},
    {"U121", varnelClassCuttingPlaneSymbol}};

// Flattens the tree depth-first, parent before children, in the order GetElements gives. The
// lookups below take the first match in this list, so this order decides which of two objects with
// the same name is found.
void Collect(varnel_api::Object* object, std::vector<varnel_api::Object*>& all)
{
    // The list holds plain pointers and owns nothing; they stay valid only while the root that was
    // passed in lives.
    all.push_back(object);
    for (varnel_api::Object* child : object->GetElements())
        Collect(child, all);
}

// Runs one import in its constructor and keeps the result for lookups by name. The pointers
// returned by the lookups belong to the tree under root, so a test must keep its Imported object
// alive while it uses them.
struct Imported
{
    // Reports no failure itself: root stays null when the fixture has no file or the XML can't be
    // read. A test therefore has to assert root before it looks anything up.
    explicit Imported(const char* model)
    {
        // The fixture lives only as long as this constructor, so the output is read into memory
        // before the end of it. The lookups work on that tree and don't go back to the file.
        Fixture fixture(model);
        // Leaves root null and the list empty, which the tests' first assertion turns into a
        // failure.
        if (fixture.file.empty())
            return;
        const std::string xml = fixture.dir + "/out.xml";
        // The paths stand in single quotes so that a directory with a space in its name stays one
        // argument of the command line.
        outcome = Host("--set adapters/RYN/general/PMIOption=PART_AND_ASM import '" + fixture.file + "' '" + xml + "'");
        varnel_api::Result read;
        // A host run that failed is not sorted out here. If it left nothing readable, root is
        // null, and the tests print the host's output with that failure.
        root.reset(varnel_api::XmlReader::ReadFile(xml, read));
        if (root)
            Collect(root.get(), all);
    }
    // Finds the first object that casts to T and has this name, or null. T may be a base class:
    // Named<Annotation3D>("K101") finds the annotation whatever its concrete class, while
    // Named<Fastener>("K101") would pass over one converted to another class.
    template <typename T> T* Named(const char* name) const
    {
        // The cast is tested before GetName is called, because the list holds objects of other
        // classes too, for which the cast gives null.
        for (varnel_api::Object* object : all)
            if (T* t = T::Cast(object); t && t->GetName() == String(name))
                return t;
        return nullptr;
    }
    // The display of the annotation's instance.
    template <typename D> D* DisplayOf(const Annotation3D* annotation) const
    {
        // An annotation and its display are joined only through an instance, so the search goes
        // over the instances and compares resolved pointers. The first instance of the annotation
        // decides: if its display is not a D, the result is null and no later instance is tried.
        // Pass an annotation that was found, as null would equal the result of an instance that
        // resolves to null.
        for (varnel_api::Object* object : all)
            if (auto* instance = Ann3DInstance::Cast(object))
                if (instance->ResolveInstancedURI() == annotation)
                    return D::Cast(instance->ResolveDisplayURI());
        return nullptr;
    }
    // Kept for the tests, which print its output when an assertion about the run fails.
    Outcome outcome;
    // Owns the whole tree that the pointers in the list below lead into.
    std::unique_ptr<varnel_api::Object> root;
    std::vector<varnel_api::Object*> all;
};

} // namespace

// Follows each entity of kModel to the object made from it. Toolkit fields with lengths come out
// in metres (10 becomes 0.01), while angles and directions keep their numbers; values given as
// attributes are taken as written. Assertions guard the pointers and list sizes used afterwards,
// expectations compare the values.
TEST(PMIAnnotationKindsHost, LocatorsFastenersHatchesAndCuttersReachTheDocument)
{
    Imported d(kModel);
    // Comes first because every lookup below needs the tree.
    ASSERT_TRUE(d.root) << d.outcome.output;
    ASSERT_EQ(d.outcome.status, 0) << d.outcome.output;
    // Looked for besides the status, so that a run which ends with 0 but printed this message
    // still fails.
    EXPECT_EQ(d.outcome.output.find("Unexpected object type"), std::string::npos) << d.outcome.output;

    const Locator* locator = d.Named<Locator>("L1");
    ASSERT_TRUE(locator);
    // The numbers of the model select enum values: Symbol 2 is the hole and MainHoleType 3 is Ch.
    EXPECT_EQ(locator->GetSymbol(), eAnn3DLocatorSymbolHole);
    EXPECT_EQ(locator->GetMainHoleType(), eAnn3DLocatorHoleTypeCh);
    ExpectVector(locator->GetHotSpotPosition(), 0.01, 0.02, 0.03);
    // A direction is not a length, so 0,0,1 is not scaled, unlike the hot spot position 10,20,30
    // above it.
    ExpectVector(locator->GetPinDirection(), 0.0, 0.0, 1.0);
    // The change level and the subscript have no pmifield in the model. They come from the
    // attributes "changeLevel" and "Functional Subscript", the first turned from its text into an
    // enum value.
    EXPECT_EQ(locator->GetChangeLevel(), eAnn3DLocatorChangeLevelHard);
    EXPECT_EQ(locator->GetFunctionalSubscript(), String("F"));
    EXPECT_EQ(locator->NumberOfPartNumbers(), 1u);

    const Fastener* toolkit = d.Named<Fastener>("F1");
    ASSERT_TRUE(toolkit);
    // The field Diameter stands twice in the model, and each occurrence adds an entry: 8 and 12
    // give two diameters, the second 0.012 in metres.
    ASSERT_EQ(toolkit->GetDiameter().Count(), 2u);
    EXPECT_DOUBLE_EQ(toolkit->GetDiameter()[1], 0.012);
    ASSERT_EQ(toolkit->GetDepth().Count(), 1u); // "4," from the attributes: (4), as written
    EXPECT_DOUBLE_EQ(toolkit->GetDepth()[0], 4.0);
    ExpectVector(toolkit->GetPosition(), 0.001, 0.002, 0.003);
    // DisplayType is written among the fastener's fields in the model but belongs to the display,
    // so it is reached through the instance. The value 0 means flat to surface.
    auto* fastenerDisplay = d.DisplayOf<FastenerDisplay>(toolkit);
    ASSERT_TRUE(fastenerDisplay);
    EXPECT_EQ(fastenerDisplay->GetDisplayType(), eAnn3DFastenerDisplayFlatToSurface);
    // The same class made from a user-defined symbol whose typename is "Fastener". It has
    // attributes only, so diameter 6 and position 1,2,3 stay unscaled, where F1's position 1,2,3
    // became 0.001, 0.002, 0.003.
    const Fastener* symbol = d.Named<Fastener>("F2");
    ASSERT_TRUE(symbol);
    ASSERT_EQ(symbol->GetDiameter().Count(), 1u);
    EXPECT_DOUBLE_EQ(symbol->GetDiameter()[0], 6.0);
    EXPECT_TRUE(symbol->GetThreaded());
    ExpectVector(symbol->GetPosition(), 1.0, 2.0, 3.0);

    const Crosshatch* hatch = d.Named<Crosshatch>("H1");
    ASSERT_TRUE(hatch);
    // Pattern 4 is steel. The spacing of 2 mm is scaled to 0.002, the angle of 45 is not.
    EXPECT_EQ(hatch->GetPattern(), eAnn3DCrosshatchPatternSteel);
    EXPECT_DOUBLE_EQ(hatch->GetSpacing(), 0.002);
    EXPECT_DOUBLE_EQ(hatch->GetAngle(), 45.0);

    const Ann3DRegion* region = d.Named<Ann3DRegion>("R1");
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->GetConformsToFaces());
    // The region's pattern is a Crosshatch object of its own which the region refers to. The model
    // gives it no name, so it can only be reached through the region; pattern 9 is glass.
    auto* pattern = Crosshatch::Cast(region->ResolvePatternURI());
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->GetPattern(), eAnn3DCrosshatchPatternGlass);
    // The areas keep the model's order, so index 0 is the rectangle of 30 by 20 mm and index 1 the
    // one with diameter 15.
    ASSERT_EQ(region->NumberOfAreas(), 2u);
    EXPECT_EQ(region->GetArea(0)->GetType(), eAnn3DAreaEnumRectangular);
    EXPECT_DOUBLE_EQ(region->GetArea(0)->GetLength(), 0.03);
    EXPECT_DOUBLE_EQ(region->GetArea(0)->GetWidth(), 0.02);
    // The first area has no plane fields in the model, and none may be made up for it; the second
    // gives an origin and axes and gets a plane.
    EXPECT_FALSE(region->GetArea(0)->HasPlane());
    EXPECT_DOUBLE_EQ(region->GetArea(1)->GetDiameter(), 0.015);
    ASSERT_TRUE(region->GetArea(1)->HasPlane());
    ExpectVector(region->GetArea(1)->GetPlane()->GetOrigin(), 0.005, 0.005, 0.0);

    const CuttingPlaneSymbol* planes = d.Named<CuttingPlaneSymbol>("C1");
    ASSERT_TRUE(planes);
    // The CuttingPlaneSymbol number chooses the kind of cutter: 0 on C1 gives plane cutters, one
    // for each Plane child, 1 on C2 an open cutter and 2 on C3 a closed one.
    ASSERT_EQ(planes->NumberOfPlaneCutters(), 2u);
    EXPECT_EQ(planes->GetPlaneCutter(0)->GetMaterialSide(), 1);
    ExpectVector(planes->GetPlaneCutter(1)->GetPlane()->GetOrigin(), 0.0, 0.0, 0.02);
    const CuttingPlaneSymbol* open = d.Named<CuttingPlaneSymbol>("C2");
    ASSERT_TRUE(open && open->HasOpenCutter());
    EXPECT_EQ(open->GetOpenCutter()->GetMaterialSide(), 1);
    // On C2 the plane is given by fields of the symbol itself, not by a Plane child, and ends as
    // the constraint plane of the open cutter: 0,10,0 in millimetres is 0, 0.01, 0.
    ExpectVector(open->GetOpenCutter()->GetConstraintPlane()->GetOrigin(), 0.0, 0.01, 0.0);
    const CuttingPlaneSymbol* closed = d.Named<CuttingPlaneSymbol>("C3");
    ASSERT_TRUE(closed && closed->HasClosedCutter());
    EXPECT_EQ(closed->GetStandard(), eAnn3DCuttingPlaneSymbolStandardEnumISO);
    EXPECT_DOUBLE_EQ(closed->GetClosedCutter()->GetAftDistance(), 0.02);
    EXPECT_DOUBLE_EQ(closed->GetClosedCutter()->GetForeDistance(), 0.005);
    EXPECT_TRUE(closed->HasCpsLetters());
    // TwoArrows stands with the cutter's own fields in the model, yet it is a property of how the
    // symbol is drawn and so is found on the display.
    auto* cutterDisplay = d.DisplayOf<CuttingPlaneSymbolDisplay>(closed);
    ASSERT_TRUE(cutterDisplay);
    EXPECT_TRUE(cutterDisplay->GetTwoArrows());

    // The section that waited for the closed cutter has it as its geometry.
    const Section* section = d.Named<Section>("Box");
    ASSERT_TRUE(section);
    // The group names its cutter by the model id 9, which is C3. Comparing pointers shows that the
    // reference leads to that very object and not to a second one of the same content.
    EXPECT_EQ(section->ResolveGeometryURI(), closed);
}

// Checks the kinds by table: for each name, the class it became and that some instance refers to
// it. The loop uses expectations that print the name, so one kind that fails doesn't hide the
// others.
TEST(PMIAnnotationKindsHost, EveryKindConvertsWithoutAnUnexpectedObjectType)
{
    Imported d(kEveryKind);
    ASSERT_TRUE(d.root) << d.outcome.output;
    ASSERT_EQ(d.outcome.status, 0) << d.outcome.output;
    EXPECT_EQ(d.outcome.output.find("Unexpected object type"), std::string::npos) << d.outcome.output;
    for (const auto& [name, cls] : kEveryClass)
    {
        // Looked up as the base class on purpose: an entity converted to the wrong class is then
        // still found, and the failure comes from the class check below.
        const Annotation3D* found = d.Named<Annotation3D>(name);
        bool instanced = false;
        // The flag takes the value of found != nullptr because an instance that resolves to null
        // would otherwise count as a match for an annotation that was not found.
        for (varnel_api::Object* object : d.all)
            if (auto* instance = Ann3DInstance::Cast(object); instance && instance->ResolveInstancedURI() == found)
                instanced = found != nullptr;
        EXPECT_TRUE(found && found->Is(cls) && instanced) << name;
    }
    // A section and a section group both become a Section. They are missing from the table, so the
    // check here is for their presence under that class only.
    EXPECT_TRUE(d.Named<Section>("S135") && d.Named<Section>("S180"));
}
