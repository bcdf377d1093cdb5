// Locators, fasteners, coordinate, attribute and bundle dressing notes, regions, crosshatches and cutting
// plane symbols on export: code tables, lengths in the node's units, refused values and bad references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PMIExportSupport.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using pmi_export_test::HasError;
using pmi_export_test::IntOf;
using pmi_export_test::VecOf;
using pmi_export_test::TextOf;
using pmi_export_test::HasWarningWith;
using pmi_export_test::Utf8;
using rynadapter::RYNPMIWriterNew;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using Fixture = pmi_export_test::KindFixture;

namespace
{
// Fills in the plane the caller has just added and hands the same pointer back, so it creates
// nothing itself. The axes are fixed unit vectors along X and Z; only the origin differs between
// callers. The tests rely on this split: an origin is a length and gets scaled on export, while an
// axis is a direction and must come out unchanged.
SurfacePosition* PlaneAt(SurfacePosition* plane, Vector origin)
{
    plane->SetOrigin(origin);
    plane->SetXAxis(Vector(1, 0, 0));
    plane->SetZAxis(Vector(0, 0, 1));
    return plane;
}
} // namespace

// Sets one attribute per row by name, exports the locator and compares the integer that the
// matching getter returns. Codes belong to one attribute only: 3 and 8 both come from
// mainHoleType, but 7 comes from mainSurfaceType. A new row needs a getter with the same signature
// as the others.
TEST(PMIMarkerExport, LocatorTables)
{
    using L = RynkPMILocator;
    // The hole type rows "ch" and "CH" give 3 and 8, so a look-up that ignored case would fail
    // here. "unset" is a value that can be set, and it reads back as -99.
    const struct
    {
        const char* attribute;
        const char* value;
        // Pointer to a const member getter that fills its reference argument, which lets a single
        // loop body read a different attribute for each row.
        int (L::*get)(int&) const;
        int code;
    } cases[] = {
        {"symbol", "slot", &L::getSymbol, 4},
        {"symbol", "unset", &L::getSymbol, -99},
        {"mainRectSlotFreeformType", "h", &L::getMainRectSlotFreeformType, 6},
        {"mainEdgeType", "E", &L::getMainEdgeType, 2},
        {"mainHoleType", "ch", &L::getMainHoleType, 3},
        {"mainHoleType", "CH", &L::getMainHoleType, 8},
        {"mainSurfaceType", "S", &L::getMainSurfaceType, 7},
        {"subtype", "jClamps", &L::getSubType, 13},
        {"coordinatePlane", "X", &L::getCoordinatePlane, 6},
        {"changeLevel", "medium", &L::getChangeLevel, 1},
    };
    for (const auto& c : cases)
    {
        // A new fixture for every row, so a code found in the entity can only come from this row's
        // attribute.
        Fixture t(115);
        auto* locator = new Locator(&t.doc);
        // Asserted on its own so that a name or value refused by the document object is not
        // mistaken for a wrong code from the writer.
        ASSERT_TRUE(locator->SetAttributeValue(String(c.attribute), String(c.value)).Ok()) << c.value;
        ASSERT_TRUE(t.W().ConvertLocator(locator, nullptr, t.entity).Ok());
        // The inner parentheses are required: a call binds tighter than ->*, so without them the
        // expression would not compile.
        EXPECT_EQ(IntOf([&](int& v) { return (t.As<L>()->*c.get)(v); }), c.code) << c.attribute << "=" << c.value;
    }
}

