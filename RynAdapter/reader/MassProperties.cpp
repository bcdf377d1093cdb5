// A node's computed and asserted physical properties as property groups of its view or representation.
#include "common/LocaleNumbers.h"
#include "common/StringConversions.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel60::ePropertyDeterminationEnum;
using varnel60::Unit;

namespace
{
// A property with its determination and one value with a unit (a null unit handle when none is given).
template <typename P> P* MakeValueProperty(double value, Unit* unit, const ePropertyDeterminationEnum& determination)
{
    // The property has no parent yet. The caller owns it until a group accepts it, which is why
    // LazyGroup::Add deletes what it cannot place.
    auto* property = new P;
    if (!property)
        return nullptr;
    property->SetDetermination(determination);
    if (varnel60::ValueWithUnit* v = property->AddValueWithUnit())
    {
        v->SetValue(value);
        // Without a known unit the bare value is still written.
        if (unit)
            v->SetUnitURI(unit);
    }
    return property;
}

// The owner's group, made with the owner as parent on first need.
template <typename G> class LazyGroup
{
public:
    // `group` is the one the owner already has, or null. In the first case nothing new is made.
    LazyGroup(G* group, varnel_api::Object* owner, G* (*make)(varnel_api::Object*))
        : m_group(group), m_owner(owner), m_make(make)
    {
    }
    G* Get()
    {
        // If making the group fails the pointer stays null and the next call tries again, so
        // callers have to test the result.
        if (!m_group)
            m_group = m_make(m_owner);
        return m_group;
    }
    // Takes over the property: it ends up in the group or is deleted. Null is accepted, so the
    // result of a Make function can be passed in directly.
    void Add(varnel60::Property* property)
    {
        if (!property)
            return;
        // The group is asked for only when there is a property to put in it, so a node without
        // properties gets no empty group.
        if (G* group = Get())
            if (group->AddProperty(property).Ok())
                return;
        delete property;
    }

private:
    // Not owned: this class has no destructor that would release it.
    G* m_group;
    varnel_api::Object* m_owner;
    G* (*m_make)(varnel_api::Object*);
};

// A view makes either kind of group itself. A representation does so only for the plain kind, so a
// determined group on it, or a group on another sort of owner, is constructed with the owner as
// its parent.
template <typename G> G* MakeGroup(varnel_api::Object* owner)
{
    if (auto* view = varnel60::StructureRevisionView::Cast(owner))
    {
        // Decided at compile time, because the two calls return different types and only one of
        // them fits G.
        if constexpr (std::is_same_v<G, varnel60::DeterminedPropertyGroup>)
            return view->AddDeterminedPropertyGroup();
        else
            return view->AddPropertyGroup();
    }
    if (auto* representation = varnel60::Representation::Cast(owner))
        if constexpr (std::is_same_v<G, varnel60::PropertyGroup>)
            return representation->AddPropertyGroup();
    return new G(owner);
}

// The determination given to the values read with index 0; those read with index 1 are marked as
// asserted.
const varnel60::ePropertyDeterminationEnum& Unknown()
{
    return varnel60::ePropertyDeterminationEnumUnknown;
}
} // namespace

// Like the Make functions after it, this only fixes the property type; the caller owns the result,
// which may be null.
varnel60::MassProperty* RYNReader::MakeMassProperty(double value, Unit* unit,
                                                    const ePropertyDeterminationEnum& determination)
{
    return MakeValueProperty<varnel60::MassProperty>(value, unit, determination);
}

varnel60::SurfaceArea* RYNReader::MakeSurfaceArea(double value, Unit* unit,
                                                  const ePropertyDeterminationEnum& determination)
{
    return MakeValueProperty<varnel60::SurfaceArea>(value, unit, determination);
}

varnel60::Volume* RYNReader::MakeVolume(double value, Unit* unit, const ePropertyDeterminationEnum& determination)
{
    return MakeValueProperty<varnel60::Volume>(value, unit, determination);
}

varnel60::Density* RYNReader::MakeDensity(double value, Unit* unit, const ePropertyDeterminationEnum& determination)
{
    return MakeValueProperty<varnel60::Density>(value, unit, determination);
}

varnel60::LengthProperty* RYNReader::MakeLengthProperty(double value, Unit* unit,
                                                        const ePropertyDeterminationEnum& determination)
{
    return MakeValueProperty<varnel60::LengthProperty>(value, unit, determination);
}

varnel60::MaterialThickness* RYNReader::MakeMaterialThickness(double value, Unit* unit,
                                                              const ePropertyDeterminationEnum& determination)
{
    return MakeValueProperty<varnel60::MaterialThickness>(value, unit, determination);
}

// A centre has no unit of its own, so the coordinates must already be in metres. The length code
// is accepted but not used.
varnel60::CentreOfMass* RYNReader::MakeCentreOfMass(double x, double y, double z, int,
                                                    const ePropertyDeterminationEnum& determination)
{
    auto* centre = new varnel60::CentreOfMass;
    if (!centre)
        return nullptr;
    centre->SetDetermination(determination);
    centre->SetValue(varnel_api::Vector(x, y, z));
    return centre;
}

