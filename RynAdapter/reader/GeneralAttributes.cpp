// General attributes of annotations, reference geometry, features and model views, and the identifiers
// of converted PMI entities and features.
#include "common/StringConversions.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIKinds.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
// The measure codes are the positions of the host's measure enumeration.
constexpr int kMeasureCount = 84;
constexpr int kDataTypeCount = 12;
const String kMeters("meters");

// The general attributes of an annotation, reference geometry, feature or model view.
const RynkGeneralAttributes* GeneralAttributesOf(RynkEntity* entity)
{
    // The type test must come before the static_cast, which checks nothing itself. A null entity
    // or one of another type gives null, which ConvertGeneralAttribute tests before use.
    if (!entity || !entity->isOfSubType(RynkAttrib::classTypeID))
        return nullptr;
    return rynkGeneralAttributes(static_cast<RynkAttrib*>(entity));
}

String Host(const RynkString& text)
{
    String out;
    ToVARNELString(text, out);
    return out;
}

// The "id=%d" application reference of the adapter.
void AddIdentifier(varnel_api::Object* owner, int id)
{
    // An owner that is null or not an AttribOwner is passed over silently.
    auto* attributes = dynamic_cast<varnel60::AttribOwner*>(owner);
    if (!attributes)
        return;
    if (varnel60::ApplicationRef* reference = attributes->AddApplicationRef())
    {
        reference->SetApplication(String("RYNAdapter"));
        reference->SetLabel(String::Format("id=%d", id));
    }
}
} // namespace

// The range is tested before the cast: 83 is the last code taken over, while -1 and 84 both give
// the unset measure.
void ToMeasureEnum(int code, varnel60::eMeasureEnum& out)
{
    out = code >= 0 && code < kMeasureCount ? varnel60::eMeasureEnum(code) : varnel60::eMeasureEnumUnset;
}

void ToUserValueDataType(int code, varnel60::eUserValueDataType& out)
{
    out = code >= 0 && code < kDataTypeCount ? varnel60::eUserValueDataType(code)
                                             : varnel60::eUserValueDataTypeString;
}

// Copies the general attribute at one index onto the owner. Nothing is made when the entity has no
// general attributes, the toolkit does not answer 1 or the name is empty.
void RYNReader::ConvertGeneralAttribute(RynkEntity* entity, int index, varnel_api::Object* owner)
{
    const RynkGeneralAttributes* attributes = GeneralAttributesOf(entity);
    RynkString name, value, category, unit;
    int measure = -1, type = 6, editable = 0;
    if (!attributes || !owner ||
        attributes->getGeneralAttribute(index, name, value, category, unit, measure, type, editable) != 1 ||
        name.isEmpty())
        return;
    int values = 0;
    attributes->numGeneralAttributeListValues(index, values);
    auto* attribute = new varnel60::GeneralAttribute(owner);
    if (!attribute)
        return;
    attribute->SetName(Host(name));
    attribute->SetValue(Host(value));
    attribute->SetCategory(Host(category));
    if (!unit.isEmpty())
    {
        varnel60::Unit* made = GetDisplayUnit(Host(unit));
        if (made)
            attribute->SetUnitURI(made);
    }
    if (measure != -1)
    {
        varnel60::eMeasureEnum dimensionality;
        ToMeasureEnum(measure, dimensionality);
        attribute->SetDimensionality(dimensionality);
    }
    varnel60::eUserValueDataType dataType;
    ToUserValueDataType(type, dataType);
    // With list values the attribute itself is typed as a list and the converted data type goes to
    // that list; otherwise the attribute takes the type directly.
    if (values > 0)
    {
        attribute->SetType(varnel60::eUserValueDataTypeList);
        if (varnel60::UserList* list = attribute->AddValueList())
        {
            list->SetType(dataType);
            for (int i = 0; i < values; ++i)
            {
                RynkString item;
                attributes->getGeneralAttributeListValue(index, i, item);
                if (varnel60::UserListElement* element = list->AddItem())
                    element->SetValue(Host(item));
            }
        }
    }
    else
        attribute->SetType(dataType);
    attribute->SetEditable(editable);
}

