// Crosshatches, regions and cutting plane symbols of the PMI import.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "support/ExpectVector.h"
#include "support/PMIReaderFixture.h"

using namespace rynadapter;
using namespace varnel60;
using varnel_api::String;

namespace
{
using Attributes = std::map<std::string, std::string>;

// An entity of the toolkit type, filled, with attributes; held for one test.
struct Entity
{
    // The order matters: the entity is filled first, then gets its attributes, and the attribute
    // map is built last so that it sees them all. The tests hand that map to the converters.
    Entity(int type, const std::function<void(RynkPMIEntity*)>& fill, const Attributes& attributes = {})
        : e(RynkEntityFactory::createPMI(type, nullptr))
    {
        // Calling an empty std::function throws, so this check is what lets a test pass nullptr
        // and get an entity with no toolkit values.
        if (fill)
            fill(e);
        for (const auto& [key, value] : attributes)
            static_cast<RynkPMIGenericEntity*>(e)->addAttrProperty(RynkString(key.c_str()),
                                                                    RynkString(value.c_str()), 0);
        reader.reader.BuildGenericAttributeMap(e, map, validation);
    }
    // Gives back the reference taken by createPMI. An Entity must therefore not be copied, since
    // both objects would release the same pointer.
    ~Entity() { e->unref(); }
    pmi_reader_test::Reader reader;
    RynkPMIEntity* e;
    GenericAttributeMap map;
    ValidationAttributeMap validation;
};

// The cast is unchecked, so T must match the type number the entity was created with: 122 for a
// crosshatch, 134 for a region, 121 for a cutting plane symbol.
template <typename T> T* As(RynkPMIEntity* e)
{
    return static_cast<T*>(e);
}


// Read as millimetres, so a converted origin is expected as 0.01, 0.02, 0.03. The axes below are
// directions and come out with the same numbers.
const double kOrigin[3] = {10.0, 20.0, 30.0};
const double kX[3] = {1.0, 0.0, 0.0};
const double kZ[3] = {0.0, 0.0, 1.0};
} // namespace

