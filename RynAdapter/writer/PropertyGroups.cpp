// The property groups of a product revision view onto its node: length units, sort order and mass
// properties; and the unit codes of the toolkit.
#include <cmath>

#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Carries a view's properties over to its node in two passes over one list built from both
// property groups. The first pass sets length units and sort order; the second writes the physical
// values and compares their units with those of the node, so it has to run after the first. Units
// are recognised by joining prefix and name and looking the text up in tables, where 0 means
// unknown. A value whose unit disagrees is still written unconverted, with a warning.
constexpr int kCadProperties = 49;
// Kinds under which warnings about properties are reported (value types count from 0).
constexpr int kUnitMismatch = -3;
constexpr int kLeftOut = -4;

// Links a full unit name, prefix included, to its code. The spelling must be exactly what the
// prefix text and base name give when joined.
struct UnitName
{
    const char* name;
    int code;
};
constexpr UnitName kLengthUnits[] = {{"micrometers", 1}, {"millimeters", 2}, {"centimeters", 3},
                                     {"decimeters", 4},  {"meters", 5},      {"kilometers", 6},
                                     {"inches", 7},      {"feet", 8},        {"yards", 9},
                                     {"miles", 10},      {"mils", 11}};
// Kilogram components do not go through this table: UnitAgrees and GetMassUnitCode use a literal 4
// for them, which has to stay equal to the code of "kilograms" here.
constexpr UnitName kMassUnits[] = {{"grams", 3},     {"milligrams", 2}, {"micrograms", 1},
                                   {"kilograms", 4}, {"ounces", 5},     {"pounds", 6}};

// Gives 0 when no name matches exactly, so no row may use 0 as its code.
template <std::size_t N> int CodeOf(const String& name, const UnitName (&table)[N])
{
    for (const UnitName& entry : table)
        if (name == String(entry.name))
            return entry.code;
    return 0;
}

// An unset prefix becomes empty text, so a plain metre is looked up as "meters" and gets code 5.
String PrefixText(UnitComponent* component)
{
    return component->GetPrefix() == eUnitPrefixTypeUnset ? String() : component->GetPrefix().ToString();
}

// A component without an exponent counts once.
int ExponentOf(UnitComponent* component)
{
    return component->HasExponent() ? component->GetExponent() : 1;
}

std::size_t ComponentCount(Unit* unit)
{
    return unit->NumberOfMetres() + unit->NumberOfKilograms() + unit->NumberOfGeneralUnits();
}

// The value and unit of a property that holds one value with a unit.
bool ValueOf(Property* property, double& value, Unit*& unit)
{
    ValueWithUnit* held = nullptr;
    if (property->Is(varnelClassMassProperty))
        held = MassProperty::Cast(property)->GetValueWithUnit();
    else if (property->Is(varnelClassVolume))
        held = Volume::Cast(property)->GetValueWithUnit();
    else if (property->Is(varnelClassSurfaceArea))
        held = SurfaceArea::Cast(property)->GetValueWithUnit();
    else if (property->Is(varnelClassDensity))
        held = Density::Cast(property)->GetValueWithUnit();
    else if (property->Is(varnelClassMaterialThickness))
        held = MaterialThickness::Cast(property)->GetValueWithUnit();
    else if (property->Is(varnelClassModulusOfElasticity))
        held = ModulusOfElasticity::Cast(property)->GetValueWithUnit();
    // Reached for a property of another class as well as for one without a value. The caller's
    // value and unit are left as they were.
    if (!held)
        return false;
    value = held->GetValue();
    // A missing or unresolvable unit, or a target of another class, gives a null unit but still
    // counts as success: the value is written and its unit is not checked.
    Object* target = held->HasUnitURI() ? held->ResolveUnitURI() : nullptr;
    unit = target && target->Is(varnelClassUnit) ? Unit::Cast(target) : nullptr;
    return true;
}