TEST(PMIMarkerExport, LocatorTextsDirectionsAndItsHotSpotInTheNodesUnits)
{
    Fixture t(115);
    auto* locator = new Locator(&t.doc);
    locator->SetName(String("L1"));
    // For a text attribute "unset" is expected back as "-", whereas the coded symbol attribute in
    // the table test turns the same word into -99.
    locator->SetFunctionalSubscript(String("unset"));
    locator->SetPinDirection(Vector(0, 0, 1));
    locator->SetHotSpotPosition(Vector(0.001, 0.002, 0.003));
    locator->AddPartNumber()->AddItem()->SetContent(String("PN-4"));
    locator->AddCoordinatedEntity()->AddItem()->SetContent(String("CE"));
    auto* display = new LocatorDisplay(&t.doc);
    display->SetPrecision(2);
    ASSERT_TRUE(t.W().ConvertLocator(locator, display, t.entity).Ok());
    auto* l = t.As<RynkPMILocator>();
    EXPECT_EQ(TextOf([&](RynkString& s) { return l->getName(s); }), "L1");
    EXPECT_EQ(TextOf([&](RynkString& s) { return l->getFunctionalSubscript(s); }), "-");
    EXPECT_EQ(VecOf([&](double* v) { return l->getPinDirection(v); }), (std::vector<double>{0, 0, 1}));
    // Comparing vectors uses exact equality for each double, with no tolerance as in
    // EXPECT_DOUBLE_EQ, so the scaled numbers have to come out precisely.
    EXPECT_EQ(VecOf([&](double* v) { return l->getHotSpotPosition(v); }), (std::vector<double>{1, 2, 3}));
    RynkPMIText* text = nullptr;
    EXPECT_TRUE(l->getPartNumber(text));
    EXPECT_TRUE(l->getCoordinatedEntity(0, text));
    EXPECT_EQ(IntOf([&](int& v) { return l->getPrecision(v); }), 2);
}

// One setter is made to fail in the middle of an otherwise complete fastener. The conversion must
// report the error and still deliver the lists, flags, position, type and display type.
TEST(PMIMarkerExport, FastenerListsScaledInOrderFlagsAndRefusals)
{
    Fixture t(101);
    auto* fastener = new Fastener(&t.doc);
    // Two different diameters, so that both the count and the order show: index 0 must give 4 and
    // index 1 must give 6.
    fastener->SetDiameter(Array<double>{0.004, 0.006});
    fastener->SetDepth(Array<double>{0.01});
    fastener->SetThreaded(true);
    fastener->SetCounterbored(false);
    fastener->SetOptDirection(Vector(0, 1, 0));
    fastener->SetPosition(Vector(0, 0, 0.5));
    fastener->SetType(String("bolt"));
    auto* display = new FastenerDisplay(&t.doc);
    display->SetDisplayType(String("flatToScreen"));
    // Has to be armed before the conversion, since it names the toolkit call that is to be refused
    // while the writer runs.
    RynkEnvironment::failCall("setOptDirection");
    const Result r = t.W().ConvertFastener(fastener, display, t.entity);
    // The text must match the writer's own message letter for letter, so a change of wording there
    // has to be made here too.
    EXPECT_TRUE(HasError(r, "Failed to convert opt diection attribute"));
    using F = RynkPMIFastener;
    auto* f = t.As<F>();
    int n = 0;
    f->numDiameter(n);
    // Stops the test on a wrong count before the entries are read by index.
    ASSERT_EQ(n, 2);
    double d = 0;
    f->getDiameter(0, d);
    EXPECT_DOUBLE_EQ(d, 4.0);
    f->getDiameter(1, d);
    EXPECT_DOUBLE_EQ(d, 6.0);
    f->getDepth(0, d);
    EXPECT_DOUBLE_EQ(d, 10.0);
    EXPECT_EQ(IntOf([&](int& v) { return f->getThreaded(v); }), 1);
    // A flag explicitly set to false is expected as 0 here, which is distinct from the -99 read
    // for values that were not written.
    EXPECT_EQ(IntOf([&](int& v) { return f->getCounterbored(v); }), 0);
    // What comes after the refused direction is still written.
    EXPECT_EQ(VecOf([&](double* v) { return f->getPosition(v); }), (std::vector<double>{0, 0, 500}));
    EXPECT_EQ(TextOf([&](RynkString& s) { return f->getType(s); }), "bolt");
    EXPECT_EQ(IntOf([&](int& v) { return f->getDisplayType(v); }), 1);
}