// The choice between toolkit pattern and attributes is made once for the whole crosshatch, not
// field by field. The first block proves this with a pattern that leaves most fields unset.
TEST(PMICrosshatch, AToolkitPatternIsCopiedAloneAndTheAttributesServeWithoutOne)
{
    const Attributes attributes{{"pattern", "steel"}, {"spacing", "2.5"}, {"rotate", "1"}, {"angle", "45"}};
    {
        // The pattern holds an angle only, while the attributes offer all four values. An angle of
        // 30 instead of 45, and no pattern, spacing or rotation, shows that nothing is filled in
        // from the attributes.
        Entity angleOnly(122, [](RynkPMIEntity* e) { As<RynkPMICrosshatch>(e)->addPattern()->setAngle(30.0); },
                         attributes);
        Crosshatch hatch;
        EXPECT_TRUE(angleOnly.reader.reader.ConvertCrosshatch(angleOnly.e, angleOnly.map, &hatch, nullptr).Ok());
        EXPECT_DOUBLE_EQ(hatch.GetAngle(), 30.0);
        EXPECT_FALSE(hatch.HasPattern());
        EXPECT_FALSE(hatch.HasSpacing());
        EXPECT_FALSE(hatch.HasRotate());
    }
    {
        // No attributes here, so each value must come from the toolkit pattern: code 9 gives
        // glass, and the nonzero 7 counts as true for the rotation.
        Entity full(122, [](RynkPMIEntity* e) {
            RynkPMICrosshatchPattern* p = As<RynkPMICrosshatch>(e)->addPattern();
            p->setPattern(9);
            p->setSpacing(5.0);
            p->setRotate(7);
        });
        Crosshatch hatch;
        full.reader.reader.ConvertCrosshatch(full.e, full.map, &hatch, nullptr);
        EXPECT_EQ(hatch.GetPattern(), eAnn3DCrosshatchPatternGlass);
        EXPECT_DOUBLE_EQ(hatch.GetSpacing(), 0.005); // millimetres to metres
        EXPECT_TRUE(hatch.GetRotate());
    }
    // Without a toolkit pattern (also a crosshatch made from a user-defined symbol): the attributes,
    // compared exactly, the spacing as written.
    for (int type : {122, 116})
    {
        // A null fill means addPattern is never called, which opens the way to the attributes. The
        // spacing stays 2.5 here, whereas a toolkit spacing of 5.0 became 0.005 above.
        Entity fallback(type, nullptr, attributes);
        Crosshatch hatch;
        fallback.reader.reader.ConvertCrosshatch(fallback.e, fallback.map, &hatch, nullptr);
        EXPECT_EQ(hatch.GetPattern(), eAnn3DCrosshatchPatternSteel) << type;
        EXPECT_DOUBLE_EQ(hatch.GetSpacing(), 2.5) << type;
        EXPECT_TRUE(hatch.GetRotate()) << type;
        EXPECT_DOUBLE_EQ(hatch.GetAngle(), 45.0) << type;
    }
    // Each case carries exactly one attribute. The failure message reads the first map entry, so
    // an empty map would not do here.
    struct Case
    {
        Attributes attributes;
        std::function<bool(const Crosshatch&)> expect;
    };
    // Unset and false are different results: "yes" is not understood and leaves the rotation
    // unset, while "false" sets it to false. Likewise "Steel" fails on its capital letter and
    // "wide" is no number.
    const Case cases[] = {
        {{{"pattern", "Steel"}}, [](const Crosshatch& h) { return !h.HasPattern(); }},
        {{{"pattern", "aluminum"}}, [](const Crosshatch& h) { return h.GetPattern() == eAnn3DCrosshatchPatternAluminum; }},
        {{{"rotate", "yes"}}, [](const Crosshatch& h) { return !h.HasRotate(); }},
        {{{"rotate", "false"}}, [](const Crosshatch& h) { return h.HasRotate() && !h.GetRotate(); }},
        {{{"spacing", "wide"}}, [](const Crosshatch& h) { return !h.HasSpacing(); }},
    };
    for (const Case& c : cases)
    {
        // A new entity and a new crosshatch for each case, so that a value set by one case cannot
        // make the next one pass.
        Entity one(122, nullptr, c.attributes);
        Crosshatch hatch;
        one.reader.reader.ConvertCrosshatch(one.e, one.map, &hatch, nullptr);
        EXPECT_TRUE(c.expect(hatch)) << c.attributes.begin()->first << " = " << c.attributes.begin()->second;
    }
}

