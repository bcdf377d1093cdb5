/*
 * Checks how the reader turns the general attributes and the ids of toolkit entities into schema
 * objects. The code tables are compared one code at a time; then attributes put on a model view
 * are converted onto an annotation and read back as lines of text, with their units collected in
 * the document. The last test follows ids: the reader remembers what it has written, so the order
 * of calls on one reader decides what a later owner gets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/NodeMetadata.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIKinds.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
// The host's measure names in the order of the toolkit's codes.
const char* const kMeasures[] = {
    "Length", "Area", "Volume", "Mass", "MassDensity", "FatigueStrengthCoefficient", "Time", "Angle", "Velocity",
    "Acceleration", "Force", "ForcePerUnitLength", "Pressure", "Moment", "Stress", "Strain", "StrainEnergy",
    "StrainEnergyDensity", "Temperature", "HeatFlux", "ConvectionCoefficient", "ThermalConductivity",
    "ThermalExpansionCoefficient", "SpecificHeat", "AngularVelocity", "AngularAcceleration", "FatigueLife",
    "HeatFlowRate", "ThermalEnergy", "MassMomentOfInertia", "DynamicViscosity", "HeatGeneration",
    "ThermalConductance", "ConductancePerUnitLength", "ThermalResistance", "MassFlowRate", "VolumeFlowRate",
    "TemperatureDifference", "Frequency", "CoefficientPerUnitLength", "MomentOfInertiaArea", "ViscousDamping",
    "Energy", "Power", "Momentum", "TemperatureGradient", "EnergyPerUnitMass", "DissipationRateOfEnergyPerUnitMass",
    "MassFlux", "MassPerUnitLength", "MassPerUnitArea", "ElectricCurrent", "ElectricalResistance",
    "ElectricalResistivity", "ElectricalConductance", "Voltage", "VoltagePerTemperature", "Diffusivity",
    "LatentHeatPerMass", "ThermalEnergyPerArea", "ThermalPIDGain", "ThermalPIDIntegralTermConstant",
    "ThermalPIDDerivativeTermConstant", "HeadLossCoefficient", "TsaiWuCoefficient", "MassLength", "PerVolume",
    "WarpingConstant", "StressCompliance", "LengthPerUnitPressure", "PressurePerUnitLength",
    "PressurePerUnitVelocity", "MomentPerAngle", "CoefficientPerUnitTime", "AngularMomentumPerUnitAngle",
    "ThermalCapacitance", "Inductance", "VoltagePerAngularVelocity", "PerArea", "TemperatureChangeRate", "Jerk",
    "AngularJerk", "MagneticFieldStrength", "MagneticFluxDensity"};

// "unit" of the attribute: "metre[prefix]" or the general component's name; "-" without a unit.
std::string UnitOf(varnel60::GeneralAttribute* attribute)
{
    auto* unit = varnel60::Unit::Cast(attribute->ResolveUnitURI());
    if (!unit)
        return "-";
    // A metre component goes before a general one, and its prefix is optional: "kilometers" gives
    // "metre kilo", "meters" plain "metre".
    if (unit->NumberOfMetres())
        return "metre" + (unit->GetMetre(0)->HasPrefix() ? " " + unit->GetMetre(0)->GetPrefix().ToString().ToUTF8()
                                                         : std::string());
    // Reached when the unit has no metre, so it must hold at least one general component; "inch"
    // and "foometers" come out under their own names.
    return unit->GetGeneralUnit(0)->GetName().ToUTF8();
}

// Makes a bare toolkit entity from the kind code that belongs to T, with 1 for a type not named
// here. That fallback serves RynkPMIAnnotation; another T needs its own branch first, or the
// static_cast gives a pointer of the wrong type. The caller gives the reference back with unref.
template <typename T> T* Made()
{
    return static_cast<T*>(rynkMakeBareKind(std::is_same_v<T, RynkPMIModelView>     ? 3
                                            : std::is_same_v<T, RynkPMIDesignGroup> ? 4
                                            : std::is_same_v<T, RynkFeature>        ? 6
                                                                                    : 1));
}
} // namespace

TEST(GeneralAttributes, MeasureAndDataTypeCodes)
{
    // The loop below indexes the table up to 83, so a shorter table has to stop the test here.
    ASSERT_EQ(sizeof kMeasures / sizeof kMeasures[0], 84u);
    for (int code = 0; code < 84; ++code)
    {
        varnel60::eMeasureEnum measure;
        ToMeasureEnum(code, measure);
        EXPECT_EQ(measure.GetName(), String(kMeasures[code])) << code;
    }
    // Codes just outside both ends and one far away. The measure starts as Length, so an unset
    // result shows that the call cleared it and did not merely leave it alone.
    for (int code : {-1, 84, 1000})
    {
        varnel60::eMeasureEnum measure = varnel60::eMeasureEnumLength;
        ToMeasureEnum(code, measure);
        EXPECT_TRUE(measure.IsUnset()) << code;
    }
    const char* const types[] = {"Int",  "Ints",      "Real", "Reals", "Boolean",  "Booleans",
                                 "String", "Reference", "Enum", "List",  "DateTime", "None"};
    for (int code = 0; code < 12; ++code)
    {
        varnel60::eUserValueDataType type;
        ToUserValueDataType(code, type);
        EXPECT_EQ(type.GetName(), String(types[code])) << code;
    }
    // Unlike a measure, a data type outside 0 to 11 does not end up unset but falls back to
    // String.
    for (int code : {-1, 12})
    {
        varnel60::eUserValueDataType type;
        ToUserValueDataType(code, type);
        EXPECT_EQ(type, varnel60::eUserValueDataTypeString) << code;
    }
}

TEST(GeneralAttributes, UnitsListsAndEntitiesOfOtherClasses)
{
    RYNReaderInternal reader(nullptr, nullptr);
    varnel60::Document document;
    reader.Document = &document;
    RynkPMIModelView* view = Made<RynkPMIModelView>();
    // A measure of -1 lies outside the table and gives no dimensionality; 83 is the last one in
    // it. Type codes follow the order tested above: 0 is int, 2 real, 6 string. "foometers" ends
    // like a metre unit, but "foo" is no prefix, so it stays a general unit. "Choice" is declared
    // as a string, yet its items turn it into a list whose own type is string.
    struct Row
    {
        const char* name;
        const char* unit;
        int measure, type;
        std::vector<const char*> items;
    } rows[] = {
        {"Far", "kilometers", 0, 2, {}},     {"Here", "meters", -1, 6, {}},
        {"Thumb", "inch", 0, 2, {}},         {"Odd", "foometers", 0, 2, {}},
        {"Again", "kilometers", 83, 0, {}},  {"Choice", "", -1, 6, {"a", "b", "c"}},
        {"", "meters", 0, 2, {}},
    };
    for (const Row& r : rows)
    {
        int index = 0;
        // The count before the add is the index the new attribute gets, which the list values
        // below need; asked after the add it would be one too high.
        view->numGeneralAttributes(index);
        view->addGeneralAttribute(r.name, "v", r.unit, "cat", r.measure, r.type, 1);
        for (const char* item : r.items)
            view->addGeneralAttributeListValue(index, item);
    }
    varnel60::Annotation3D owner;
    // Seven is the number of rows. The last one has no name and adds no element, so six texts are
    // expected below.
    for (int i = 0; i < 7; ++i)
        reader.ConvertGeneralAttribute(view, i, &owner);
    std::vector<std::string> got;
    for (varnel_api::Object* element : owner.GetElements())
        if (auto* a = varnel60::GeneralAttribute::Cast(element))
        {
            std::string text = a->GetName().ToUTF8() + " " + a->GetValue().ToUTF8() + " " + a->GetCategory().ToUTF8() +
                               " " + UnitOf(a) + " " +
                               (a->HasDimensionality() ? a->GetDimensionality().ToString().ToUTF8() : "-") + " " +
                               a->GetType().ToString().ToUTF8() + " " + std::to_string(a->GetEditable());
            if (varnel60::UserList* list = a->GetValueList())
            {
                text += " [" + list->GetType().ToString().ToUTF8();
                for (varnel60::UserListElement* item : list->GetItems())
                    text += " " + item->GetValue().ToUTF8();
                text += "]";
            }
            got.push_back(text);
        }
    // The units behind these lines are kilometers, meters, inch and foometers: "Again" reuses the
    // unit of "Far", which leaves the four counted below.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Far v cat metre kilo length real 1",
                       "Here v cat metre - string 1",
                       "Thumb v cat inch length real 1",
                       "Odd v cat foometers length real 1",
                       "Again v cat metre kilo magneticFluxDensity int 1",
                       "Choice v cat - - list 1 [string a b c]",
                   }));
    // Two attributes of one unit text share the unit.
    EXPECT_EQ(document.NumberOfUnits(), 4u);

    // An entity of no class that has general attributes gives none.
    RynkPMIDesignGroup* group = Made<RynkPMIDesignGroup>();
    RynkPart* part = RynkEntityFactory::createPart("P");
    varnel60::Annotation3D untouched;
    reader.ConvertGeneralAttribute(group, 0, &untouched);
    reader.ConvertGeneralAttribute(part, 0, &untouched);
    reader.ConvertGeneralAttribute(nullptr, 0, &untouched);
    EXPECT_EQ(untouched.GetElements().Count(), 0u);
    part->unref();
    group->unref();
    view->unref();
    // The document is declared after the reader and so is destroyed before it; without this line
    // the reader would hold a dangling pointer while it is torn down.
    reader.Document = nullptr;
}

TEST(GeneralAttributes, IdentifiersOfEntitiesAndFeatures)
{
    RYNReaderInternal reader(nullptr, nullptr);
    RynkPMIModelView* view = Made<RynkPMIModelView>();
    RynkPMIAnnotation* note = Made<RynkPMIAnnotation>();
    view->setId(5);
    note->setId(5);
    varnel60::ProductView first, second;
    reader.AddPMIIdentifier(&first, view);
    // Another owner makes no difference: the reader remembers the kind and id it has written, so
    // the view gives this owner no reference.
    reader.AddPMIIdentifier(&second, view);
    reader.AddPMIIdentifier(&second, note);
    ASSERT_EQ(first.NumberOfApplicationRefs(), 1u);
    EXPECT_EQ(first.GetApplicationRef(0)->GetApplication(), String("RYNAdapter"));
    EXPECT_EQ(first.GetApplicationRef(0)->GetLabel(), String("id=5"));
    // Once per kind and id: the model view's id again gives nothing, the annotation's is of another kind.
    EXPECT_EQ(second.NumberOfApplicationRefs(), 1u);

    // On the associative road an entity whose type is not listed gets a "RynId" user data each time.
    reader.AssociativeApplicationRefs = 1;
    RynkPMIAnnotation* other = Made<RynkPMIAnnotation>();
    other->setId(6);
    varnel60::ProductView third;
    reader.AddPMIIdentifier(&third, other);
    reader.AddPMIIdentifier(&third, other);
    EXPECT_EQ(third.NumberOfApplicationRefs(), 0u);
    ASSERT_EQ(third.NumberOfAttributes(), 2u);
    auto* data = varnel60::UserData::Cast(third.GetAttribute(1));
    EXPECT_EQ(data->GetType(), String("RynId"));
    EXPECT_EQ(data->GetUserValue(0)->GetValue(), String("6"));
    // Once its type is listed, the same annotation gets an application reference: the two user
    // data entries written before did not use up id 6.
    reader.AssociativeUpdateTypes.Append(other->typeID());
    reader.AddPMIIdentifier(&third, other);
    EXPECT_EQ(third.NumberOfApplicationRefs(), 1u);

    RynkFeature* feature = Made<RynkFeature>();
    feature->setId(12);
    varnel60::DesignFeature designFeature;
    reader.AddFeatureIdentifier(&designFeature, feature);
    // A null design feature is accepted; the one reference counted below comes from the call
    // before.
    reader.AddFeatureIdentifier(nullptr, feature);
    ASSERT_EQ(designFeature.NumberOfApplicationRefs(), 1u);
    EXPECT_EQ(designFeature.GetApplicationRef(0)->GetLabel(), String("id=12"));
    feature->unref();
    other->unref();
    note->unref();
    view->unref();
}
