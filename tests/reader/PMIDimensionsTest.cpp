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
// A reader ready for PMI conversion without a file behind it. With millimetres as the current
// unit, lengths that the reader scales come out times 0.001, so 25 becomes 0.025.
struct Fixture
{
    Fixture()
    {
        reader.Document = document.get();
        reader.CurrentUnits = RynkUnitsMillimeters;
        reader.ValidationEnabled = 1;
        // Attached validation properties land in this group, where the tests count them. A test
        // that wants the reader to find its own group clears the pointer first.
        reader.CurrentValidationGroup = document->AddValidationPropertyGroup();
    }
    // Declared before the reader, so it exists when the constructor body hands it over and is
    // destroyed after the reader that points to it.
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    // Neither options nor a log are given, so the conversions tested here have to work without
    // them.
    RYNReaderInternal reader{nullptr, nullptr};
};
} // namespace

// A name has to match as a whole: "CAD_PMI_COUNT_NOTE" makes a count, while a trailing S, a
// leading X or "COUNTER" makes nothing. The owner matters as well, since polyline length and
// centroid make an object for an annotation instance but nothing for a node.
TEST(PMIValidation, NamesMakeTheirObjectsOrNothing)
{
    const struct
    {
        const char* name;
        // Chooses the owner passed in: a product revision view if true, an annotation instance if
        // false.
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
        // A new fixture for each row, so that no group or unit made for one name can affect the
        // next.
        Fixture f;
        varnel60::ProductRevisionView node;
        varnel60::Ann3DInstance instance;
        // The cast gives both branches of the conditional a common type; the two classes alone
        // would not offer one.
        varnel_api::Object* owner = row.onNode ? static_cast<varnel_api::Object*>(&node) : &instance;
        // The object is not attached to anything in this test, so the test owns it and the pointer
        // deletes it.
        std::unique_ptr<varnel_api::Object> made(f.reader.CreateValidationProperty(owner, RynkString(row.name)));
        if (row.classId == 0)
            EXPECT_EQ(made, nullptr) << row.name;
        else
            EXPECT_TRUE(made && made->Is(row.classId)) << row.name;
    }
    Fixture off;
    // Undoes what the Fixture constructor set; with validation off the name is refused before it
    // can make an object.
    off.reader.ValidationEnabled = 0;
    varnel60::Ann3DInstance instance;
    EXPECT_EQ(off.reader.CreateValidationProperty(&instance, RynkString("CAD_PMI_COUNT")), nullptr);
}

// A value text has to read completely. "12" is a count, but "12 notes", "abc" and the empty text
// are not; an area needs a number and a unit, so "3" alone fails; a centroid needs three numbers,
// so "1 2" fails. A text that does not read leaves the group empty.
TEST(PMIValidation, ValueTextsAreAttachedOnlyWhenTheyRead)
{
    const struct
    {
        const char* name;
        const char* text;
        bool attached;
        // Lengths and areas keep the number as written, because their unit is stored beside it. A
        // centroid has no unit of its own and is scaled, so 1 mm becomes 0.001.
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
        // The group is new in each round, so its size alone tells whether the property was
        // attached. It is an ASSERT because GetProperty(0) below needs an entry.
        ASSERT_EQ(group->NumberOfProperties(), row.attached ? 1u : 0u) << row.name << " '" << row.text << "'";
        if (!row.attached)
            continue;
        varnel_api::Object* property = group->GetProperty(0);
        // The value sits in a different place for each class: an integer for counts, a vector for
        // centroids, and a value with unit for lengths and areas.
        if (property->Is(varnelClassValidationCount))
            EXPECT_EQ(varnel60::ValidationCount::Cast(property)->GetValue(), static_cast<int>(row.value));
        else if (property->Is(varnelClassValidationCentroid))
        {
            const varnel_api::Vector v = varnel60::ValidationCentroid::Cast(property)->GetValue();
            // "1 2 3" in millimetres gives 0.001 for x and 0.003 for z; checking both ends shows
            // that the order of the coordinates is kept.
            EXPECT_DOUBLE_EQ(v.X(), 0.001);
            EXPECT_DOUBLE_EQ(v.Z(), 0.003);
        }
        else
        {
            // Length and area differ only in their class here; from this point on they are checked
            // alike through the shared value type.
            varnel60::ValueWithUnit* v =
                property->Is(varnelClassValidationLength)
                    ? varnel60::ValidationLength::Cast(property)->GetValueWithUnit()
                    : varnel60::ValidationSurfaceArea::Cast(property)->GetValueWithUnit();
            ASSERT_NE(v, nullptr);
            EXPECT_DOUBLE_EQ(v->GetValue(), row.value);
            // The reader's one Unit of that name ("mm" of an area is "mm^2").
            const bool area = property->Is(varnelClassValidationSurfaceArea);
            ASSERT_NE(v->ResolveUnitURI(), nullptr);
            // Compares pointers, not contents: asking for the same name and power again must
            // return the unit that the value already refers to. The power is 2 for areas and 1 for
            // lengths.
            EXPECT_EQ(v->ResolveUnitURI(), f.reader.GetPoweredLengthUnit(String(row.unit), area ? 2 : 1))
                << row.name;
        }
        // Being in the group is not enough; the instance has to refer to the property as well, and
        // exactly once.
        EXPECT_EQ(instance->NumberOfPropertyURIs(), 1u);
    }
}