// Units are shared by their exact text: the first request makes one in the document, later ones
// find it in DisplayUnitsByName. Without a document or a new unit the result is null and nothing
// is stored, so a later request tries again.
varnel60::Unit* RYNReader::GetDisplayUnit(const String& text)
{
    varnel60::Unit** known = DisplayUnitsByName.Find(text);
    varnel60::Unit* made = known ? *known : nullptr;
    if (!made && Document && (made = Document->AddUnit()))
    {
        // A text ending in "meters" after a prefix the host knows (or none) is a metre unit.
        const String rest =
            text.EndsWith(kMeters) ? text.Substring(0, text.Length() - kMeters.Length()) : String();
        varnel60::eUnitPrefixType prefix;
        // "millimeters" leaves "milli", which becomes the prefix if the host knows it; plain
        // "meters" leaves nothing, so no prefix is set. "inches" goes to the general unit, with
        // its full text as the name.
        if (text.EndsWith(kMeters) && (rest.IsEmpty() || (prefix.Set(rest) && !prefix.IsUnset())))
        {
            varnel60::Metre* metre = made->AddMetre();
            if (metre && !prefix.IsUnset())
                metre->SetPrefix(prefix);
        }
        else if (varnel60::GeneralUnitComponent* component = made->AddGeneralUnit())
            component->SetName(text);
        DisplayUnitsByName.Add(text, made);
    }
    return made;
}

void RYNReader::AddPMIIdentifier(varnel_api::Object* owner, RynkPMIEntity* entity)
{
    if (!owner || !entity)
        return;
    // The kind keeps equal ids of different families apart in EmittedPMIIds: a model view and a
    // reference geometry with id 5 are stored as {3, 5} and {2, 5}, so neither suppresses the
    // other.
    const int kind = entity->isOfSubType(RynkPMIReferenceGeometry::classTypeID) ? 2
                     : entity->isOfType(RynkPMIModelView::classTypeID)         ? 3
                     : entity->isOfType(RynkPMIDesignGroup::classTypeID) ||
                             entity->isOfType(RynkPMIViewSet::classTypeID)
                         ? 4
                         : 1;
    int id = -1;
    entity->getId(id);
    if (EmittedPMIIds.count({kind, id}))
        return;
    bool associative = false;
    for (RynkEntity::TypeID type : AssociativeUpdateTypes)
        associative = associative || type == entity->typeID();
    // With AssociativeApplicationRefs on, a type outside AssociativeUpdateTypes carries its id as
    // user data in place of the application reference. This branch returns before the pair is
    // recorded, so it does not keep a later owner from getting the same id.
    if (AssociativeApplicationRefs && !associative)
    {
        auto* attributes = dynamic_cast<varnel60::AttribOwner*>(owner);
        auto* data = attributes ? new varnel60::UserData : nullptr;
        if (!data)
            return;
        data->SetType(String("RynId"));
        if (varnel60::UserValue* value = data->AddUserValue())
        {
            value->SetTitle(String("RynId"));
            value->SetValue(String::Format("%d", id));
        }
        // After a refusal the user data still belongs to this method and must be deleted.
        if (!attributes->AddAttribute(data).Ok())
            delete data;
        return;
    }
    AddIdentifier(owner, id);
    EmittedPMIIds.insert({kind, id});
}

void RYNReader::AddFeatureIdentifier(varnel_api::Object* owner, RynkFeature* feature)
{
    // Feature ids are not checked for repeats, and a failed getId adds nothing.
    int id = -1;
    if (owner && feature && feature->getId(id) == 1)
        AddIdentifier(owner, id);
}

} // namespace rynadapter
