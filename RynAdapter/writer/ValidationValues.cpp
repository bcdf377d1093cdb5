// Validation properties of the document onto the nodes and annotations made for their owners.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/ValidationTables.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIKinds.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// Product revision views and product views must match by their class itself, while annotations and
// their instances and displays match through any subclass. Properties of other owners are not
// collected.
bool IsValidationOwner(const Object* owner)
{
    return owner->Is(varnelClassProductRevisionView) || owner->Is(varnelClassProductView) ||
           owner->IsSubClass(varnelClassAnn3DInstance) || owner->IsSubClass(varnelClassAnn3DDisplay) ||
           owner->IsSubClass(varnelClassAnnotation3D);
}

// Without a message handler the text is dropped and the caller goes on.
void Warn(const String& text)
{
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(RYNA_STATIC_STRING, text.ToUTF8().c_str());
}

// A version text as a number: whole decimal digits (a sign allowed) within 32 bits; false for any other text.
bool VersionNumber(const String& text, int& version)
{
    const std::string digits = text.ToUTF8();
    if (digits.empty())
        return false;
    // std::strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // std::strtol skips leading white space, so the first character is tested to refuse " 7". The
    // end test refuses "7a", and the int bounds matter where long has 64 bits.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX || std::isspace(static_cast<unsigned char>(digits[0])))
        return false;
    version = static_cast<int>(value);
    return true;
}

// Gives null for a property without an owner, so callers must test the result before reading its
// version.
ValidationPropertyGroup* GroupOf(Property* property)
{
    Object* owner = property->GetOwner();
    return owner ? ValidationPropertyGroup::Cast(owner) : nullptr;
}
} // namespace

// Indexes the document's validation properties by the object they refer to, for
// GetValidationProperties to look up. Groups without a version are passed over, as their
// properties could not be matched to a node later. A second run on the same map would append each
// property again.
Result RYNWriter::CollectValidationProperties()
{
    Object* root = m_documentRoot;
    if (!root)
        return Result();
    for (Object* element : root->GetChildElements(String("ValidationPropertyGroup")))
    {
        auto* group = ValidationPropertyGroup::Cast(element);
        if (!group || !group->HasVersion())
            continue;
        for (Property* property : group->GetProperties())
        {
            Object* owner = property ? property->ResolveOwnerURI() : nullptr;
            if (!owner || !IsValidationOwner(owner))
                continue;
            // Properties of one owner may come from several groups. They share one array, in the
            // order in which they are met.
            PropertyArray** known = m_validationOwners.Find(owner);
            PropertyArray* properties = known ? *known : new PropertyArray;
            if (!properties)
                continue;
            if (!known)
                m_validationOwners.Add(owner, properties);
            properties->Append(property);
        }
    }
    return Result();
}

// Null means that nothing was collected for the owner, so callers need no separate test for an
// empty array. It finds nothing until CollectValidationProperties has run.
const RYNWriter::PropertyArray* RYNWriter::GetValidationProperties(Object* owner) const
{
    PropertyArray* const* known = owner ? m_validationOwners.Find(owner) : nullptr;
    return known ? *known : nullptr;
}

// Ties a node to one validation version: the first property with a readable version sets it, and
// later ones must agree. After "7" is set, "07" passes and "8" is refused. The call changes the
// node, so ask only for a property that is about to be added.
bool RYNWriter::MatchValidationVersion(RynkHierarchy* node, Property* property)
{
    if (!node || !property)
        return false;
    ValidationPropertyGroup* group = GroupOf(property);
    if (!group)
        return false;
    // Versions compare as numbers: "07" is version 7.
    int version = 0;
    if (!VersionNumber(group->GetVersion(), version))
    {
        if (!group->GetVersion().IsEmpty())
            Warn(String("The validation version \"") + group->GetVersion() + String("\" is no whole number."));
        return false;
    }
    int held = 0;
    if (node->getPMIFidelityVersion(held) == 1)
        return held == version;
    node->setPMIFidelityVersion(version);
    return true;
}

// Writes the counts collected for the view onto its node. The order of the properties matters, as
// the first accepted one decides the version and counts of other versions are left out.
void RYNWriter::AddValidationCounts(ProductRevisionView* view, RynkHierarchy* node)
{
    const PropertyArray* properties = GetValidationProperties(view);
    if (!node || !properties)
        return;
    bool warned = false;
    for (Property* property : *properties)
    {
        // Only a count the node takes can set its version.
        auto* count = ValidationCount::Cast(property);
        std::int64_t code = 0;
        if (!count || !WriterValidationTables.ValidationCountTableWithModelView.FindCode(count->GetCount(), code))
            continue;
        if (!MatchValidationVersion(node, property))
        {
            ValidationPropertyGroup* group = GroupOf(property);
            // One warning covers the whole view, however many of its counts are left out.
            if (!warned && group)
                Warn(String("Validation counts of version \"") + group->GetVersion() +
                     String("\" are left out: the node holds another version."));
            warned = warned || group;
            continue;
        }
        node->addValidationCount(static_cast<int>(code), count->GetValue());
    }
}

namespace
{
// A length or area: the row's code, the value as stored and the length code of its own unit.
template <typename P, typename E>
bool AddValue(P* property, const ValidationTable<E>& table, RynkPMIAnnotation* target, int kind)
{
    if (!property || !target)
        return false;
    std::int64_t code = 0;
    if (!table.FindCode(property->GetValidation(), code))
        return false;
    ValueWithUnit* value = property->GetValueWithUnit();
    // A number without a unit that resolves is not written, because the stored value means nothing
    // without its unit code.
    Object* unit = value && value->HasValue() && value->HasUnitURI() ? value->ResolveUnitURI() : nullptr;
    if (!unit)
        return false;
    int units = 0;
    RYNWriter::GetLengthUnitCode(Unit::Cast(unit), units);
    // The single value takes the first of three places and the others stay 0. It is not converted,
    // as the unit code goes with it.
    target->add(kind, {static_cast<int>(code), {value->GetValue(), 0, 0}, units});
    return true;
}
} // namespace

// False tells the caller that nothing was added: the table has no code for this validation, or the
// value or its unit is absent.
bool RYNWriter::AddValidationLength(Object*, ValidationLength* property, RynkPMIAnnotation* target)
{
    return AddValue(property, WriterValidationTables.ValidationLengthTable, target, RynkValidationValues::Length);
}

// Works as AddValidationLength does, with the table and kind for surface areas.
bool RYNWriter::AddValidationArea(Object*, ValidationSurfaceArea* property, RynkPMIAnnotation* target)
{
    return AddValue(property, WriterValidationTables.ValidationSurfaceAreaTable, target, RynkValidationValues::Area);
}

// Unlike lengths and areas, a centroid is passed on without a unit code, so its coordinates are
// scaled here.
bool RYNWriter::AddValidationCentroid(Object*, ValidationCentroid* property, RynkPMIAnnotation* target)
{
    std::int64_t code = 0;
    if (!property || !target || !WriterValidationTables.ValidationCentroidTable.FindCode(property->GetValidation(), code))
        return false;
    // A centroid whose centre cannot be read adds nothing.
    varnel_api::Vector centre;
    if (!property->GetValue(centre).Ok())
        return false;
    // The same factor applies to all three coordinates: at 1000 units per metre, an X of 0.25 is
    // written as 250.
    double factor = 1.0;
    GetUnitsPerMetre(m_currentUnits, factor);
    target->addValidationCentroid(static_cast<int>(code), centre.X() * factor, centre.Y() * factor,
                                  centre.Z() * factor);
    return true;
}

} // namespace rynadapter