// A null property gives false, so the result of a lookup can be passed in untested. On that path
// `out` is 0.
bool ParseDoubleProperty(RynkProperty* property, double& out)
{
    out = 0.0;
    RynkString text;
    if (!property || property->getInternal(text) != 1)
        return false;
    String converted;
    ToVARNELString(text, converted);
    return ParseDouble(converted, out);
}

// Expects at least three numbers separated by spaces, and ignores further parts: "1 2 3 4" gives
// 1, 2, 3.
bool ParsePointProperty(RynkProperty* property, double& x, double& y, double& z)
{
    x = y = z = 0.0;
    RynkString text;
    if (!property || property->getInternal(text) != 1)
        return false;
    String converted;
    ToVARNELString(text, converted);
    const varnel_api::Array<String> parts = converted.Split(String(" "));
    // Parsed into a buffer first, so that a bad part leaves no half-read point: "1 2 a" returns
    // false with all three coordinates at 0.
    double v[3];
    if (parts.Count() < 3 || !ParseDouble(parts[0], v[0]) || !ParseDouble(parts[1], v[1]) ||
        !ParseDouble(parts[2], v[2]))
        return false;
    x = v[0];
    y = v[1];
    z = v[2];
    return true;
}

// Reads the node's values twice, with index 0 into the plain group and with index 1 into the
// determined group. Units are looked up once and shared by both passes. A query that does not
// return 1 simply adds nothing.
Result RYNReader::ConvertMassProperties(Result& out, RynkHierarchy* node, varnel_api::Object* owner)
{
    if (!node || !owner || !RynkEnvironment::testOption(49, 1))
        return out;
    // At most one of the two casts is expected to succeed; for another owner both are null and the
    // group is made with it as parent.
    auto* view = varnel60::StructureRevisionView::Cast(owner);
    auto* representation = varnel60::Representation::Cast(owner);
    LazyGroup<varnel60::PropertyGroup> group(view             ? view->GetPropertyGroup()
                                             : representation ? representation->GetPropertyGroup()
                                                              : nullptr,
                                             owner, &MakeGroup<varnel60::PropertyGroup>);

    String massName, lengthName;
    Unit* massUnit = nullptr;
    bool haveLength = false;
    int massCode = 0, lengthCode = 0;
    // Only this node type can say what its mass unit is. For other nodes masses are written
    // without a unit, and so are density and inertia.
    auto* unitNode = node->isOfSubType(RynkUnitHierarchy::classTypeID) ? static_cast<RynkUnitHierarchy*>(node)
                                                                       : nullptr;
    // Code 0 counts as no mass unit.
    if (unitNode && unitNode->getMassUnits(massCode) == 1 && massCode != 0)
    {
        massName = MassUnitName(massCode);
        massUnit = GetMassUnit(massName);
    }
    double value = 0.0;
    if (node->getMass(0, value) == 1)
        group.Add(MakeMassProperty(value, massUnit, Unknown()));
    // Without a length unit the lengths, areas and volumes below are still written, but as bare
    // values.
    if (node->getUnits(lengthCode) == 1)
    {
        lengthName = LengthUnitName(static_cast<RynkUnits>(lengthCode));
        haveLength = true;
    }
    Unit* lengthUnit = haveLength ? GetPoweredLengthUnit(lengthName, 1) : nullptr;
    Unit* areaUnit = nullptr;
    Unit* volumeUnit = nullptr;
    Unit* densityUnit = nullptr;
    // Looked up at first use and kept for the asserted pass, so a unit that no property needs is
    // not asked for.
    auto area = [&] { return areaUnit ? areaUnit : (areaUnit = haveLength ? GetPoweredLengthUnit(lengthName, 2) : nullptr); };
    auto volume = [&] { return volumeUnit ? volumeUnit : (volumeUnit = haveLength ? GetPoweredLengthUnit(lengthName, 3) : nullptr); };
    auto density = [&]
    {
        // Density needs both units; with only one of them known it stays a bare number.
        if (!densityUnit && haveLength && massUnit)
            densityUnit = GetDensityUnit(massName, lengthName);
        return densityUnit;
    };
    if (node->getSurfaceArea(0, value) == 1)
        group.Add(MakeSurfaceArea(value, area(), Unknown()));
    if (node->getVolume(0, value) == 1)
        group.Add(MakeVolume(value, volume(), Unknown()));
    if (node->getDensity(0, value) == 1)
        group.Add(MakeDensity(value, density(), Unknown()));
    // The centre is a position: in metres, as every position of the document.
    double factor = 1.0;
    Result ignored;
    // Only the centre is scaled: with a factor of 0.001, x = 250 becomes 0.25. Area, volume and
    // the like keep the node's numbers and name their unit instead.
    GetUnitFactor(ignored, static_cast<RynkUnits>(lengthCode), factor);
    double x = 0, y = 0, z = 0;
    if (node->getCentreOfMass(0, x, y, z) == 1)
        group.Add(MakeCentreOfMass(x * factor, y * factor, z * factor, lengthCode, Unknown()));
    if (node->getMaterialThickness(0, value) == 1)
        if (varnel60::PropertyGroup* g = group.Get())
            if (auto* thickness = new varnel60::MaterialThickness(g))
            {
                thickness->SetDetermination(Unknown());
                if (varnel60::ValueWithUnit* v = thickness->AddValueWithUnit())
                {
                    v->SetValue(value);
                    if (lengthUnit)
                        v->SetUnitURI(lengthUnit);
                }
            }
    double inertia[6];
    if (node->getInertia(0, inertia) == 1)
        if (varnel60::PropertyGroup* g = group.Get())
            if (auto* made = new varnel60::Inertia(g))
            {
                made->SetDetermination(Unknown());
                varnel_api::Array<double> values;
                // The document wants the six values in another order than the node gives them:
                // {10, 20, 30, 1, 2, 3} is written as {10, 1, 2, 20, 3, 30}.
                for (int i : {0, 3, 4, 1, 5, 2})
                    values.Append(inertia[i]);
                made->SetValues(values);
                // Mass times length squared, made like the density unit; none without a mass unit.
                if (Unit* unit = haveLength && massUnit ? GetInertiaUnit(massName, lengthName) : nullptr)
                    made->SetUnitURI(unit);
            }
    if (node->getModulusOfElasticity(0, value) == 1)
        if (varnel60::PropertyGroup* g = group.Get())
            if (auto* modulus = new varnel60::ModulusOfElasticity(g))
            {
                modulus->SetDetermination(Unknown());
                // Written as a bare value, with no unit attached.
                if (varnel60::ValueWithUnit* v = modulus->AddValueWithUnit())
                    v->SetValue(value);
            }

    RynkString label, application;
    node->getApplicationLabel(label);
    node->getApplicationName(application);
    // One of the two texts is enough, and the other is then written empty. Owners that cannot hold
    // attributes are passed over.
    if (!label.isEmpty() || !application.isEmpty())
        if (auto* attributes = dynamic_cast<varnel60::AttribOwner*>(owner))
            if (varnel60::ApplicationRef* reference = attributes->AddApplicationRef())
            {
                String text;
                ToVARNELString(application, text);
                reference->SetApplication(text);
                ToVARNELString(label, text);
                reference->SetLabel(text);
            }

    const auto& asserted = varnel60::ePropertyDeterminationEnumAsserted;
    // Only a view is asked for a determined group it already has; for another owner one is made
    // when the first asserted value arrives.
    LazyGroup<varnel60::DeterminedPropertyGroup> determined(
        view ? view->GetDeterminedPropertyGroup() : nullptr, owner, &MakeGroup<varnel60::DeterminedPropertyGroup>);
    if (node->getMass(1, value) == 1)
        determined.Add(MakeMassProperty(value, massUnit, asserted));
    if (node->getDensity(1, value) == 1)
        determined.Add(MakeDensity(value, density(), asserted));
    if (node->getSurfaceArea(1, value) == 1)
        determined.Add(MakeSurfaceArea(value, area(), asserted));
    if (node->getVolume(1, value) == 1)
        determined.Add(MakeVolume(value, volume(), asserted));
    // An asserted centre ends the conversion here, so the text properties below are not read even
    // if another asserted value was missing.
    if (node->getCentreOfMass(1, x, y, z) == 1)
    {
        determined.Add(MakeCentreOfMass(x * factor, y * factor, z * factor, lengthCode, asserted));
        return out;
    }
    // Without an asserted centre the node's "ASSERTED_" properties stand in for the asserted values.
    RynkProperty* property = nullptr;
    // Gives null unless the lookup both succeeded and set the pointer. The names include the
    // trailing "::" and must match as they stand.
    auto named = [&](const char* name)
    { return node->getProperty(RynkString(name), property) && property ? property : nullptr; };
    if (ParseDoubleProperty(named("ASSERTED_MASS::"), value))
        determined.Add(MakeMassProperty(value, massUnit, asserted));
    if (ParseDoubleProperty(named("ASSERTED_DENSITY::"), value))
        determined.Add(MakeDensity(value, density(), asserted));
    if (ParseDoubleProperty(named("ASSERTED_SURFACE_AREA::"), value))
        determined.Add(MakeSurfaceArea(value, area(), asserted));
    if (ParseDoubleProperty(named("ASSERTED_VOLUME::"), value))
        determined.Add(MakeVolume(value, volume(), asserted));
    // The text is taken to be in the node's length unit, so it is scaled by the same factor as the
    // centres above.
    if (ParsePointProperty(named("ASSERTED_CENTER_OF_GRAVITY::"), x, y, z))
        determined.Add(MakeCentreOfMass(x * factor, y * factor, z * factor, lengthCode, asserted));
    return out;
}

} // namespace rynadapter