// Whether the unit is mass^massPower length^lengthPower in the node's mass and length units; a code of
// 0 (not known) agrees with any unit of that kind.
bool UnitAgrees(Unit* unit, int massCode, int massPower, int lengthCode, int lengthPower)
{
    // Adds up the exponents of mass and length separately, then compares both sums and both codes.
    // A density in kilograms per cubic metre gives mass 4 with exponent 1 and length 5 with
    // exponent -3. On a node in millimetres, code 2, the exponents fit but the length code does
    // not, so it disagrees.
    int mass = 0, length = 0, massExponent = 0, lengthExponent = 0;
    for (Kilogram* kilogram : unit->GetKilograms())
    {
        mass = 4;
        massExponent += ExponentOf(kilogram);
    }
    for (Metre* metre : unit->GetMetres())
    {
        length = CodeOf(PrefixText(metre) + String("meters"), kLengthUnits);
        lengthExponent += ExponentOf(metre);
    }
    for (GeneralUnitComponent* general : unit->GetGeneralUnits())
    {
        // The name is tried as a mass first and as a length second. One that is in neither table
        // makes the whole unit disagree.
        const String name = PrefixText(general) + general->GetName();
        if (const int code = CodeOf(name, kMassUnits))
        {
            mass = code;
            massExponent += ExponentOf(general);
        }
        else if (const int code = CodeOf(name, kLengthUnits))
        {
            length = code;
            lengthExponent += ExponentOf(general);
        }
        else
            return false;
    }
    // A code matters only if its power is not 0, so a volume is not held to the node's mass unit.
    // The exponents must fit even when the node's codes are unknown.
    return massExponent == massPower && lengthExponent == lengthPower &&
           (massPower == 0 || massCode == 0 || mass == massCode) &&
           (lengthPower == 0 || lengthCode == 0 || length == lengthCode);
}
} // namespace

Result RYNWriter::ConvertPropertyGroups(ProductRevisionView* view, RynkUnitHierarchy* node)
{
    Result result;
    if (!view || !node)
        return result;
    // The ordinary group comes first and the determined group is appended. Where both hold the
    // same kind of property, the later one sets the node last and so prevails.
    Array<Property*> properties;
    if (PropertyGroup* group = view->GetPropertyGroup())
        properties = group->GetProperties();
    if (PropertyGroup* group = view->GetDeterminedPropertyGroup())
        for (Property* property : group->GetProperties())
            properties.Append(property);
    for (Property* property : properties)
    {
        // A property without a determination is one of unknown determination: documents written by
        // hand, and the display preferences the import makes, carry none.
        const bool asserted = property->GetDetermination() == ePropertyDeterminationEnumAsserted;
        if (!asserted && property->Is(varnelClassDisplayPreferences))
        {
            auto* preferences = DisplayPreferences::Cast(property);
            // The view's own units count only while the units option is 0.
            if (m_unitsOption != 0 || !preferences->HasUnitURI())
                continue;
            varnel_api::Handle target;
            result = preferences->ResolveUnitURI(target);
            Object* unit = preferences->ResolveUnitURI();
            if (!unit || !unit->Is(varnelClassUnit))
                continue;
            int code = 0;
            GetLengthUnitCode(Unit::Cast(unit), code);
            if (code == 0)
                result.AddError(2, 1,
                                ObjectLabel(unit) + String(" is no length unit a RYN file holds: ") +
                                    ObjectLabel(view) + String(" is written without units"));
            // An unknown unit still sets code 0 on the node and in the writer's records, so units
            // from an earlier view do not stay current for this one.
            node->setUnits(code);
            m_currentUnits = static_cast<std::uint32_t>(code);
            // Removing first lets a second display preference for the same view replace the
            // recorded code.
            m_viewUnits.Remove(view);
            m_viewUnits.Add(view, code);
            continue;
        }
        if (!asserted && property->Is(varnelClassDefaultSortOrder))
        {
            auto* order = DefaultSortOrder::Cast(property);
            // The default order sets nothing on the node. Otherwise alphanumeric is passed as 2
            // and other orders as 1, with 1 for ascending and 2 for descending.
            if (order->GetOrder() != eSortOrderEnumDefault)
                node->setSortOrder(order->GetOrder() == eSortOrderEnumAlphanumeric ? 2 : 1,
                                   order->GetAscending() ? 1 : 2);
            continue;
        }
    }
    if (RynkEnvironment::testOption(kCadProperties, 1))
        ConvertMassProperties(properties, node, result);
    return result;
}