TEST(PMIMarkerExport, CoordinateNoteComponentsSystemAndTexts)
{
    Fixture t(118);
    auto* note = new CoordinateNote(&t.doc);
    note->SetStandard(String("JIS"));
    note->SetTextBox(true);
    note->SetIncludeX(true);
    note->SetXPrefix(String("X="));
    note->SetIncludeLevel(false);
    note->SetLevelSuffix(String(" lvl"));
    note->SetIdentifier(String("C1"));
    // A system that was never given an id.
    auto* system = new CoordinateSystem(&t.doc);
    // The reference itself is accepted although its target has no id; the consequence shows only
    // on export, as the -1 checked below, and the conversion still succeeds.
    ASSERT_TRUE(note->SetCoordinateSystemURI(system).Ok());
    auto* display = new CoordinateNoteDisplay(&t.doc);
    display->SetPrecision(4);
    ASSERT_TRUE(t.W().ConvertCoordinateNote(note, display, t.entity).Ok());
    using C = RynkPMICoordinateNote;
    auto* c = t.As<C>();
    EXPECT_EQ(IntOf([&](int& v) { return c->getStandard(v); }), 1);
    EXPECT_EQ(IntOf([&](int& v) { return c->getTextBox(v); }), 1);
    EXPECT_EQ(IntOf([&](int& v) { return c->getIncludeX(v); }), 1);
    EXPECT_EQ(TextOf([&](RynkString& s) { return c->getXPrefix(s); }), "X=");
    // Set to false above, yet expected as -99 and not 0, unlike the fastener's counterbored flag.
    // The level suffix is written all the same.
    EXPECT_EQ(IntOf([&](int& v) { return c->getIncludeLevel(v); }), -99);
    EXPECT_EQ(TextOf([&](RynkString& s) { return c->getLevelSuffix(s); }), " lvl");
    // A reference that cannot be resolved to an id gives -1, not the -99 of an absent integer.
    EXPECT_EQ(IntOf([&](int& v) { return c->getCoordinateSystemRef(v); }), -1);
    EXPECT_EQ(IntOf([&](int& v) { return c->getPrecision(v); }), 4);
    EXPECT_EQ(TextOf([&](RynkString& s) { return c->getIdentifier(s); }), "C1");
    // The category was never set, and such a text reads back as "-".
    EXPECT_EQ(TextOf([&](RynkString& s) { return c->getCategory(s); }), "-");
}

TEST(PMIMarkerExport, CoordinateNoteIdentifierRefusedByAnOldTargetIsWrittenEmpty)
{
    // Before version 10 a text the locale cannot encode is refused.
    Fixture t(118);
    auto* note = new CoordinateNote(&t.doc);
    note->SetIdentifier(String(u"\u2205 7"));
    t.W().ConvertCoordinateNote(note, nullptr, t.entity);
    // Empty, not "-": a refused identifier can be told apart from a text that was never set.
    EXPECT_EQ(TextOf([&](RynkString& s) { return t.As<RynkPMICoordinateNote>()->getIdentifier(s); }), "");
}

TEST(PMIMarkerExport, AttributeAndBundleNotes)
{
    {
        // The enclosing block destroys this fixture before the one for the bundle note is built,
        // so the two conversions share no document or entity.
        Fixture t(119);
        auto* note = new AttributeNote(&t.doc);
        note->AddAttributeName()->SetContentText(String("mass"));
        note->AddAttributeName()->SetContentText(String("material"));
        auto* display = new AttributeNoteDisplay(&t.doc);
        display->SetIncludeLabels(true);
        ASSERT_TRUE(t.W().ConvertAttributeNote(note, display, t.entity).Ok());
        auto* a = t.As<RynkPMIAttributeNote>();
        int n = 0;
        a->numAttributeName(n);
        ASSERT_EQ(n, 2);
        // Names are indexed from 0 in the order they were added, so index 1 is the second one.
        EXPECT_EQ(TextOf([&](RynkString& s) { return a->getAttributeName(1, s); }), "material");
        EXPECT_EQ(IntOf([&](int& v) { return a->getIncludeLabels(v); }), 1);
    }
    Fixture t(120);
    auto* note = new BundleDressingNote(&t.doc);
    note->SetType(String("dressingNote"));
    note->SetLocationOnCurve(0.25);
    auto* display = new BundleDressingNoteDisplay(&t.doc);
    display->SetPrecision(3);
    RynkEnvironment::failCall("setPrecision");
    const Result r = t.W().ConvertBundleDressingNote(note, display, t.entity);
    EXPECT_TRUE(HasError(r, "Failed to convert diameter attribute"));
    auto* b = t.As<RynkPMIBundleDressingNote>();
    // The type and the location are still read back although the conversion reported an error, so
    // one refused setter does not discard the other values.
    EXPECT_EQ(IntOf([&](int& v) { return b->getType(v); }), 1);
    double location = 0;
    ASSERT_TRUE(b->getLocationOnCurve(location));
    EXPECT_DOUBLE_EQ(location, 0.25); // a place on the curve, not a length
}