// The first area is complete. The second mixes usable values with codes that have no counterpart
// and an incomplete plane, to show that these gaps do not stop the rest of the area from
// converting.
TEST(PMIRegion, AreasInOrderScaledWithAPatternBesideTheRegion)
{
    Entity entity(134, [](RynkPMIEntity* e) {
        auto* r = As<RynkPMIRegion>(e);
        r->setConformsToFaces(1);
        r->addPattern()->setPattern(9);
        RynkPMIArea* first = r->addArea();
        first->setType(1);
        first->setDiameter(40.0);
        first->setOriginAnchor(4);
        first->setPlaneOrigin(kOrigin);
        first->setPlaneXAxis(kX);
        first->setPlaneZAxis(kZ);
        RynkPMIArea* second = r->addArea();
        // Type 5 and anchor 9 are expected to leave their fields unset, unlike type 1 and anchor 4
        // of the first area, which map to circular and middle centre.
        second->setType(5);
        second->setOriginAnchor(9);
        second->setLength(10.0);
        second->setInsidePoint(kOrigin);
        second->setPlaneOrigin(kOrigin);
        second->setPlaneXAxis(kX); // no Z axis: no plane
    });
    // Created with the reader's document, unlike the crosshatches on the stack above, because the
    // pattern is found through a URI and its owner is compared with the region's.
    Ann3DRegion* region = new Ann3DRegion(entity.reader.document.get());
    EXPECT_TRUE(entity.reader.reader.ConvertRegion(entity.e, region).Ok());
    EXPECT_TRUE(region->GetConformsToFaces());
    varnel_api::Object* pattern = region->ResolvePatternURI();
    // Stops the test here if the URI does not resolve to a crosshatch, as the lines below use the
    // pointer without a further check.
    ASSERT_TRUE(pattern && pattern->Is(varnelClassCrosshatch));
    EXPECT_EQ(Crosshatch::Cast(pattern)->GetPattern(), eAnn3DCrosshatchPatternGlass);
    // The pattern stands beside the region under the same owner. It is not a child of the region.
    EXPECT_EQ(pattern->GetOwner(), region->GetOwner());

    ASSERT_EQ(region->NumberOfAreas(), 2u);
    const Ann3DArea* first = region->GetArea(0);
    EXPECT_EQ(first->GetType(), eAnn3DAreaEnumCircular);
    EXPECT_DOUBLE_EQ(first->GetDiameter(), 0.04);
    EXPECT_EQ(first->GetOriginAnchor(), eAnn3DOriginAnchorEnumMiddleCentre);
    ASSERT_TRUE(first->HasPlane());
    ExpectVector(first->GetPlane()->GetOrigin(), 0.01, 0.02, 0.03);
    ExpectVector(first->GetPlane()->GetZAxis(), 0.0, 0.0, 1.0);
    const Ann3DArea* second = region->GetArea(1);
    EXPECT_FALSE(second->HasType());
    EXPECT_FALSE(second->HasOriginAnchor());
    EXPECT_DOUBLE_EQ(second->GetLength(), 0.01);
    ExpectVector(second->GetInsidePoint(), 0.01, 0.02, 0.03);
    // An origin and an X axis alone make no plane; it is left out as a whole instead of being
    // given a default Z axis.
    EXPECT_FALSE(second->HasPlane());
}

