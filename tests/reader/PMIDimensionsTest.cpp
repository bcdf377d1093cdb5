// Validation values and dimensions of the PMI import.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
struct Fixture
{
    Fixture()
    {
        reader.Document = document.get();
        reader.CurrentUnits = RynkUnitsMillimeters;
        reader.ValidationEnabled = 1;
        reader.CurrentValidationGroup = document->AddValidationPropertyGroup();
    }
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    RYNReaderInternal reader{nullptr, nullptr};
};
} // namespace

TEST(PMIValidation, NamesMakeTheirObjectsOrNothing)
{
    const struct
    {
        const char* name;
        bool onNode;
        int classId; // 0: nothing
    } rows[] = {
        {"CAD_PMI_COUNT", true, varnelClassValidationCount},
        {"CAD_MV_COUNT", true, varnelClassValidationCount},
        {"CAD_PMI_COUNT_NOTE", true, varnelClassValidationCount},
        {"CAD_PMI_COUNT_USERDEFINEDSYMBOL", true, varnelClassValidationCount},
        {"CAD_PMI_COUNT_NOTES", true, 0},
        {"XCAD_PMI_COUNT_NOTE", true, 0},
        {"CAD_PMI_COUNTER", true, 0},
        {"CAD_PMI_POLYLINE_LENGTH", false, varnelClassValidationLength},
        {"CAD_PMI_POLYLINE_LENGTH", true, 0},
        {"CAD_PMI_CENTROID", false, varnelClassValidationCentroid},
        {"CAD_PMI_CENTROID", true, 0},
        {"CAD_PMI_ATTACHED_GEOM_AREA", false, varnelClassValidationSurfaceArea},
        {"CAD_PMI_ASSOCIATED_GEOM_AREA", true, 0},
        {"CAD_PMI_AREA_COUNT", false, 0},
        {"PMI_FIDELITY_VERSION", true, 0},
    };
    for (const auto& row : rows)
    {
        Fixture f;
        varnel60::ProductRevisionView node;
        varnel60::Ann3DInstance instance;
        varnel_api::Object* owner = row.onNode ? static_cast<varnel_api::Object*>(&node) : &instance;
        std::unique_ptr<varnel_api::Object> made(f.reader.CreateValidationProperty(owner, RynkString(row.name)));
        if (row.classId == 0)
            EXPECT_EQ(made, nullptr) << row.name;
        else
            EXPECT_TRUE(made && made->Is(row.classId)) << row.name;
    }
    Fixture off;
    off.reader.ValidationEnabled = 0;
    varnel60::Ann3DInstance instance;
    EXPECT_EQ(off.reader.CreateValidationProperty(&instance, RynkString("CAD_PMI_COUNT")), nullptr);
}

TEST(PMIValidation, ValueTextsAreAttachedOnlyWhenTheyRead)
{
    const struct
    {
        const char* name;
        const char* text;
        bool attached;
        double value; // count, length or area value, or centroid x in metres
        const char* unit;
    } rows[] = {
        {"CAD_PMI_COUNT_NOTE", "12", true, 12, ""},
        {"CAD_PMI_COUNT", "abc", false, 0, ""},
        {"CAD_PMI_COUNT", "12 notes", false, 0, ""},
        {"CAD_PMI_COUNT", "", false, 0, ""},
        {"CAD_PMI_POLYLINE_LENGTH", "12.5 millimeters", true, 12.5, "millimeters"},
        {"CAD_PMI_ATTACHED_GEOM_AREA", "3 mm", true, 3, "mm"},
        {"CAD_PMI_ATTACHED_GEOM_AREA", "3", false, 0, ""},
        {"CAD_PMI_ATTACHED_GEOM_AREA", "x mm", false, 0, ""},
        {"CAD_PMI_CENTROID", "1 2 3", true, 0.001, ""},
        {"CAD_PMI_CENTROID", "1 2", false, 0, ""},
    };
    for (const auto& row : rows)
    {
        Fixture f;
        auto* instance = new varnel60::Ann3DInstance(f.document.get());
        varnel_api::Object* made = f.reader.CreateValidationProperty(instance, RynkString(row.name));
        ASSERT_NE(made, nullptr) << row.name;
        f.reader.SetValidationValue(instance, made, RynkString(row.text));
        varnel60::ValidationPropertyGroup* group = f.reader.CurrentValidationGroup;
        ASSERT_EQ(group->NumberOfProperties(), row.attached ? 1u : 0u) << row.name << " '" << row.text << "'";
        if (!row.attached)
            continue;
        varnel_api::Object* property = group->GetProperty(0);
        if (property->Is(varnelClassValidationCount))
            EXPECT_EQ(varnel60::ValidationCount::Cast(property)->GetValue(), static_cast<int>(row.value));
        else if (property->Is(varnelClassValidationCentroid))
        {
            const varnel_api::Vector v = varnel60::ValidationCentroid::Cast(property)->GetValue();
            EXPECT_DOUBLE_EQ(v.X(), 0.001);
            EXPECT_DOUBLE_EQ(v.Z(), 0.003);
        }
        else
        {
            varnel60::ValueWithUnit* v =
                property->Is(varnelClassValidationLength)
                    ? varnel60::ValidationLength::Cast(property)->GetValueWithUnit()
                    : varnel60::ValidationSurfaceArea::Cast(property)->GetValueWithUnit();
            ASSERT_NE(v, nullptr);
            EXPECT_DOUBLE_EQ(v->GetValue(), row.value);
            // The reader's one Unit of that name ("mm" of an area is "mm^2").
            const bool area = property->Is(varnelClassValidationSurfaceArea);
            ASSERT_NE(v->ResolveUnitURI(), nullptr);
            EXPECT_EQ(v->ResolveUnitURI(), f.reader.GetPoweredLengthUnit(String(row.unit), area ? 2 : 1))
                << row.name;
        }
        EXPECT_EQ(instance->NumberOfPropertyURIs(), 1u);
    }
}