// Each row pairs an area type with a hatch pattern and exports a region of two areas. The first
// area is filled in widely, the second has only a height, which shows that values do not leak from
// one area into the next.
TEST(PMIRegionExport, AreasInTheNodesUnitsPatternsAndTables)
{
    const struct
    {
        const char* area;
        int areaCode;
        const char* pattern;
        int patternCode;
    } cases[] = {{"rectangular", 0, "rubber", 1}, {"annular", 2, "steel", 4}, {"general", 4, "glass", 9}};
    for (const auto& c : cases)
    {
        Fixture t(134);
        auto* region = new Ann3DRegion(&t.doc);
        region->SetConformsToFaces(true);
        auto* hatch = new Crosshatch(&t.doc);
        hatch->SetPattern(String(c.pattern));
        hatch->SetSpacing(0.002);
        hatch->SetAngle(45);
        // The region only refers to the crosshatch, but the exported region carries the pattern's
        // values itself: the spacing 0.002 becomes 2, while the angle is no length and stays 45.
        ASSERT_TRUE(region->SetPatternURI(hatch).Ok());
        Ann3DArea* area = region->AddArea();
        area->SetType(String(c.area));
        area->SetDiameter(0.02);
        area->SetInnerDiameter(0.01);
        area->SetInsidePoint(Vector(0.001, 0, 0));
        area->SetOriginAnchor(String("bottomRight"));
        PlaneAt(area->AddPlane(), Vector(0, 0.005, 0));
        region->AddArea()->SetHeight(0.003);
        ASSERT_TRUE(t.W().ConvertRegion(region, nullptr, t.entity).Ok());

        auto* r = t.As<RynkPMIRegion>();
        EXPECT_EQ(IntOf([&](int& v) { return r->getConformsToFaces(v); }), 1);
        RynkPMICrosshatchPattern* pattern = nullptr;
        ASSERT_TRUE(r->getPattern(pattern));
        EXPECT_EQ(IntOf([&](int& v) { return pattern->getPattern(v); }), c.patternCode);
        double d = 0;
        // The variable d is reused for several reads, so each getter's success is asserted first;
        // otherwise a failed read could be judged by the previous number.
        ASSERT_TRUE(pattern->getSpacing(d));
        EXPECT_DOUBLE_EQ(d, 2.0);
        ASSERT_TRUE(pattern->getAngle(d));
        EXPECT_DOUBLE_EQ(d, 45.0);
        RynkPMIArea* first = nullptr;
        ASSERT_TRUE(r->getArea(0, first));
        EXPECT_EQ(IntOf([&](int& v) { return first->getType(v); }), c.areaCode);
        ASSERT_TRUE(first->getInnerDiameter(d));
        EXPECT_DOUBLE_EQ(d, 10.0);
        ASSERT_TRUE(first->getDiameter(d));
        EXPECT_DOUBLE_EQ(d, 20.0);
        EXPECT_EQ(VecOf([&](double* v) { return first->getInsidePoint(v); }), (std::vector<double>{1, 0, 0}));
        EXPECT_EQ(IntOf([&](int& v) { return first->getOriginAnchor(v); }), 8);
        EXPECT_EQ(VecOf([&](double* v) { return first->getPlaneOrigin(v); }), (std::vector<double>{0, 5, 0}));
        EXPECT_EQ(VecOf([&](double* v) { return first->getPlaneZAxis(v); }), (std::vector<double>{0, 0, 1}));
        RynkPMIArea* second = nullptr;
        ASSERT_TRUE(r->getArea(1, second));
        ASSERT_TRUE(second->getHeight(d));
        EXPECT_DOUBLE_EQ(d, 3.0);
        int type = 0;
        // The getter's own return value is tested, because an area without a type must report that
        // nothing is there and not inherit the first area's code.
        EXPECT_FALSE(second->getType(type));
    }
}