// Groups are told apart by the version as text. The toolkit's 2, the string "2" and the integer 2
// share one group, while "02" gets its own although it is the same number. A real 2.0 is not
// accepted as a version and leaves no current group.
TEST(PMIValidation, OneGroupPerVersionText)
{
    // One fixture serves all the rows, since the test is about groups being found again from node
    // to node.
    Fixture f;
    // Drops the group of the Fixture constructor, so that each group seen below was chosen by
    // ConvertNodeValidation.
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
        // For -1 the setter is not called, which leaves the version to the property.
        if (row.version >= 0)
            node->setPMIFidelityVersion(row.version);
        const RynkString key("PMI_FIDELITY_VERSION");
        // The type of the value argument picks the overload and with it the kind of the property:
        // string, integer or float. The last two use a fixed 2, so row.value counts only for
        // strings.
        RynkProperty* property = row.kind == 0   ? RynkEntityFactory::createProperty(key, RynkString(row.value), 0, 0)
                                 : row.kind == 1 ? RynkEntityFactory::createProperty(key, 2, 0, 0)
                                 : row.kind == 2 ? RynkEntityFactory::createProperty(key, 2.0f, 0, 0)
                                                 : nullptr;
        if (property)
        {
            node->addProperty(property);
            // The node keeps the property alive from here on, so the test gives up its own
            // reference.
            property->unref();
        }
        varnel60::ProductRevisionView view;
        f.reader.ConvertNodeValidation(node, &view, 0);
        // Recorded after each node. The last row follows one that had a group, so its null shows
        // that the pointer is cleared and not left over from the node before.
        groups.push_back(f.reader.CurrentValidationGroup);
        node->unref();
    }
    // An ASSERT, because the group is dereferenced in the next line and serves as the reference
    // for the comparisons after it.
    ASSERT_NE(groups[0], nullptr);
    EXPECT_EQ(groups[0]->GetVersion(), String("2"));
    EXPECT_EQ(groups[1], groups[0]);
    ASSERT_NE(groups[2], nullptr);
    EXPECT_NE(groups[2], groups[0]);
    EXPECT_EQ(groups[2]->GetVersion(), String("02"));
    EXPECT_EQ(groups[3], groups[0]);
    EXPECT_EQ(groups[4], nullptr);
}

