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
constexpr int kCadProperties = 49;

struct UnitName
{
    const char* name;
    int code;
};
constexpr UnitName kLengthUnits[] = {{"micrometers", 1}, {"millimeters", 2}, {"centimeters", 3},
                                     {"decimeters", 4},  {"meters", 5},      {"kilometers", 6},
                                     {"inches", 7},      {"feet", 8},        {"yards", 9},
                                     {"miles", 10},      {"mils", 11}};
constexpr UnitName kMassUnits[] = {{"grams", 3},     {"milligrams", 2}, {"micrograms", 1},
                                   {"kilograms", 4}, {"ounces", 5},     {"pounds", 6}};

template <std::size_t N> int CodeOf(const String& name, const UnitName (&table)[N])
{
    for (const UnitName& entry : table)
        if (name == String(entry.name))
            return entry.code;
    return 0;
}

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
} // namespace

Result RYNWriter::ConvertPropertyGroups(ProductRevisionView* view, RynkUnitHierarchy* node)
{
    Result result;
    if (!view || !node)
        return result;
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
            node->setUnits(code);
            m_currentUnits = static_cast<std::uint32_t>(code);
            m_viewUnits.Remove(view);
            m_viewUnits.Add(view, code);
            continue;
        }
        if (!asserted && property->Is(varnelClassDefaultSortOrder))
        {
            auto* order = DefaultSortOrder::Cast(property);
            if (order->GetOrder() != eSortOrderEnumDefault)
                node->setSortOrder(order->GetOrder() == eSortOrderEnumAlphanumeric ? 2 : 1,
                                   order->GetAscending() ? 1 : 2);
            continue;
        }
        if (!RynkEnvironment::testOption(kCadProperties, 1))
            continue;
        // TODO(user data): mass properties once the toolkit's nodes carry them.
    }
    return result;
}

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

bool RYNWriter::IsMassUnit(Unit* unit)
{
    return unit && ComponentCount(unit) == 1 &&
           (unit->NumberOfKilograms() == 1 || unit->NumberOfGeneralUnits() == 1);
}

bool RYNWriter::IsDensityUnit(Unit* unit)
{
    if (!unit || ComponentCount(unit) != 2)
        return false;
    double length = 0.0, mass = 0.0;
    if (unit->NumberOfMetres() == 1)
        length = ExponentOf(unit->GetMetre(0));
    if (unit->NumberOfKilograms() == 1)
        mass = ExponentOf(unit->GetKilogram(0));
    if (unit->NumberOfGeneralUnits() == 1)
        (unit->NumberOfKilograms() > 0 ? length : mass) = ExponentOf(unit->GetGeneralUnit(0));
    else if (unit->NumberOfGeneralUnits() == 2)
    {
        const int first = ExponentOf(unit->GetGeneralUnit(0)), second = ExponentOf(unit->GetGeneralUnit(1));
        const bool firstIsMass = first > 0 || second <= 0;
        mass = firstIsMass ? first : second;
        length = firstIsMass ? second : first;
    }
    return std::fabs(length + 3) < 1e-6 && std::fabs(mass - 1) < 1e-6;
}

} // namespace rynadapter