// The symbol code picks the cutter: 0 gives plane cutters, 1 an open cutter, 2 a closed cutter,
// and 3 none of them.
TEST(PMICuttingPlaneSymbol, EachCutterKindWithItsPlanesScaled)
{
    // Sets the plane held by the symbol itself, as opposed to the planes added with addPlane.
    // Kinds 0, 1 and 2 all read it below.
    const auto single = [](RynkPMICuttingPlaneSymbol* c) {
        c->setPlaneOrigin(kOrigin);
        c->setPlaneXAxis(kX);
        c->setPlaneZAxis(kZ);
        c->setMaterialSide(1);
    };
    // Runs the conversion while being constructed, so that each check below only has to read the
    // symbol, the display or the result.
    struct Converted
    {
        // The wrapping lambda is never empty, so the check in Entity cannot notice an empty fill
        // and it is tested again here. Capturing by reference is enough because Entity calls the
        // lambda before its constructor returns.
        explicit Converted(const std::function<void(RynkPMICuttingPlaneSymbol*)>& fill, int type = 121)
            : entity(type, [&](RynkPMIEntity* e) {
                  if (fill)
                      fill(As<RynkPMICuttingPlaneSymbol>(e));
              })
        {
            // Done in the body, not in the initialiser list, because symbol and display are
            // declared after entity and must exist before the converter writes to them.
            result = entity.reader.reader.ConvertCuttingPlaneSymbol(entity.e, &symbol, &display);
        }
        Entity entity;
        CuttingPlaneSymbol symbol;
        CuttingPlaneSymbolDisplay display;
        varnel_api::Result result;
    };

    // The sides 0, 1 and 2 equal the plane's index, so finding side 2 at index 2 also proves that
    // the order is kept.
    Converted planes([](RynkPMICuttingPlaneSymbol* c) {
        c->setCuttingPlaneSymbol(0);
        for (int side = 0; side < 3; ++side)
        {
            RynkPMICutterPlane* p = c->addPlane();
            p->setOrigin(kOrigin);
            p->setXAxis(kX);
            p->setZAxis(kZ);
            p->setMaterialSide(side);
        }
    });
    ASSERT_EQ(planes.symbol.NumberOfPlaneCutters(), 3u);
    EXPECT_EQ(planes.symbol.GetPlaneCutter(2)->GetMaterialSide(), 2);
    ExpectVector(planes.symbol.GetPlaneCutter(1)->GetPlane()->GetOrigin(), 0.01, 0.02, 0.03);

    // Without any added plane, the symbol's own plane and material side become the one plane
    // cutter.
    Converted one([&](RynkPMICuttingPlaneSymbol* c) {
        c->setCuttingPlaneSymbol(0);
        single(c);
    });
    ASSERT_EQ(one.symbol.NumberOfPlaneCutters(), 1u);
    EXPECT_EQ(one.symbol.GetPlaneCutter(0)->GetMaterialSide(), 1);
    ExpectVector(one.symbol.GetPlaneCutter(0)->GetPlane()->GetXAxis(), 1.0, 0.0, 0.0);
    // An origin without axes still yields a cutter, but one that has no plane.
    Converted bare([](RynkPMICuttingPlaneSymbol* c) {
        c->setCuttingPlaneSymbol(0);
        c->setPlaneOrigin(kOrigin);
    });
    ASSERT_EQ(bare.symbol.NumberOfPlaneCutters(), 1u);
    EXPECT_FALSE(bare.symbol.GetPlaneCutter(0)->HasPlane());

    // The same fields as in the single plane case now end up in the open cutter, with the plane as
    // its constraint plane.
    Converted open([&](RynkPMICuttingPlaneSymbol* c) {
        c->setCuttingPlaneSymbol(1);
        single(c);
    });
    ASSERT_TRUE(open.symbol.HasOpenCutter());
    EXPECT_EQ(open.symbol.GetOpenCutter()->GetMaterialSide(), 1);
    ExpectVector(open.symbol.GetOpenCutter()->GetConstraintPlane()->GetOrigin(), 0.01, 0.02, 0.03);

    // Both distances are lengths and are scaled, 20.0 to 0.02 and 5.0 to 0.005. The fore flag is
    // set to 0 on purpose: it must be present and false, not missing.
    Converted closed([&](RynkPMICuttingPlaneSymbol* c) {
        c->setCuttingPlaneSymbol(2);
        single(c);
        c->setClosedCutterAftDistance(20.0);
        c->setClosedCutterForeDistance(5.0);
        c->setClosedCutterAftThroughAll(1);
        c->setClosedCutterForeThroughAll(0);
    });
    const Ann3DCPSClosedCutter* cutter = closed.symbol.GetClosedCutter();
    ASSERT_TRUE(cutter);
    EXPECT_DOUBLE_EQ(cutter->GetAftDistance(), 0.02);
    EXPECT_DOUBLE_EQ(cutter->GetForeDistance(), 0.005);
    EXPECT_TRUE(cutter->GetAftThroughAll());
    ASSERT_TRUE(cutter->HasForeThroughAll());
    EXPECT_FALSE(cutter->GetForeThroughAll());
    ASSERT_TRUE(cutter->HasConstraintPlane());
    EXPECT_FALSE(closed.symbol.HasOpenCutter());
    EXPECT_TRUE(closed.result.Ok());

    Converted other([](RynkPMICuttingPlaneSymbol* c) { c->setCuttingPlaneSymbol(3); });
    EXPECT_EQ(other.symbol.NumberOfPlaneCutters(), 0u);
    EXPECT_FALSE(other.symbol.HasOpenCutter() || other.symbol.HasClosedCutter());
    // Made from a user-defined symbol: nothing of a cutter to read, and no cast of the symbol.
    Converted symbol(nullptr, 116);
    EXPECT_EQ(symbol.symbol.NumberOfPlaneCutters(), 0u);
    EXPECT_TRUE(symbol.result.Ok());
}

