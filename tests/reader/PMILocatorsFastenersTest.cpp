// Locators and fasteners of the PMI import: toolkit values first (lengths scaled), attributes where the
// toolkit has none (as written).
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

// One entity of the toolkit type, filled, with attributes, converted by the fill converter.
template <typename E, typename A, typename D> struct Converted : pmi_reader_test::Reader
{
    // Takes the converter as a member pointer, so locators and fasteners share one sequence: set
    // the units, create and fill the entity, add the attributes, build the map, convert. Each step
    // relies on those before it.
    Converted(int type, const std::function<void(E*)>& fill, const Attributes& attributes, int units,
              varnel_api::Result (RYNReader::*convert)(RynkPMIEntity*, GenericAttributeMap&, A*, D*))
    {
        // Must come before the conversion, which scales toolkit lengths by this unit: 10 is
        // expected as 0.254 when it is inches.
        reader.CurrentUnits = static_cast<RynkUnits>(units);
        entity = RynkEntityFactory::createPMI(type, nullptr);
        // An empty function would throw when called. Tests pass nullptr to leave the toolkit
        // fields untouched and see the attributes alone.
        if (fill)
            fill(static_cast<E*>(entity));
        for (const auto& [key, value] : attributes)
            static_cast<RynkPMIGenericEntity*>(entity)->addAttrProperty(RynkString(key.c_str()), RynkString(value.c_str()), 0);
        GenericAttributeMap map;
        ValidationAttributeMap validation;
        // Built only after the attributes are added, because the converter gets its attributes
        // through this map.
        reader.BuildGenericAttributeMap(entity, map, validation);
        result = (reader.*convert)(entity, map, &annotation, &display);
    }
    // Releases the reference from createPMI, so an object of this type must not be copied.
    ~Converted() { entity->unref(); }
    RynkPMIEntity* entity = nullptr;
    A annotation;
    D display;
    varnel_api::Result result;
};

// Fixes the entity type to 115 and lets the unit vary, which the tests use to tell scaled values
// from unscaled ones.
struct LocatorOf : Converted<RynkPMILocator, Locator, LocatorDisplay>
{
    LocatorOf(const std::function<void(RynkPMILocator*)>& fill, const Attributes& attributes = {},
              int units = RynkUnitsMillimeters)
        : Converted(115, fill, attributes, units, &RYNReader::ConvertLocator)
    {
    }
};

// The type stays a parameter because a fastener may also be made from type 116. That entity is no
// RynkPMIFastener, so it must come with a null fill: the base casts the entity to that class when
// it calls the fill.
struct FastenerOf : Converted<RynkPMIFastener, Fastener, FastenerDisplay>
{
    FastenerOf(int type, const std::function<void(RynkPMIFastener*)>& fill, const Attributes& attributes = {})
        : Converted(type, fill, attributes, RynkUnitsMillimeters, &RYNReader::ConvertFastener)
    {
    }
};

// One item is enough for a text to count as filled. Texts added without this helper are the empty
// ones in the tests below.
void AddText(RynkPMIText* text, const char* content)
{
    text->addItem()->setString(RynkString(content));
}

// Yields an unfilled String for a null text or one without items, so that a comparison fails with
// a message instead of reading an item that is not there.
String FirstItem(const Ann3DText* text)
{
    String content;
    if (text && text->NumberOfItems() > 0)
        text->GetItem(0)->GetContent(content);
    return content;
}

} // namespace