TEST(PMIRegionExport, APatternThatIsNoCrosshatchIsLeftOutWithAWarning)
{
    Fixture t(134);
    auto* region = new Ann3DRegion(&t.doc);
    auto* note = new Note(&t.doc);
    // The reference accepts any kind of object such as this note; whether it really is a
    // crosshatch is decided only during export.
    ASSERT_TRUE(region->SetPatternURI(note).Ok());
    region->AddArea()->SetLength(0.1);
    const Result r = t.W().ConvertRegion(region, nullptr, t.entity);
    // A wrong kind of target costs the region its pattern and raises a warning, but not an error,
    // and the area is still written with its length 0.1 as 100.
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(HasWarningWith(r, "is no crosshatch"));
    RynkPMICrosshatchPattern* pattern = nullptr;
    EXPECT_FALSE(t.As<RynkPMIRegion>()->getPattern(pattern));
    RynkPMIArea* area = nullptr;
    ASSERT_TRUE(t.As<RynkPMIRegion>()->getArea(0, area));
    double d = 0;
    ASSERT_TRUE(area->getLength(d));
    EXPECT_DOUBLE_EQ(d, 100.0);
}

// A crosshatch exported by itself fills the same pattern type that a region carries, so its values
// are read through the same getters.
TEST(PMIRegionExport, CrosshatchWritesItsOwnPattern)
{
    Fixture t(122);
    auto* hatch = new Crosshatch(&t.doc);
    hatch->SetPattern(String("aluminum"));
    hatch->SetRotate(true);
    ASSERT_TRUE(t.W().ConvertCrosshatch(hatch, nullptr, t.entity).Ok());
    RynkPMICrosshatchPattern* pattern = nullptr;
    ASSERT_TRUE(t.As<RynkPMICrosshatch>()->getPattern(pattern));
    EXPECT_EQ(IntOf([&](int& v) { return pattern->getPattern(v); }), 8);
    EXPECT_EQ(IntOf([&](int& v) { return pattern->getRotate(v); }), 1);
}