// The first entity uses codes that map, the second codes that do not. The second is converted into
// new objects, so a field found unset there was not set by the converter.
TEST(PMICuttingPlaneSymbol, CodesOutsideTheTablesSetNothing)
{
    Entity inRange(121, [](RynkPMIEntity* e) {
        auto* c = As<RynkPMICuttingPlaneSymbol>(e);
        c->setStandard(2);
        // Placement 3 maps to bottom right and 4 to top right, while 5, used for the second
        // entity, maps to nothing.
        c->setArrowPlacement1(3);
        c->setArrowPlacement2(4);
        c->setTextPlaneOrientation(2);
        // The lowest byte is red. In 0x00ff0000 the ff is the third byte, so blue becomes 1.0 and
        // red 0.0. The fourth component is expected as 1.0 although the top byte is 00.
        c->setPlaneColour(RynkString("0x00ff0000"));
        c->setShadedPlane(5);
        c->setTwoArrows(1);
        c->setArrowTowardsCutter(0);
        c->setLineStyle(2);
        c->addCpsLetters()->addItem()->setString(RynkString("A"));
    });
    CuttingPlaneSymbol symbol;
    CuttingPlaneSymbolDisplay display;
    inRange.reader.reader.ConvertCuttingPlaneSymbol(inRange.e, &symbol, &display);
    EXPECT_EQ(symbol.GetStandard(), eAnn3DCuttingPlaneSymbolStandardEnumASME);
    EXPECT_EQ(display.GetArrowPlacement1(), eAnn3DArrowPlacementEnumBottomRight);
    EXPECT_EQ(display.GetArrowPlacement2(), eAnn3DArrowPlacementEnumTopRight);
    EXPECT_EQ(display.GetTextPlaneOrientation(), eAnn3DTextPlaneOrientationEnumPerpendicular);
    const varnel_api::Array<double> colour = display.GetPlaneColour();
    ASSERT_EQ(colour.Count(), 4u);
    EXPECT_DOUBLE_EQ(colour[0], 0.0); // red
    EXPECT_DOUBLE_EQ(colour[2], 1.0); // blue
    EXPECT_DOUBLE_EQ(colour[3], 1.0);
    EXPECT_TRUE(display.GetShadedPlane());
    EXPECT_TRUE(display.GetTwoArrows());
    // Presence is checked first, since a getter that returns false does not tell a stored 0 from a
    // missing value.
    ASSERT_TRUE(display.HasArrowTowardsCutter());
    EXPECT_FALSE(display.GetArrowTowardsCutter());
    ASSERT_TRUE(display.HasLineStyle());
    // The expected value comes from the reader's own mapping, so this checks that the code reaches
    // the display, not which style it stands for.
    EXPECT_EQ(display.GetLineStyle(), RYNReader::MapLineStyle(2));
    EXPECT_TRUE(symbol.HasCpsLetters());

    Entity outside(121, [](RynkPMIEntity* e) {
        auto* c = As<RynkPMICuttingPlaneSymbol>(e);
        c->setStandard(0);
        c->setArrowPlacement1(5);
        c->setTextPlaneOrientation(0);
        c->setPlaneColour(RynkString(""));
        // A shaded plane of 0 leaves the field unset, unlike the arrow direction above, where 0 is
        // stored as false.
        c->setShadedPlane(0);
        c->setLineStyle(0);
        c->addCpsLetters(); // no items
    });
    CuttingPlaneSymbol none;
    CuttingPlaneSymbolDisplay noDisplay;
    outside.reader.reader.ConvertCuttingPlaneSymbol(outside.e, &none, &noDisplay);
    EXPECT_FALSE(none.HasStandard());
    EXPECT_FALSE(noDisplay.HasArrowPlacement1());
    EXPECT_FALSE(noDisplay.HasTextPlaneOrientation());
    EXPECT_FALSE(noDisplay.HasPlaneColour());
    EXPECT_FALSE(noDisplay.HasShadedPlane());
    EXPECT_FALSE(noDisplay.HasLineStyle());
    EXPECT_FALSE(none.HasCpsLetters());
}