// A code given by the toolkit keeps the attribute out even when the code itself maps to nothing.
// An attribute is used only where the toolkit gave no value.
TEST(PMILocator, ToolkitCodesMapAndCodesOutsideTheTablesBlockTheAttributes)
{
    // The texts differ from what the toolkit codes give, such as "edge" against the slot of code
    // 4, so a value taken from the wrong source shows.
    const Attributes attributes{{"symbol", "edge"}, {"subtype", "mechanicallyFastened"}, {"changeLevel", "hard"},
                                {"hotspotposition", "1,2,3"}, {"functionalsubscript", "F"}};
    LocatorOf inRange(
        [](RynkPMILocator* l) {
            l->setSymbol(4);
            l->setMainHoleType(8);
            l->setMainEdgeType(1);
            l->setMainSurfaceType(3);
            l->setMainRectSlotFreeformType(6);
            l->setSubType(13);
            l->setCoordinatePlane(5);
            l->setChangeLevel(1);
            // The same vector serves as position and direction. With inches the position becomes
            // 10 * 0.0254 = 0.254, while the direction stays 10.
            const double p[3] = {10.0, 0.0, 0.0};
            l->setHotSpotPosition(p);
            l->setPunchDirection(p);
            l->setPrecision(3);
        },
        attributes, RynkUnitsInches);
    const Locator& l = inRange.annotation;
    EXPECT_EQ(l.GetSymbol(), eAnn3DLocatorSymbolSlot);
    EXPECT_EQ(l.GetMainHoleType(), eAnn3DLocatorHoleTypeCH);
    EXPECT_EQ(l.GetMainEdgeType(), eAnn3DLocatorEdgeTypeELower);
    EXPECT_EQ(l.GetMainSurfaceType(), eAnn3DLocatorSurfaceTypeSLower);
    EXPECT_EQ(l.GetMainRectSlotFreeformType(), eAnn3DLocatorRectSlotFreeformTypeHLower);
    EXPECT_EQ(l.GetSubtype(), eAnn3DLocatorSubtypeJClamps);
    EXPECT_EQ(l.GetCoordinatePlane(), eAnn3DLocatorCoordinatePlaneXYZ);
    EXPECT_EQ(l.GetChangeLevel(), eAnn3DLocatorChangeLevelMedium);
    ExpectVector(l.GetHotSpotPosition(), 0.254, 0.0, 0.0); // inches to metres
    ExpectVector(l.GetPunchDirection(), 10.0, 0.0, 0.0);   // directions are never scaled
    EXPECT_EQ(inRange.display.GetPrecision(), 3);
    EXPECT_TRUE(inRange.result.Ok());

    // Symbol 6, subtype 14 and change level 3 lie outside the tables, and -1 checks the lower end
    // for the hole type.
    LocatorOf outside(
        [](RynkPMILocator* l) {
            l->setSymbol(6);
            l->setSubType(14);
            l->setChangeLevel(3);
            l->setMainHoleType(-1);
            l->setFunctionalSubscript(RynkString(""));
        },
        attributes);
    // The attributes offer a text for the symbol, the subtype and the change level, yet all three
    // must stay unset.
    EXPECT_FALSE(outside.annotation.HasSymbol());
    EXPECT_FALSE(outside.annotation.HasSubtype());
    EXPECT_FALSE(outside.annotation.HasChangeLevel());
    EXPECT_FALSE(outside.annotation.HasMainHoleType());
    // An empty toolkit subscript is not set and keeps the attribute out.
    EXPECT_FALSE(outside.annotation.HasFunctionalSubscript());
    // This entity has no toolkit position, so the attribute "1,2,3" is used, and its numbers are
    // not scaled to metres.
    ExpectVector(outside.annotation.GetHotSpotPosition(), 1.0, 2.0, 3.0);
}