// Type 2 is angular and keeps 25, type 1 is scaled to 0.025. If the toolkit gives no type, the
// "Type" attribute decides, and without that the value is scaled as well. A value that comes from
// the "Value" attribute is taken as it stands, even for type 1.
TEST(PMIDimensions, ValuesAreScaledUnlessAngular)
{
    const struct
    {
        int type; // -1: the getter fails
        const char* typeAttribute;
        // True puts 25 into the toolkit's own value; false leaves that unset and supplies a
        // "Value" attribute instead.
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
        // The static_cast is not checked at run time, so the kind number passed to createPMI has
        // to belong to the class named. This holds for each createPMI call below.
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
        // Must run after the attributes have been added and before the conversion, which sees the
        // attributes through this map.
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
            // If the attribute is missing, xml keeps its initial empty text, which is what the
            // failing row expects.
            dim.GetAttributeValue(String("value"), xml);
            EXPECT_EQ(xml, String(row.xml)) << i;
            // The skipped value is not silent: it adds exactly one error to the result.
            EXPECT_EQ(result.NumberOfErrors(), *row.xml ? 0u : 1u) << i;
        }
        d->unref();
    }
}

// Codes 3 and 4 swap their meaning between the two kinds: 3 is above the stub for a dimension and
// after it for a fit designation, and 4 the other way round. Code 9, outside the table, falls back
// to above the stub for both, so the two mappings cannot be merged.
TEST(PMIDimensions, TextLeaderPositionsOfDimensionsAndFitDesignationsDiffer)
{
    using varnel60::eAnn3DTextLeaderPositionEnum;
    const struct
    {
        int code;
        eAnn3DTextLeaderPositionEnum dimension;
        eAnn3DTextLeaderPositionEnum fit;
    } rows[] = {
        {0, varnel60::eAnn3DTextLeaderPositionEnumNone, varnel60::eAnn3DTextLeaderPositionEnumNone},
        {2, varnel60::eAnn3DTextLeaderPositionEnumAfterLeader, varnel60::eAnn3DTextLeaderPositionEnumAfterLeader},
        {3, varnel60::eAnn3DTextLeaderPositionEnumAboveStub, varnel60::eAnn3DTextLeaderPositionEnumAfterStub},
        {4, varnel60::eAnn3DTextLeaderPositionEnumAfterStub, varnel60::eAnn3DTextLeaderPositionEnumAboveStub},
        {9, varnel60::eAnn3DTextLeaderPositionEnumAboveStub, varnel60::eAnn3DTextLeaderPositionEnumAboveStub},
    };
    for (const auto& row : rows)
    {
        Fixture f;
        // An empty map: the values come from the toolkit entity alone, with no attributes to fall
        // back on.
        GenericAttributeMap none;
        auto* d = static_cast<RynkPMIDimension*>(RynkEntityFactory::createPMI(100, nullptr));
        d->setTextLeaderPosition(row.code);
        varnel60::Dimension dim;
        varnel60::DimensionDisplay display;
        f.reader.ConvertDimension(d, none, &dim, &display);
        EXPECT_EQ(display.GetTextLeaderPosition(), row.dimension) << row.code;
        d->unref();

        // The same code goes into a fit designation, inside the same round, so that both readings
        // of one code stand side by side.
        auto* fit = static_cast<RynkPMIFitDesignation*>(RynkEntityFactory::createPMI(137, nullptr));
        fit->setTextLeaderPosition(row.code);
        fit->setValue(25.0);
        varnel60::FitDesignation host;
        varnel60::FitDesignationDisplay fitDisplay;
        f.reader.ConvertFitDesignation(fit, &host, &fitDisplay);
        EXPECT_EQ(fitDisplay.GetTextLeaderPosition(), row.fit) << row.code;
        EXPECT_DOUBLE_EQ(host.GetValue(), 25.0); // no unit factor
        fit->unref();
    }
}

