// Surface finish symbols of the PMI import: toolkit values first, attributes where the toolkit has none.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
// Runs the whole conversion in its constructor, so a test only gives the input and then reads
// finish, display and result. The document is declared before the reader that points to it, and so
// outlives it.
struct Converted
{
    // Fill sets the toolkit's own values and may be null for a test that uses attributes alone.
    // Both it and the attributes have to be applied before the map is built and the conversion
    // runs.
    Converted(void (*fill)(RynkPMISurfaceFinish*), const std::map<std::string, std::string>& attributes)
    {
        reader.Document = document.get();
        reader.CurrentUnits = RynkUnitsMillimeters;
        entity = static_cast<RynkPMISurfaceFinish*>(RynkEntityFactory::createPMI(102, nullptr));
        if (fill)
            fill(entity);
        for (const auto& [key, value] : attributes)
            entity->addAttrProperty(RynkString(key.c_str()), RynkString(value.c_str()), 0);
        GenericAttributeMap map;
        ValidationAttributeMap validation;
        reader.BuildGenericAttributeMap(entity, map, validation);
        result = reader.ConvertSurfaceFinish(entity, map, &finish, &display);
    }
    ~Converted() { entity->unref(); }
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    RYNReaderInternal reader{nullptr, nullptr};
    RynkPMISurfaceFinish* entity = nullptr;
    varnel60::SurfaceFinish finish;
    varnel60::SurfaceFinishDisplay display;
    varnel_api::Result result;
};
} // namespace

TEST(PMISurfaceFinish, AttributeTextsScaleOnlyInTheirPlainFormAndGivePrecision)
{
    // A measured text with six decimals is scaled from millimeters: "3.200000" becomes "0.003200".
    // "6.30" is not in that form and stays as written. The lay and all-around texts used here are
    // not accepted and leave their fields unset.
    Converted c(nullptr, {{"Roughness", "3.200000"}, {"MaxRoughness", "6.30"}, {"Roughness2", "1.000000"},
                          {"UpperDelta", "0.5"}, {"Direction", "0,0,1"}, {"Lay", "userDefined"},
                          {"AllAround", "yes"}, {"Standard", "DIN"}, {"Type", "MRR"}});
    EXPECT_EQ(c.finish.GetRoughness(), String("0.003200"));
    EXPECT_EQ(c.finish.GetMaxRoughness(), String("6.30"));
    EXPECT_EQ(c.finish.GetRoughness2(), String("0.001000"));
    // Measured texts alone give precision: "3.200000" has the most decimals.
    EXPECT_EQ(c.display.GetPrecision(), 6);
    String delta;
    EXPECT_TRUE(c.finish.GetAttributeValue(String("upperDelta"), delta));
    EXPECT_EQ(delta, String("0.5")); // written as it stands, not scaled
    EXPECT_DOUBLE_EQ(c.finish.GetDirection().Z(), 1.0);
    EXPECT_FALSE(c.finish.HasLay());
    EXPECT_FALSE(c.finish.HasAllAround());
    EXPECT_EQ(c.finish.GetStandard(), varnel60::eAnn3DSurfaceFinishStandardTypeDIN);
    EXPECT_EQ(c.finish.GetType(), varnel60::eAnn3DSurfaceFinishMRR);
    EXPECT_TRUE(c.result.Ok());

    // Roughness2 is a measured text too, but on its own it gives no precision.
    Converted none(nullptr, {{"Roughness2", "1.5"}});
    EXPECT_FALSE(none.display.HasPrecision());

    // A text ending in its point has no decimals, whatever stands before the point.
    Converted trailing(nullptr, {{"Roughness", "12."}, {"MaxRoughness", "6.3"}});
    // "12." counts as zero decimals, so the 1 comes from "6.3".
    EXPECT_EQ(trailing.display.GetPrecision(), 1);
}

TEST(PMISurfaceFinish, ToolkitValuesWinAndOutOfTableCodesBlockTheAttributes)
{
    Converted c(
        [](RynkPMISurfaceFinish* f) {
            // A roughness from the toolkit is text and is kept as it stands, even in the
            // six-decimal form that would be scaled in an attribute. The upper delta is a number
            // and is scaled, from 0.5 to 0.0005.
            f->setRoughness(RynkString("3.200000"));
            f->setUpperDelta(0.5);
            // The codes 9 for the standard, 0 for the modifier and 5 for the type have no
            // counterpart. Each leaves its field unset, and the attribute of the same name does
            // not step in, though "ISO" alone would be a candidate. Lay 7 does have one, so it
            // wins over "radial".
            f->setStandard(9);
            f->setModifier(0);
            f->setLay(7);
            f->setType(5);
            f->setParenthesis(3);
            f->setZeroToleranceDisplay(4);
            f->setPrecision(3);
        },
        {{"Roughness", "9.000000"}, {"Standard", "ISO"}, {"Modifier", "1"}, {"Type", "basic"}, {"Lay", "radial"}});
    EXPECT_EQ(c.finish.GetRoughness(), String("3.200000"));
    EXPECT_DOUBLE_EQ(c.finish.GetUpperDelta(), 0.0005);
    EXPECT_FALSE(c.finish.HasStandard());
    EXPECT_FALSE(c.finish.HasModifier());
    EXPECT_FALSE(c.finish.HasType());
    EXPECT_EQ(c.finish.GetLay(), varnel60::eAnn3DSurfaceFinishLayUserDefined);
    EXPECT_EQ(c.display.GetParenthesis(), varnel60::eAnn3DParenthesisEnumBoth);
    EXPECT_FALSE(c.display.HasZeroToleranceDisplay());
    // The toolkit's precision is used directly; the six decimals of the roughness text do not
    // override it.
    EXPECT_EQ(c.display.GetPrecision(), 3);
}

TEST(PMISurfaceFinish, ProcessTextComesFromTheToolkitOrElseTheAttributes)
{
    // The items are numbered from 1, and each has either a content or a symbol.
    const std::map<std::string, std::string> keys = {
        {"ProcessText_NumTextItems", "2"}, {"ProcessText_Item_1_Content", "GRIND"},
        {"ProcessText_Item_2_Symbol", "diameter"}};
    Converted fromMap(nullptr, keys);
    ASSERT_TRUE(fromMap.finish.HasProcessText());
    varnel60::Ann3DText* text = fromMap.finish.GetProcessText();
    ASSERT_EQ(text->NumberOfItems(), 2u);
    EXPECT_EQ(text->GetItem(0)->GetContentText(), String("GRIND"));
    String symbol;
    // A symbol is stored as an attribute of the item and leaves its content unset, so code that
    // reads contents alone would miss it.
    EXPECT_TRUE(text->GetItem(1)->GetAttributeValue(String("symbol"), symbol));
    EXPECT_FALSE(text->GetItem(1)->HasContent());

    // A toolkit text with no items adds nothing, and the attributes are not consulted.
    Converted empty([](RynkPMISurfaceFinish* f) { f->addProcessText(); }, keys);
    EXPECT_FALSE(empty.finish.HasProcessText());

    // A count far beyond the attributes makes no more items than there are attributes.
    Converted huge(nullptr, {{"ProcessText_NumTextItems", "2000000000"}});
    // The text is still created although no key describes an item. The limit of 10 is deliberately
    // loose: it shows that the count was cut down without fixing the exact number.
    ASSERT_TRUE(huge.finish.HasProcessText());
    EXPECT_LT(huge.finish.GetProcessText()->NumberOfItems(), 10u);
}