TEST(PMIValidation, OneGroupPerVersionText)
{
    Fixture f;
    f.reader.CurrentValidationGroup = nullptr;
    const struct
    {
        int version;       // -1: none by the toolkit
        int kind;          // property kind, -1 none
        const char* value; // property value
    } nodes[] = {{2, -1, ""}, {-1, 0, "2"}, {-1, 0, "02"}, {-1, 1, "2"}, {-1, 2, "2.0"}};
    std::vector<varnel60::ValidationPropertyGroup*> groups;
    for (const auto& row : nodes)
    {
        RynkHierarchy* node = RynkEntityFactory::createPart(RynkString("p"));
        if (row.version >= 0)
            node->setPMIFidelityVersion(row.version);
        const RynkString key("PMI_FIDELITY_VERSION");
        if (row.kind == 0)
            node->addProperty(RynkEntityFactory::createProperty(key, RynkString(row.value), 0, 0));
        else if (row.kind == 1)
            node->addProperty(RynkEntityFactory::createProperty(key, 2, 0, 0));
        else if (row.kind == 2)
            node->addProperty(RynkEntityFactory::createProperty(key, 2.0f, 0, 0));
        varnel60::ProductRevisionView view;
        f.reader.ConvertNodeValidation(node, &view, 0);
        groups.push_back(f.reader.CurrentValidationGroup);
        node->unref();
    }
    ASSERT_NE(groups[0], nullptr);
    EXPECT_EQ(groups[0]->GetVersion(), String("2"));
    EXPECT_EQ(groups[1], groups[0]);
    ASSERT_NE(groups[2], nullptr);
    EXPECT_NE(groups[2], groups[0]);
    EXPECT_EQ(groups[2]->GetVersion(), String("02"));
    EXPECT_EQ(groups[3], groups[0]);
    EXPECT_EQ(groups[4], nullptr);
}

TEST(PMIDimensions, ValuesAreScaledUnlessAngular)
{
    const struct
    {
        int type; // -1: the getter fails
        const char* typeAttribute;
        bool fromToolkit;
        double expected;
        const char* xml; // the "value" attribute expected instead, or ""
    } rows[] = {
        {1, "", true, 0.025, ""},
        {2, "", true, 25, ""},
        {-1, "", true, 0.025, ""},
        {-1, "angular", true, 25, ""},
        {-1, "linear", true, 0.025, ""},
        {1, "", false, 25, "25"},
        {1, "", false, 0, ""}, // "Value" that is no number: skipped
    };
    for (std::size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
    {
        const auto& row = rows[i];
        Fixture f;
        auto* d = static_cast<RynkPMIDimension*>(RynkEntityFactory::createPMI(100, nullptr));
        if (row.type >= 0)
            d->setType(row.type);
        if (*row.typeAttribute)
            d->addAttrProperty(RynkString("Type"), RynkString(row.typeAttribute), 0);
        if (row.fromToolkit)
            d->setValue(25.0);
        else
            d->addAttrProperty(RynkString("Value"), RynkString(*row.xml ? row.xml : "25 mm"), 0);
        GenericAttributeMap map;
        ValidationAttributeMap validation;
        f.reader.BuildGenericAttributeMap(d, map, validation);
        varnel60::Dimension dim;
        varnel60::DimensionDisplay display;
        const varnel_api::Result result = f.reader.ConvertDimension(d, map, &dim, &display);
        if (row.fromToolkit)
            EXPECT_DOUBLE_EQ(dim.GetValue(), row.expected) << i;
        else
        {
            EXPECT_EQ(dim.HasValue(), *row.xml != 0) << i;
            if (dim.HasValue())
            {
                EXPECT_DOUBLE_EQ(dim.GetValue(), row.expected) << i; // unscaled
            }
            String xml;
            dim.GetAttributeValue(String("value"), xml);
            EXPECT_EQ(xml, String(row.xml)) << i;
            EXPECT_EQ(result.NumberOfErrors(), *row.xml ? 0u : 1u) << i;
        }
        d->unref();
    }
}