// Each case converts a locator that has one attribute and no toolkit values, so the outcome
// depends on that key and text alone.
TEST(PMILocator, AttributeTextsAreComparedWithTheirLetterCase)
{
    struct Case
    {
        const char* key;
        const char* text;
        std::function<bool(const Locator&)> expect;
    };
    // "ch" and "CH" are two different hole types, so ignoring letter case would merge them, and
    // "Ch" is neither. Single spellings may still be accepted, as "Medium" is for the change
    // level, while "HARD" is not.
    const Case cases[] = {
        {"mainholetype", "ch", [](const Locator& l) { return l.GetMainHoleType() == eAnn3DLocatorHoleTypeCh; }},
        {"mainholetype", "CH", [](const Locator& l) { return l.GetMainHoleType() == eAnn3DLocatorHoleTypeCH; }},
        {"mainholetype", "Ch", [](const Locator& l) { return !l.HasMainHoleType(); }},
        {"mainedgetype", "E", [](const Locator& l) { return l.GetMainEdgeType() == eAnn3DLocatorEdgeTypeEUpper; }},
        {"mainsurfacetype", "sk", [](const Locator& l) { return l.GetMainSurfaceType() == eAnn3DLocatorSurfaceTypeSk; }},
        {"mainrectslotfreeformtype", "H",
         [](const Locator& l) { return l.GetMainRectSlotFreeformType() == eAnn3DLocatorRectSlotFreeformTypeHUpper; }},
        {"coordinateplane", "xy", [](const Locator& l) { return !l.HasCoordinatePlane(); }},
        {"Symbol", "hole", [](const Locator& l) { return l.GetSymbol() == eAnn3DLocatorSymbolHole; }},
        {"subtype", "mechanicallyFastened",
         [](const Locator& l) { return l.GetSubtype() == eAnn3DLocatorSubtypeMechanicallyFastened; }},
        {"subtype", "fixing", [](const Locator& l) { return !l.HasSubtype(); }},
        {"changeLevel", "Medium", [](const Locator& l) { return l.GetChangeLevel() == eAnn3DLocatorChangeLevelMedium; }},
        {"changeLevel", "HARD", [](const Locator& l) { return !l.HasChangeLevel(); }},
        // Found only under its own name and lower-case form, never under "changeLevel".
        {"Change Level", "hard", [](const Locator& l) { return !l.HasChangeLevel(); }},
        {"functionalsubscript", "F2", [](const Locator& l) { return l.GetFunctionalSubscript() == String("F2"); }},
        {"pindirection", "0,1", [](const Locator& l) { return !l.HasPinDirection(); }},
        {"hotspotposition", "10,0,0", [](const Locator& l) { return l.GetHotSpotPosition().X() == 10.0; }},
    };
    for (const Case& c : cases)
    {
        // Inches are chosen so that scaling would show: the position "10,0,0" must stay 10.0 and
        // not become 0.254.
        LocatorOf converted(nullptr, {{c.key, c.text}}, RynkUnitsInches);
        EXPECT_TRUE(c.expect(converted.annotation)) << c.key << " = " << c.text;
        // A text that cannot be read only leaves its field unset; the conversion as a whole still
        // succeeds.
        EXPECT_TRUE(converted.result.Ok()) << c.key;
    }
}

// Three coordinated entities go in and the middle one has no items. Two come out, so "C" moves
// from index 2 to index 1.
TEST(PMILocator, TextsWithItemsAreAddedAndEmptyOnesLeftOut)
{
    LocatorOf converted([](RynkPMILocator* l) {
        AddText(l->addPartNumber(), "P-1");
        l->addNote(); // no items
        AddText(l->addCoordinatedEntity(), "A");
        l->addCoordinatedEntity();
        AddText(l->addCoordinatedEntity(), "C");
    });
    const Locator& l = converted.annotation;
    ASSERT_EQ(l.NumberOfPartNumbers(), 1u);
    EXPECT_EQ(FirstItem(l.GetPartNumber(0)), String("P-1"));
    EXPECT_EQ(l.NumberOfNotes(), 0u);
    ASSERT_EQ(l.NumberOfCoordinatedEntities(), 2u);
    EXPECT_EQ(FirstItem(l.GetCoordinatedEntity(1)), String("C"));
}