// After the length units, which the checks of the values' units read.
void RYNWriter::ConvertMassProperties(const Array<Property*>& properties, RynkUnitHierarchy* node,
                                      Result& result)
{
    // A length code of 0 means the node has no known units. The checks then accept a length in any
    // unit, and the centre of mass stays in metres.
    int lengthCode = 0, massCode = 0;
    node->getUnits(lengthCode);
    bool massUnitSet = false;
    // Compares and warns but changes nothing. For a property without mass it passes a mass code of
    // 0, so the node's mass unit plays no part.
    auto check = [&](Property* property, Unit* unit, int massPower, int lengthPower)
    {
        if (!unit || UnitAgrees(unit, massPower ? massCode : 0, massPower, lengthCode, lengthPower))
            return;
        const String kind = property->GetClassName();
        WarnOnce(result, kind, kUnitMismatch,
                 String(("The unit of " + kind.ToUTF8() +
                         " differs from the node's units; the value is written as stored")
                            .c_str()));
    };
    // The first usable unit from a mass or density becomes the node's mass unit, and later ones
    // are only checked against it. If a mass in kilograms sets code 4, a following density in
    // grams, code 3, brings a warning.
    auto takeMassUnit = [&](Unit* unit, bool (*test)(Unit*))
    {
        if (massUnitSet || !unit || !test(unit))
            return;
        int code = 0;
        GetMassUnitCode(unit, code);
        if (code == 0)
            return;
        node->setMassUnits(code);
        massCode = code;
        massUnitSet = true;
    };
    for (Property* property : properties)
    {
        const int asserted = property->GetDetermination() == ePropertyDeterminationEnumAsserted ? 1 : 0;
        double value = 0.0;
        Unit* unit = nullptr;
        const bool hasValue = ValueOf(property, value, unit);
        if (property->Is(varnelClassMassProperty) && hasValue)
        {
            node->setMass(value, asserted);
            // Has to run before the check. Otherwise the property that supplies the mass unit
            // would be compared with a code of 0, and the node's unit would not yet be known to
            // the test.
            takeMassUnit(unit, IsMassUnit);
            check(property, unit, 1, 0);
        }
        else if (property->Is(varnelClassVolume) && hasValue)
        {
            node->setVolume(value, asserted);
            check(property, unit, 0, 3);
        }
        else if (property->Is(varnelClassSurfaceArea) && hasValue)
        {
            node->setSurfaceArea(value, asserted);
            check(property, unit, 0, 2);
        }
        else if (property->Is(varnelClassDensity) && hasValue)
        {
            node->setDensity(value, asserted);
            takeMassUnit(unit, IsDensityUnit);
            check(property, unit, 1, -3);
        }
        else if (property->Is(varnelClassCentreOfMass))
        {
            // Stored in metres; the node's lengths are in its own units.
            double factor = 1.0;
            // Without known units the factor stays 1. With a factor of 1000, a coordinate of 0.25
            // is written as 250.
            if (lengthCode != 0)
                GetUnitsPerMetre(static_cast<std::uint32_t>(lengthCode), factor);
            const varnel_api::Vector centre = CentreOfMass::Cast(property)->GetValue();
            node->setCentreOfMass(centre[0] * factor, centre[1] * factor, centre[2] * factor, asserted);
        }
        else if (asserted)
            continue;
        else if (property->Is(varnelClassMaterialThickness) && hasValue)
        {
            node->setMaterialThickness(value, 0);
            check(property, unit, 0, 1);
        }
        else if (property->Is(varnelClassInertia))
        {
            auto* inertia = Inertia::Cast(property);
            const Array<double> values = inertia->GetValues();
            // One without a unit is written too: the import makes it so when the node has no mass unit.
            if (values.Count() != 6)
            {
                WarnOnce(result, String("Inertia"), kLeftOut, String("An Inertia without six values is left out"));
                continue;
            }
            // Values 10, 11, 12, 13, 14, 15 are passed on as 10, 13, 15, 11, 12, 14. For an upper
            // triangle stored row by row, this puts the three diagonal terms first.
            const double ordered[6] = {values[0], values[3], values[5], values[1], values[2], values[4]};
            node->setInertia(ordered, 0);
        }
        else if (property->Is(varnelClassModulusOfElasticity) && hasValue)
            node->setModulusOfElasticity(value, 0);
    }
}

