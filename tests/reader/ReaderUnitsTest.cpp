/*
 * Checks how the reader brings toolkit units to metres and how it gathers part transforms.
 * GetUnitFactor gives the factor for one unit, MakeUnitTransform wraps it in a matrix where one is
 * needed, and PrepareUnits walks the tree beforehand so that ConvertTransform can use inherited
 * units. The methods are called directly on small hand-made trees, without a whole read. Warnings
 * arrive through the global message handler, whose callback here fills a list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "messages/LoggingSetup.h"
#include "messages/MessageHandler.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// The callback is a plain function without state of its own, so the texts it receives are gathered
// in a variable of this file.
std::vector<std::string> g_warnings;
void Warned(const char* text)
{
    // Stores a copy as std::string, so the list does not depend on how long the handler's text
    // lives.
    g_warnings.push_back(text);
}
} // namespace

TEST(ReaderUnits, AnUnknownUnitCodeIsWarnedAboutAndCountsAsMetres)
{
    varnel_api::Configuration config;
    // The handler is global and has to be set up before a callback can be attached to it.
    SetupMessageHandler(&config);
    ASSERT_NE(GetMessageHandler(), nullptr);
    GetMessageHandler()->SetWarningCallback(Warned);
    RYNReaderInternal reader(nullptr, nullptr);
    // Starts at 0, so that the 1.0 below proves the factor was written for the unknown code as
    // well.
    double factor = 0;
    Result out;
    EXPECT_TRUE(reader.GetUnitFactor(out, static_cast<RynkUnits>(12), factor).Ok());
    EXPECT_EQ(factor, 1.0);
    reader.GetUnitFactor(out, RynkUnitsFeet, factor);
    // Twelve inches of 0.0254 m, about 0.3048. The comparison is exact, so the expected value is
    // formed by the same product.
    EXPECT_EQ(factor, 0.0254 * 12);
    // Comparing the whole list also shows that the known unit, feet, added no warning.
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Unexpected case encountered: RynkUnits = 12"});
    EXPECT_EQ(RYNReader::LengthUnitName(RynkUnitsMils), String("mils"));
    EXPECT_EQ(RYNReader::MassUnitName(RynkMassUnitsOunces), String("ounces"));
}

// A null transform means that nothing has to be scaled. Unknown units are treated like metres
// here.
TEST(ReaderUnits, UnitTransformsOnlyForUnitsOtherThanMetres)
{
    RYNReaderInternal reader(nullptr, nullptr);
    for (RynkUnits units : {RynkUnitsUnknown, RynkUnitsMeters})
    {
        // A non-null start value shows that the call clears the pointer rather than leaving it
        // alone.
        varnel60::Transform* transform = reinterpret_cast<varnel60::Transform*>(1);
        Result out;
        EXPECT_TRUE(reader.MakeUnitTransform(out, units, &transform).Ok());
        EXPECT_EQ(transform, nullptr) << units;
    }
    varnel60::Transform* transform = nullptr;
    Result out;
    reader.MakeUnitTransform(out, RynkUnitsMillimeters, &transform);
    ASSERT_NE(transform, nullptr);
    varnel_api::Array<double> m;
    transform->GetContent(m);
    // The factor stands at 0, 5 and 10, the diagonal, and the last element stays 1. Scaling that
    // one too would cancel the effect.
    const double expected[16] = {0.001, 0, 0, 0, 0, 0.001, 0, 0, 0, 0, 0.001, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
    delete transform;
}

TEST(ReaderUnits, PlacementsTakeTheUnitsOfTheUnitPass)
{
    varnel_api::Configuration config;
    // Both options are needed for this case: one switches the unit pass on, the other lets a node
    // without units take those of its children.
    config.Set(String("adapters/RYN/import/adjustRYNUnits"), String("TRUE"));
    config.Set(String("adapters/RYN/import/unknownRYNUnits"), String("inheritFromChildren"));
    ConfigOptionList options;
    BuildConfigOptions(options, &config);
    RYNReaderInternal reader(&options, nullptr);
    // A root without units over parts in inches reads as inches.
    RynkAssembly* root = RynkEntityFactory::createAssembly("r");
    RynkPart* part = RynkEntityFactory::createPart("p");
    part->setUnits(RynkUnitsInches);
    root->addChild(part);
    // The root holds its own reference to the part, so the part stays usable below.
    part->unref();
    Result out;
    // Has to run before ConvertTransform, which relies on the units settled here.
    reader.PrepareUnits(out, root);
    ASSERT_TRUE(reader.UnitInheritance);
    EXPECT_EQ(*reader.InheritedUnitsMap->Find(root), RynkUnitsInches);
    const double e[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    RynkTransform* t = RynkEntityFactory::createTransform(e);
    varnel60::Transform* converted = nullptr;
    reader.ConvertTransform(out, part, t, &converted);
    ASSERT_NE(converted, nullptr);
    varnel_api::Array<double> m;
    converted->GetContent(m);
    // The 10 inches in the toolkit's element 12 come out as 10 * 0.0254 = 0.254 at index 3. The
    // schema's transform lists the matrix by rows where the toolkit lists it by columns, so the
    // conversion transposes as well as scales.
    EXPECT_DOUBLE_EQ(m[3], 0.254);
    delete converted;
    t->unref();
    root->unref();

    // Without the options the pass leaves units as declared.
    RYNReaderInternal plain(nullptr, nullptr);
    // A null root is accepted when the pass is off. The map is not created then, so
    // UnitInheritance has to be checked before the map is used.
    plain.PrepareUnits(out, nullptr);
    EXPECT_FALSE(plain.UnitInheritance);
    EXPECT_EQ(plain.InheritedUnitsMap, nullptr);
}

// A part transform is kept when the entity carries a matrix and exactly one association is listed
// for it. The calls take away one condition at a time before the last one meets both.
TEST(ReaderUnits, PartTransformsNeedOneAssociationAndAMatrix)
{
    RYNReaderInternal reader(nullptr, nullptr);
    RynkPMIGenericEntity* entity = static_cast<RynkPMIGenericEntity*>(
        RynkEntityFactory::createPMI(RynkTypeId::PMIGenericEntity, nullptr));
    entity->setPMIType(276, "Part Transform");
    entity->addAttrProperty("RelativeTransform", "1", 6);
    RynkPMIReference reference(55, 3, RynkString());
    AssociationInfo first(reference, 11, nullptr), second(reference, 11, nullptr);
    varnel_api::Array<AssociationInfo*> one, two;
    one.Append(&first);
    two.Append(&first);
    two.Append(&second);
    AssociationInfoMap associations;
    // The list is found by "99_" and the id passed in: 7 finds one association, 8 finds two and 9
    // finds none. The map holds bare pointers, so records and arrays can live on the stack.
    associations.Add(String("99_7"), &one);
    associations.Add(String("99_8"), &two);

    reader.CollectPartTransforms(entity, associations, 7);
    EXPECT_EQ(reader.PartTransforms, nullptr) << "no TRANSFORMATION_MATRIX";
    entity->addAttrProperty("TRANSFORMATION_MATRIX", "1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1", 6);
    reader.CollectPartTransforms(entity, associations, 8);
    reader.CollectPartTransforms(entity, associations, 9);
    EXPECT_EQ(reader.PartTransforms, nullptr) << "two associations, or none";
    reader.CollectPartTransforms(entity, associations, 7);
    ASSERT_NE(reader.PartTransforms, nullptr);
    PartTransformInfo** info = reader.PartTransforms->Find(7);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE((*info)->IsRelative());
    ASSERT_NE((*info)->GetTransform(), nullptr);
    // Element 12 is the x translation exactly as the text gives it. No unit factor is applied at
    // this stage.
    EXPECT_EQ((*info)->GetTransform()->elements()[12], 5.0);
    int type = 0;
    (*info)->GetReference().getEntityType(type);
    EXPECT_EQ(type, 55);
    // The reader's destructor frees the records left in this map, so after deleting one by hand
    // the map has to be cleared, or the record would be freed twice.
    delete *info;
    reader.PartTransforms->Clear();
    entity->unref();
}