// A list from the toolkit replaces the attribute list as a whole: the diameters are 0.008 and
// 0.012, and the attribute "5" is not added to them.
TEST(PMIFastener, ToolkitListsAreScaledAndAttributeListsSetOnlyWhenTheyRead)
{
    FastenerOf toolkit(101, [](RynkPMIFastener* f) {
        f->addDiameter(8.0);
        f->addDiameter(12.0);
        // An explicit 0 counts as a toolkit value, so the attribute "1" must not turn the flag on.
        f->setThreaded(0);
        f->setSymbolType(RynkString(""));
        const double p[3] = {1.0, 2.0, 3.0};
        // Used for both position and axis direction: the position is scaled to 0.001, 0.002,
        // 0.003, the direction is kept as 1, 2, 3.
        f->setPosition(p);
        f->setAxisDirection(p);
        f->setDisplayType(1);
        f->setPrecision(2);
        f->addGeneralText(); // no items, still added
        AddText(f->addCoordinatedEntity(), "B");
        // Has no items and is dropped, leaving one coordinated entity. The general text above is
        // kept in the same situation.
        f->addCoordinatedEntity();
    }, {{"diameter", "5"}, {"threaded", "1"}, {"depth", "4,6"}});
    const Fastener& f = toolkit.annotation;
    ASSERT_EQ(f.GetDiameter().Count(), 2u);
    EXPECT_DOUBLE_EQ(f.GetDiameter()[0], 0.008);
    EXPECT_DOUBLE_EQ(f.GetDiameter()[1], 0.012);
    ASSERT_EQ(f.GetDepth().Count(), 2u); // no toolkit depths: the attribute, as written
    EXPECT_DOUBLE_EQ(f.GetDepth()[1], 6.0);
    // Presence is checked first, so that the false below is known to be a stored value.
    ASSERT_TRUE(f.HasThreaded());
    EXPECT_FALSE(f.GetThreaded());
    EXPECT_TRUE(f.HasSymbolType());
    ExpectVector(f.GetPosition(), 0.001, 0.002, 0.003);
    ExpectVector(f.GetAxisDirection(), 1.0, 2.0, 3.0);
    EXPECT_EQ(toolkit.display.GetDisplayType(), eAnn3DFastenerDisplayFlatToScreen);
    EXPECT_EQ(toolkit.display.GetPrecision(), 2);
    EXPECT_TRUE(f.HasGeneralText());
    EXPECT_EQ(f.NumberOfCoordinatedEntities(), 1u);

    struct Case
    {
        const char* text;
        std::vector<double> expected; // empty: no diameter set
    };
    // One bad entry discards the whole list, so "8,x" does not keep its 8, while the trailing
    // comma in "8," is accepted. Infinity and NaN are refused too, although common number parsers
    // read them.
    const Case cases[] = {{"8,12", {8.0, 12.0}}, {"8,", {8.0}}, {"", {}}, {"wide", {}}, {"8,x", {}}, {"2.5", {2.5}},
                          {"8,inf", {}},    {"nan", {}},  {"-infinity", {}}};
    for (const Case& c : cases)
    {
        FastenerOf attribute(101, nullptr, {{"diameter", c.text}});
        const varnel_api::Array<double> got = attribute.annotation.GetDiameter();
        EXPECT_EQ(attribute.annotation.HasDiameter(), !c.expected.empty()) << c.text;
        // Stops on a different count, because the loop below indexes the expected values by the
        // size of the list it got.
        ASSERT_EQ(got.Count(), c.expected.size()) << c.text;
        for (std::size_t i = 0; i < got.Count(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.text;
    }
}

TEST(PMIFastener, OneMadeFromAUserDefinedSymbolIsFilledFromItsAttributesOnly)
{
    // The keys are spelled in several ways, and "Symbol Type" is found with its space and
    // capitals. The axis direction has only two numbers, too few for a vector, and is expected to
    // stay unset.
    const Attributes attributes{{"Threaded", "yes"}, {"counterbored", "1"}, {"Symbol Type", "bolt"},
                                {"position", "1,2,3"}, {"axisdirection", "0,0"}, {"type", "hex"},
                                {"fastenersubtype", "M8"}};
    // The symbol is no toolkit fastener: read as one, the sanitizer build reports the cast.
    FastenerOf symbol(116, nullptr, attributes);
    const Fastener& f = symbol.annotation;
    // An unknown text still sets this flag, to false. It does not leave it unset, so both checks
    // are needed.
    ASSERT_TRUE(f.HasThreaded());
    EXPECT_FALSE(f.GetThreaded()); // "yes" is no true text
    EXPECT_TRUE(f.GetCounterbored());
    EXPECT_EQ(f.GetSymbolType(), String("bolt"));
    ExpectVector(f.GetPosition(), 1.0, 2.0, 3.0); // as written, not scaled
    EXPECT_FALSE(f.HasAxisDirection());
    EXPECT_EQ(f.GetType(), String("hex"));
    EXPECT_EQ(f.GetFastenerSubType(), String("M8"));
    // The display type was set from a toolkit field in the test above; with no toolkit fastener to
    // read, it stays unset.
    EXPECT_FALSE(symbol.display.HasDisplayType());
    EXPECT_TRUE(symbol.result.Ok());
}