// Mixes two plane cutters with one closed cutter. Plane cutters end up in an indexed list, while
// the closed cutter's constraint plane and distances are stored on the symbol itself.
TEST(PMIRegionExport, CuttingPlaneSymbolCuttersAndDisplay)
{
    Fixture t(121);
    auto* symbol = new CuttingPlaneSymbol(&t.doc);
    symbol->AddCpsLetters()->AddItem()->SetContent(String("A"));
    symbol->SetStandard(String("ASME"));
    // No material side is given for this cutter, and 1 is expected for it below; the next cutter
    // sets 0 explicitly to show that 0 is kept and not replaced by that default.
    PlaneAt(symbol->AddPlaneCutter()->AddPlane(), Vector(0.001, 0, 0));
    Ann3DCPSPlaneCutter* inside = symbol->AddPlaneCutter();
    inside->SetMaterialSide(0);
    PlaneAt(inside->AddPlane(), Vector(0.002, 0, 0));
    Ann3DCPSClosedCutter* closed = symbol->AddClosedCutter();
    closed->SetMaterialSide(1);
    PlaneAt(closed->AddConstraintPlane(), Vector(0, 0, 0.004));
    closed->SetAftDistance(0.01);
    closed->SetForeThroughAll(true);
    auto* display = new CuttingPlaneSymbolDisplay(&t.doc);
    display->SetPlaneColour(Array<double>{0.5, 0.25, 1});
    display->SetLineStyle(String("solid"));
    display->SetTwoArrows(true);
    display->SetArrowTowardsCutter(false);
    display->SetTextPlaneOrientation(String("perpendicular"));
    display->SetArrowPlacement2(String("topRight"));
    ASSERT_TRUE(t.W().ConvertCuttingPlaneSymbol(symbol, display, t.entity).Ok());

    using C = RynkPMICuttingPlaneSymbol;
    auto* c = t.As<C>();
    RynkPMIText* letters = nullptr;
    EXPECT_TRUE(c->getCpsLetters(letters));
    EXPECT_EQ(IntOf([&](int& v) { return c->getStandard(v); }), 2);
    // The closed cutter comes last and decides the kind.
    EXPECT_EQ(IntOf([&](int& v) { return c->getCuttingPlaneSymbol(v); }), 2);
    int n = 0;
    c->numPlane(n);
    // Two and not three: the closed cutter's constraint plane does not count as an entry of this
    // list.
    ASSERT_EQ(n, 2);
    RynkPMICutterPlane* plane = nullptr;
    ASSERT_TRUE(c->getPlane(0, plane));
    EXPECT_EQ(IntOf([&](int& v) { return plane->getMaterialSide(v); }), 1);
    EXPECT_EQ(VecOf([&](double* v) { return plane->getOrigin(v); }), (std::vector<double>{1, 0, 0}));
    ASSERT_TRUE(c->getPlane(1, plane));
    EXPECT_EQ(IntOf([&](int& v) { return plane->getMaterialSide(v); }), 0);
    // Origin of the closed cutter's constraint plane, 0.004 scaled to 4.
    EXPECT_EQ(VecOf([&](double* v) { return c->getPlaneOrigin(v); }), (std::vector<double>{0, 0, 4}));
    double d = 0;
    ASSERT_TRUE(c->getClosedCutterAftDistance(d));
    EXPECT_DOUBLE_EQ(d, 10.0);
    EXPECT_EQ(IntOf([&](int& v) { return c->getClosedCutterForeThroughAll(v); }), 1);
    // Only the fore side was set to go through all, so the aft flag stays at -99 and is not
    // written as 0.
    EXPECT_EQ(IntOf([&](int& v) { return c->getClosedCutterAftThroughAll(v); }), -99);
    // Blue, green, red, each cut towards zero: 255, 63, 127.
    EXPECT_EQ(TextOf([&](RynkString& s) { return c->getPlaneColour(s); }), "0x00ff3f7f");
    // "solid" was set on the display, yet no line style arrives, and the conversion still counts
    // as successful.
    EXPECT_EQ(IntOf([&](int& v) { return c->getLineStyle(v); }), -99);
    EXPECT_EQ(IntOf([&](int& v) { return c->getTwoArrows(v); }), 1);
    EXPECT_EQ(IntOf([&](int& v) { return c->getArrowTowardsCutter(v); }), 0);
    EXPECT_EQ(IntOf([&](int& v) { return c->getTextPlaneOrientation(v); }), 2);
    // Only the second arrow placement was set; the first must stay unwritten and not copy it.
    EXPECT_EQ(IntOf([&](int& v) { return c->getArrowPlacement1(v); }), -99);
    EXPECT_EQ(IntOf([&](int& v) { return c->getArrowPlacement2(v); }), 4);

    // Without a display the cutters are still written.
    Fixture u(121);
    auto* open = new CuttingPlaneSymbol(&u.doc);
    open->AddOpenCutter()->SetMaterialSide(1);
    ASSERT_TRUE(u.W().ConvertCuttingPlaneSymbol(open, nullptr, u.entity).Ok());
    // An open cutter alone gives kind 1, where the closed one above gave 2. Its material side is
    // read from the symbol, not from an entry in the plane list.
    EXPECT_EQ(IntOf([&](int& v) { return u.As<C>()->getCuttingPlaneSymbol(v); }), 1);
    EXPECT_EQ(IntOf([&](int& v) { return u.As<C>()->getMaterialSide(v); }), 1);
}