// Judges the unit by its first component alone, a general one before a metre, and does not look at
// exponents. A null unit, one with neither component or a name outside the table gives 0.
void RYNWriter::GetLengthUnitCode(Unit* unit, int& code)
{
    code = 0;
    if (!unit)
        return;
    String name;
    if (GeneralUnitComponent* general = unit->GetGeneralUnit(0))
        name = general->GetName();
    else if (Metre* metre = unit->GetMetre(0))
        name = PrefixText(metre) + String("meters");
    else
        return;
    code = CodeOf(name, kLengthUnits);
}

bool RYNWriter::GetMassComponentCode(GeneralUnitComponent* component, int& code)
{
    code = 0;
    if (component)
        code = CodeOf(PrefixText(component) + component->GetName(), kMassUnits);
    return code != 0;
}

// The code is not reset on entry, so the caller has to start it at 0 as takeMassUnit does; a null
// unit leaves it unchanged. General components that are no mass are passed over, so grams per
// cubic centimetre gives 3 from the grams.
void RYNWriter::GetMassUnitCode(Unit* unit, int& code)
{
    if (!unit)
        return;
    if (unit->NumberOfKilograms() > 0)
    {
        code = 4;
        return;
    }
    for (GeneralUnitComponent* general : unit->GetGeneralUnits())
        if (GetMassComponentCode(general, code))
            return;
}

// Tests only the shape of the unit. A single general component such as "inches" passes too, and
// takeMassUnit then drops it because its mass code is 0.
bool RYNWriter::IsMassUnit(Unit* unit)
{
    return unit && ComponentCount(unit) == 1 &&
           (unit->NumberOfKilograms() == 1 || unit->NumberOfGeneralUnits() == 1);
}

// Accepts exactly two components, one of mass to the power 1 and one of length to the power -3,
// whether they are given as metre, kilogram or general components.
bool RYNWriter::IsDensityUnit(Unit* unit)
{
    if (!unit || ComponentCount(unit) != 2)
        return false;
    // Both start at 0, so a unit that lacks one of the two kinds fails the final test.
    double length = 0.0, mass = 0.0;
    if (unit->NumberOfMetres() == 1)
        length = ExponentOf(unit->GetMetre(0));
    if (unit->NumberOfKilograms() == 1)
        mass = ExponentOf(unit->GetKilogram(0));
    // A single general component takes whichever role is still open: the length beside a kilogram,
    // otherwise the mass.
    if (unit->NumberOfGeneralUnits() == 1)
        (unit->NumberOfKilograms() > 0 ? length : mass) = ExponentOf(unit->GetGeneralUnit(0));
    else if (unit->NumberOfGeneralUnits() == 2)
    {
        // With two general components the sign of the exponents tells them apart, not their names.
        // Exponents -3 and 1 make the second one the mass, so the order in the document does not
        // matter. If neither is positive, the first is taken as the mass and the test below fails.
        const int first = ExponentOf(unit->GetGeneralUnit(0)), second = ExponentOf(unit->GetGeneralUnit(1));
        const bool firstIsMass = first > 0 || second <= 0;
        mass = firstIsMass ? first : second;
        length = firstIsMass ? second : first;
    }
    return std::fabs(length + 3) < 1e-6 && std::fabs(mass - 1) < 1e-6;
}

} // namespace rynadapter