// Three dimensions go through one reader. The first and the third name the same unit and must end
// up with the same Unit object, while "inches" gets another.
TEST(PMIDimensions, DualUnitsAreSharedAndNamedByTheirText)
{
    Fixture f;
    GenericAttributeMap none;
    varnel60::Unit* units[3] = {};
    const char* names[] = {"millimeters", "inches", "millimeters"};
    for (int i = 0; i < 3; ++i)
    {
        auto* d = static_cast<RynkPMIDimension*>(RynkEntityFactory::createPMI(100, nullptr));
        d->setDualUnits(RynkString(names[i]));
        varnel60::Dimension dim;
        varnel60::DimensionDisplay display;
        f.reader.ConvertDimension(d, none, &dim, &display);
        // The display ends with this round, but the unit is read after the loop; it therefore must
        // not belong to the display that refers to it.
        units[i] = varnel60::Unit::Cast(display.ResolveDualUnitURI());
        d->unref();
    }
    ASSERT_NE(units[0], nullptr);
    EXPECT_EQ(units[0], units[2]);
    // "millimeters" is expressed as a metre with the prefix Milli, whereas "inches" becomes a
    // general unit that carries the text as its name.
    ASSERT_EQ(units[0]->NumberOfMetres(), 1u);
    EXPECT_EQ(units[0]->GetMetre(0)->GetPrefix().GetName(), String("Milli"));
    ASSERT_EQ(units[1]->NumberOfGeneralUnits(), 1u);
    EXPECT_EQ(units[1]->GetGeneralUnit(0)->GetName(), String("inches"));
}

TEST(PMIDimensions, CalloutListsItsParameterInstancesInOrder)
{
    Fixture f;
    auto* callout = static_cast<RynkPMICalloutDimension*>(RynkEntityFactory::createPMI(141, nullptr));
    // Code 1 is a depth, and 28 has no counterpart and maps to Unset. It is included to show that
    // an unmapped parameter is still listed and does not shift the others.
    const int parameters[] = {0, 1, 28};
    for (int p : parameters)
    {
        RynkPMIParameterDimension* parameter = callout->addParameterDimension();
        parameter->setParameter(p);
        // Each value depends on its code, giving 10, 11 and 38, so an instance that is out of
        // order shows up as a wrong value.
        parameter->setValue(10.0 + p);
    }
    GenericAttributeMap none;
    varnel60::CalloutDimension dim;
    varnel60::CalloutDimensionDisplay display;
    varnel60::CalloutDimensionInstance instance;
    f.reader.ConvertCalloutDimension(callout, none, &dim, &display, &instance);
    ASSERT_EQ(instance.NumberOfParameterDimensionInstanceURIs(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Two references are followed: from the callout's instance to the parameter's instance,
        // and from there to the annotation that holds the value. Either one that fails to resolve
        // gives null here.
        auto* made = varnel60::ParameterDimensionInstance::Cast(instance.ResolveParameterDimensionInstanceURI(i));
        ASSERT_NE(made, nullptr);
        auto* annotation = varnel60::ParameterDimension::Cast(made->ResolveInstancedURI());
        ASSERT_NE(annotation, nullptr);
        // Parameter values are lengths in the current unit, so 10, 11 and 38 become 0.010, 0.011
        // and 0.038.
        EXPECT_DOUBLE_EQ(annotation->GetValue(), (10.0 + parameters[i]) * 0.001);
        EXPECT_TRUE(annotation->HasParameter()); // Unset too is set
        EXPECT_EQ(annotation->GetParameter(), RYNReader::MapDimensionParameter(parameters[i]));
    }
    EXPECT_EQ(RYNReader::MapDimensionParameter(1), varnel60::eAnn3DDimensionParameterEnumDepth);
    EXPECT_TRUE(RYNReader::MapDimensionParameter(28).IsUnset());

    // Another kind of instance lists nothing, and nothing breaks.
    varnel60::Ann3DInstance other;
    varnel60::CalloutDimension second;
    // The instance is a plain Ann3DInstance, which has no list for parameter instances; the call
    // only has to return.
    f.reader.ConvertCalloutDimension(callout, none, &second, &display, &other);
    callout->unref();
}

// Toolkit values win over attributes and are scaled, so 1 becomes 0.001. Attribute values stay
// unscaled. "Position" and "Level" come before their PMI_PROP counterparts, and "Position" needs
// commas: in the last row "1 2 3" does not read, and the anchor point beside it is not used as a
// replacement.
TEST(PMIDimensions, MeasurementPointSources)
{
    const struct
    {
        bool toolkit;
        // Key and text of each attribute to add; a vector, because the rows have different numbers
        // of them.
        std::vector<std::pair<const char*, const char*>> attributes;
        bool set;
        double x; // position x expected
        double normalX;
        const char* level;
    } rows[] = {
        {true, {{"Position", "7,8,9"}, {"Level", "L"}}, true, 0.001, 0, "T"},
        {false, {{"Position", "1,2,3"}, {"Level", "L"}, {"PMI_PROP_MEAS_LEVEL", "P"}}, true, 1, 0, "L"},
        {false, {{"PMI_PROP_ANCHOR_POINT", "4 5 6"}, {"PMI_PROP_NORMAL_DIR", "1 0 0"}, {"PMI_PROP_MEAS_LEVEL", "P"}},
         true, 4, 1, "P"},
        {false, {{"Position", "1 2 3"}, {"PMI_PROP_ANCHOR_POINT", "4 5 6"}}, false, 0, 0, ""},
    };
    for (std::size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
    {
        const auto& row = rows[i];
        Fixture f;
        auto* m = static_cast<RynkPMIMeasurementPoint*>(RynkEntityFactory::createPMI(114, nullptr));
        if (row.toolkit)
        {
            // Differs from the "7,8,9" of the attribute, so the x of 0.001 can only stem from the
            // toolkit.
            const double position[3] = {1, 2, 3};
            m->setPosition(position);
            m->setLevel(RynkString("T"));
        }
        for (const auto& [key, value] : row.attributes)
            m->addAttrProperty(RynkString(key), RynkString(value), 0);
        GenericAttributeMap map;
        ValidationAttributeMap validation;
        f.reader.BuildGenericAttributeMap(m, map, validation);
        varnel60::MeasurementPoint point;
        varnel60::MeasurementPointDisplay display;
        f.reader.ConvertMeasurementPoint(m, map, &point, &display);
        EXPECT_EQ(point.HasPosition(), row.set) << i;
        if (row.set)
        {
            EXPECT_DOUBLE_EQ(point.GetPosition().X(), row.x) << i;
        }
        // Compared for each row, including those without a normal, where x has to be 0.
        EXPECT_DOUBLE_EQ(point.GetNormalDirection().X(), row.normalX) << i;
        // The last row supplies no level at all and expects the empty text.
        EXPECT_EQ(point.GetLevel(), String(row.level)) << i;
        m->unref();
    }
}

namespace
{
// The XML text of an attribute on either object, or "-" when neither has it.
std::string AttributeText(const varnel_api::Object& a, const varnel_api::Object& b, const char* name)
{
    String text;
    // The first object that has the attribute wins. The tests pass the annotation first and its
    // display second, so a row does not say which of the two holds the value.
    if (a.GetAttributeValue(String(name), text) || b.GetAttributeValue(String(name), text))
        return text.ToUTF8();
    return "-";
}

// At namespace scope, because the setters in the tables are stored as function pointers, and a
// lambda converts to one only if it captures nothing.
const double kFold[3] = {1, 2, 3};
} // namespace

// Flags follow different rules. "manual" and "allAround" write nothing for 0, while
// "singleSideFirst" writes "false" for 0 and nothing for 1. Any other number than 0 can count as
// true, as 3 does for "allOver". A code outside its table usually leaves the attribute out, as 7
// does for "dualPlacement", but for "textOrientationType" it gives "horizontal".
TEST(PMIDimensions, ToolkitValuesReachTheDimensionAndItsDisplayByTheirRules)
{
    using D = RynkPMIDimension;
    const struct
    {
        // Sets a single value on a new dimension, so that the attribute checked can come from
        // nothing else.
        void (*set)(D*);
        const char* attribute;
        const char* text; // "-": not set
    } rows[] = {
        {[](D* d) { d->setProjected(1); }, "projected", "true"},
        {[](D* d) { d->setDocumentation(1); }, "documentation", "true"},
        {[](D* d) { d->setManual(0); }, "manual", "-"},
        {[](D* d) { d->setAllOver(3); }, "allOver", "true"},
        {[](D* d) { d->setAllAround(0); }, "allAround", "-"},
        {[](D* d) { d->setNotToScale(1); }, "notToScale", "true"},
        {[](D* d) { d->setAngleNumerator(0.5); }, "angleNumerator", "0.5"},
        {[](D* d) { d->setPitchDiaGrade(7); }, "pitchDiaGrade", "7"},
        {[](D* d) { d->setPitchDiaDeviation(RynkString("6g")); }, "pitchDiaDeviation", "6g"},
        {[](D* d) { d->setUnitText(1); }, "unitText", "true"},
        {[](D* d) { d->setDualPlacement(2); }, "dualPlacement", "below"},
        {[](D* d) { d->setDualPlacement(7); }, "dualPlacement", "-"},
        {[](D* d) { d->setDualPrecision(3); }, "dualPrecision", "3"},
        {[](D* d) { d->setReferenceDisplay(2); }, "referenceDisplay", "matched"},
        {[](D* d) { d->setStatisticalPlacement(3); }, "statisticalPlacement", "after"},
        {[](D* d) { d->setLinearPlacement(0); }, "linearPlacement", "before"},
        {[](D* d) { d->setZeroToleranceDisplay(2); }, "zeroToleranceDisplay", "suppressTrailingZero"},
        {[](D* d) { d->setDimensionLeadingZero(0); }, "dimensionLeadingZero", "false"},
        {[](D* d) { d->setLimitFitOrder(1); }, "limitFitOrder", "toleranceValueLimitFit"},
        {[](D* d) { d->setLimitFitParentheses(4); }, "limitFitParentheses", "-"},
        {[](D* d) { d->setLimitDisplay(0); }, "limitDisplay", "-"},
        {[](D* d) { d->setLimitDisplay(1); }, "limitDisplay", "limitFit"},
        {[](D* d) { d->setFraction(2); }, "fraction", "true"},
        {[](D* d) { d->setFraction(0); }, "fraction", "-"},
        {[](D* d) { d->setFractionSize(1); }, "fractionSize", "twoThirds"},
        {[](D* d) { d->setLowerDeltaDenominator(-1); }, "lowerDeltaDenominator", "-1"},
        {[](D* d) { d->setTextOrientationType(0); }, "textOrientationType", "horizontal"},
        {[](D* d) { d->setTextOrientationType(7); }, "textOrientationType", "horizontal"},
        {[](D* d) { d->setTextOrientationType(3); }, "textOrientationType", "perpendicular"},
        {[](D* d) { d->setSingleSideFirst(1); }, "singleSideFirst", "-"},
        {[](D* d) { d->setSingleSideFirst(0); }, "singleSideFirst", "false"},
        {[](D* d) { d->setSingleSideLength(4); }, "singleSideLength", "4"}, // never scaled
        {[](D* d) { d->setAlignment(1); }, "alignment", "bottom"},
        {[](D* d) { d->setToleranceAngleFormat(-1); }, "toleranceAngleFormat", "-"},
        {[](D* d) { d->setToleranceAngleFormat(2); }, "toleranceAngleFormat", "minutes"},
        {[](D* d) { d->setFoldLocation(kFold); }, "foldLocation", "1 2 3"},
        {[](D* d) { d->setInspectionDisplay(1); }, "inspectionDisplay", "-"},
        {[](D* d) { d->setInspectionDisplay(5); }, "inspectionDisplay", "all"},
        {[](D* d) { d->setOrdinateBaselineZero(0); }, "ordinateBaselineZero", "false"},
        {[](D* d) { d->setReferenceContent(2); }, "referenceContent", "tolerance"},
        {[](D* d) { d->setToleranceTextSpaceFactor(1.5); }, "toleranceTextSpaceFactor", "1.5"},
    };
    for (const auto& row : rows)
    {
        Fixture f;
        GenericAttributeMap none;
        auto* d = static_cast<D*>(RynkEntityFactory::createPMI(100, nullptr));
        row.set(d);
        varnel60::Dimension dim;
        varnel60::DimensionDisplay display;
        const varnel_api::Result result = f.reader.ConvertDimension(d, none, &dim, &display);
        // Rows that expect "-" must succeed as well: a code without a counterpart is left out and
        // not reported as an error.
        EXPECT_TRUE(result.Ok()) << row.attribute;
        EXPECT_EQ(AttributeText(dim, display, row.attribute), row.text) << row.attribute;
        d->unref();
    }
}

// Covers the parts of a dimension that are objects of their own: texts go to the dimension or to
// its display, and the general tolerance goes to the dimension.
TEST(PMIDimensions, TextsAndTolerancesOfADimension)
{
    Fixture f;
    GenericAttributeMap none;
    auto* d = static_cast<RynkPMIDimension*>(RynkEntityFactory::createPMI(100, nullptr));
    d->addDualValueText()->addItem()->setString(RynkString("1.0"));
    d->addStyleText()->addItem()->setString(RynkString("S"));
    d->addToleranceTextFormat()->addItem()->setString(RynkString("F"));
    // A reference text keeps its text even without items; a dimension text does not.
    d->addReferenceText()->setPosition(1);
    RynkPMIDimensionText* reference = nullptr;
    d->getReferenceText(0, reference);
    reference->addText();
    // The counterpart to the reference text: the text is added but has no items, so the converted
    // dimension text is expected to have none.
    d->addDimensionText()->addText();
    // Class 2 is the coarse one; the second half of the test takes 4, which has no counterpart.
    d->addGeneralToleranceISO()->setToleranceClass(2);
    varnel60::Dimension dim;
    varnel60::DimensionDisplay display;
    f.reader.ConvertDimension(d, none, &dim, &display);
    ASSERT_NE(dim.GetDualValueText(), nullptr);
    ASSERT_EQ(dim.GetDualValueText()->NumberOfItems(), 1u);
    ASSERT_NE(display.GetStyleText(), nullptr);
    ASSERT_NE(display.GetToleranceTextFormat(), nullptr);
    ASSERT_EQ(dim.NumberOfReferenceTexts(), 1u);
    EXPECT_EQ(dim.GetReferenceText(0)->GetPosition(), varnel60::eAnn3DDimensionTextPositionAbove);
    EXPECT_NE(dim.GetReferenceText(0)->GetText(), nullptr);
    ASSERT_EQ(dim.NumberOfDimensionTexts(), 1u);
    EXPECT_EQ(dim.GetDimensionText(0)->GetText(), nullptr);
    ASSERT_NE(dim.GetGeneralToleranceISO(), nullptr);
    EXPECT_EQ(dim.GetGeneralToleranceISO()->GetToleranceClass(),
              varnel60::eAnn3DDimensionToleranceClassISOEnumCoarse);
    d->unref();

    // A class outside the table sets nothing; null arguments do nothing.
    auto* iso = static_cast<RynkPMIDimension*>(RynkEntityFactory::createPMI(100, nullptr));
    iso->addGeneralToleranceISO()->setToleranceClass(4);
    varnel60::Dimension other;
    // The display is null here, and the conversion still has to fill the dimension.
    f.reader.ConvertDimension(iso, none, &other, nullptr);
    // The tolerance object is made even though its class is not known; only the class inside it
    // stays unset.
    ASSERT_NE(other.GetGeneralToleranceISO(), nullptr);
    EXPECT_FALSE(other.GetGeneralToleranceISO()->HasToleranceClass());
    // Called directly with a null source and a real target, and then only has to return.
    RYNReader::ConvertGeneralToleranceISO(nullptr, other.GetGeneralToleranceISO());
    iso->unref();
}

// Numbers are written without a unit factor, so 0.02 stays 0.02, and an empty text is not written
// at all. Codes outside their table differ by attribute: 4 for "type" writes nothing, 9 for
// "style" gives "none", and 7 for "textOrientationType" gives "horizontal". "horizontalLine" is
// written for 0 only.
TEST(PMIDimensions, FitDesignationValuesByTheirRules)
{
    using F = RynkPMIFitDesignation;
    const struct
    {
        void (*set)(F*);
        const char* attribute;
        const char* text; // "-": not set
    } rows[] = {
        {[](F* f) { f->setHoleUpperDelta(0.02); }, "holeUpperDelta", "0.02"}, // no unit factor
        {[](F* f) { f->setHoleDeviation(RynkString("")); }, "holeDeviation", "-"},
        {[](F* f) { f->setPitchDiameterDeviation(RynkString("6g")); }, "pitchDiameterDeviation", "6g"},
        {[](F* f) { f->setShaftGrade(7); }, "shaftGrade", "7"},
        {[](F* f) { f->setManual(1); }, "manual", "true"},
        {[](F* f) { f->setZeroToleranceDisplay(4); }, "zeroToleranceDisplay", "-"},
        {[](F* f) { f->setValueLeadingZero(0); }, "valueLeadingZero", "false"},
        {[](F* f) { f->setLimitFitSingleLine(1); }, "limitFitSingleLine", "true"},
        {[](F* f) { f->setHorizontalLine(1); }, "horizontalLine", "-"},
        {[](F* f) { f->setHorizontalLine(0); }, "horizontalLine", "false"},
        {[](F* f) { f->setType(4); }, "type", "-"},
        {[](F* f) { f->setType(2); }, "type", "angular"},
        {[](F* f) { f->setIsReference(1); }, "reference", "true"},
        {[](F* f) { f->setOrigin(1); }, "origin", "second"},
        {[](F* f) { f->setStyle(9); }, "style", "none"},
        {[](F* f) { f->setLimitFitAlignment(1); }, "limitFitAlignment", "bottom"},
        {[](F* f) { f->setDimensionLineSplit(0); }, "dimensionLineSplit", "-"},
        {[](F* f) { f->setDimensionLineSplit(2); }, "dimensionLineSplit", "valueLimitFit"},
        {[](F* f) { f->setDiameterPlacement(1); }, "diameterPlacement", "above"},
        {[](F* f) { f->setTextOrientationType(7); }, "textOrientationType", "horizontal"},
        {[](F* f) { f->setNarrowOffset(0.5); }, "narrowOffset", "0.5"},
        {[](F* f) { f->setFoldLocation(kFold); }, "foldLocation", "1 2 3"},
        {[](F* f) { f->setInspection(2); }, "inspection", "true"},
        {[](F* f) { f->setFeatureOfSize(1); }, "featureOfSize", "true"},
    };
    for (const auto& row : rows)
    {
        Fixture f;
        auto* fit = static_cast<F*>(RynkEntityFactory::createPMI(137, nullptr));
        row.set(fit);
        varnel60::FitDesignation host;
        varnel60::FitDesignationDisplay display;
        EXPECT_TRUE(f.reader.ConvertFitDesignation(fit, &host, &display).Ok()) << row.attribute;
        // As with dimensions, the host is searched before its display.
        EXPECT_EQ(AttributeText(host, display, row.attribute), row.text) << row.attribute;
        fit->unref();
    }

    // Codes outside their tables that still set a value: the standard and the alignment become Unset.
    Fixture f;
    auto* fit = static_cast<F*>(RynkEntityFactory::createPMI(137, nullptr));
    // Unlike the codes in the table, these two are not dropped: the attribute counts as present
    // but holds Unset. That is why both Has and IsUnset are checked below.
    fit->setStandard(12);
    fit->setAlignment(5);
    fit->setStatistical(1);
    // Two texts, the first placed below without a text of its own.
    fit->addFitDesignationText()->setPosition(2);
    fit->addFitDesignationText()->addText()->addItem()->setString(RynkString("H7"));
    varnel60::FitDesignation host;
    varnel60::FitDesignationDisplay display;
    f.reader.ConvertFitDesignation(fit, &host, &display);
    EXPECT_TRUE(host.HasStandard());
    EXPECT_TRUE(host.GetStandard().IsUnset());
    EXPECT_TRUE(display.HasAlignment());
    EXPECT_TRUE(display.GetAlignment().IsUnset());
    EXPECT_NE(host.GetStatistical(), nullptr);
    // An ASSERT, because both entries are read by index in the lines that follow.
    ASSERT_EQ(host.NumberOfFitDesignationTexts(), 2u);
    EXPECT_EQ(host.GetFitDesignationText(0)->GetPosition(), varnel60::eAnn3DDimensionTextPositionBelow);
    EXPECT_EQ(host.GetFitDesignationText(0)->GetText(), nullptr);
    ASSERT_NE(host.GetFitDesignationText(1)->GetText(), nullptr);
    fit->unref();
}
