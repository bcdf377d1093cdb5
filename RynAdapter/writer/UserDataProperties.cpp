// User data of converted objects into toolkit properties and hidden identifiers.
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <set>

#include "common/PMIClassNames.h"
#include "ryntk/RynkEntityFactory.h"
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
constexpr int kNewFailed = 4;
constexpr int kWarningText = 7;
// The kind under which repeated titles are reported (value types count from 0).
constexpr int kRepeatedTitle = -2;

// Where a "%d" or "%f" read would start: after leading white space and a plus sign.
const char* NumberStart(const std::string& text)
{
    // Works on the text's own buffer, so the pointer holds only while the string lives. Both
    // readers measure their end from that same buffer.
    const char* at = text.c_str();
    while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
        ++at;
    // std::from_chars takes no plus sign, so it is stepped over here: "+5" reads as 5. In "+-5"
    // the plus stays, and the read then fails instead of giving -5.
    if (*at == '+' && at[1] != '-')
        ++at;
    return at;
}

// The leading whole number of the text, as "%d" reads it ("12.5" gives 12); false when there is none or
// it does not fit an int.
bool ReadInt(const std::string& text, int& value)
{
    const char* start = NumberStart(text);
    long long wide = 0;
    auto [end, error] = std::from_chars(start, text.c_str() + text.size(), wide);
    // The number is read wide first so that a value such as 3000000000 is seen as too large
    // instead of being cut to an int.
    if (error != std::errc() || end == start || wide < INT_MIN || wide > INT_MAX)
        return false;
    value = static_cast<int>(wide);
    return true;
}

// The leading real of the text, as "%f" reads it, with a point whatever the locale; false when there is
// none or it is no finite single-precision value.
bool ReadReal(const std::string& text, float& value)
{
    const char* start = NumberStart(text);
    double wide = 0.0;
    auto [end, error] = std::from_chars(start, text.c_str() + text.size(), wide);
    // std::from_chars also accepts "inf" and "nan", which the finite test turns down. The FLT_MAX
    // test comes before the cast because narrowing a larger double, such as 1e39, is undefined.
    if (error != std::errc() || end == start || !std::isfinite(wide) || std::fabs(wide) > FLT_MAX)
        return false;
    value = static_cast<float>(wide);
    return true;
}

// "YYYY-MM-DDThh:mm:ss", "Z" at the end for UTC; every field present and in range. The toolkit counts
// months from 0.
bool ReadDateTime(const std::string& text, RynkDateTime& value)
{
    static const char separators[] = {'-', '-', 'T', ':', ':', '\0'};
    static const int lowest[] = {0, 1, 1, 0, 0, 0}, highest[] = {9999, 12, 31, 23, 59, 60};
    const char* at = text.c_str();
    const char* const end = at + text.size();
    int fields[6];
    for (int i = 0; i < 6; ++i)
    {
        auto [next, error] = std::from_chars(at, end, fields[i]);
        // The lowest bounds also turn down a negative field: in "2024--3" the second field reads
        // as -3, below 1. The highest second is 60, which lets a leap second through.
        if (error != std::errc() || next == at || fields[i] < lowest[i] || fields[i] > highest[i])
            return false;
        at = next;
        // Five separators stand between six fields, so the last field needs none after it. The end
        // is tested before the character is read, and the increment leaves `at` on the next
        // field's first digit.
        if (i < 5 && (at == end || *at++ != separators[i]))
            return false;
    }
    value.year = static_cast<short>(fields[0]);
    // March, read as 3, is stored as 2.
    value.month = static_cast<short>(fields[1] - 1);
    value.day = static_cast<short>(fields[2]);
    value.hour = static_cast<short>(fields[3]);
    value.minute = static_cast<short>(fields[4]);
    value.second = static_cast<short>(fields[5]);
    value.utc = !text.empty() && text.back() == 'Z' ? 1 : 0;
    return true;
}

// Appends the properties and empties `from`; the caller's array is made on first need.
bool AppendProperties(Array<RynkProperty*>*& to, Array<RynkProperty*>& from)
{
    if (from.IsEmpty())
        return true;
    if (!to)
        to = new Array<RynkProperty*>;
    if (!to)
        return false;
    for (RynkProperty* property : from)
        to->Append(property);
    // The references move with the pointers and no count changes. Emptying `from` keeps a later
    // Release of it from dropping references that `to` now holds.
    from.Clear();
    return true;
}

// Drops one reference for each property and then the array itself. It may be called with null, and
// it leaves the pointer null, so a second call does nothing.
void Release(Array<RynkProperty*>*& properties)
{
    if (!properties)
        return;
    for (RynkProperty* property : *properties)
        property->unref();
    delete properties;
    properties = nullptr;
}
} // namespace

// Reports a problem to both the result and the log, once for each pair of title and kind during
// the writer's life. The same title can still be reported again under another value type or as
// repeated. Later objects with the same problem get no entry in their result.
void RYNWriter::WarnOnce(Result& result, const String& title, int kind, const String& text)
{
    if (!m_reported.insert({title.Str(), kind}).second)
        return;
    result.AddError(kWarningText, 1, text);
    const std::string utf8 = text.ToUTF8();
    WarningF(1, "%s", utf8.c_str());
}

// Collects the properties through ConvertUserDataOf, then looks for titles that clash. Nothing is
// removed here: a repeated property stays in the array and only a warning is given. The check also
// runs over what was gathered before a failure.
Result RYNWriter::ConvertUserDataProperties(Object* object, Array<RynkProperty*>*& properties,
                                            RynkHierarchy* node)
{
    Result result = ConvertUserDataOf(object, properties, node, false);
    if (!properties)
        return result;
    // A reader keeps the first property of a name among those it takes for one object.
    std::set<std::pair<std::u16string, int>> names;
    for (RynkProperty* property : *properties)
    {
        RynkString name;
        int flags = 0;
        property->getName(name);
        property->getFlags(flags);
        // The instance flag is part of the key, so an instance's "Mass" and the "Mass" inherited
        // from its part do not clash. Two with the same flag do, such as one of an occurrence and
        // one of its instance.
        if (!names.insert({name.units(), flags & RynkProperty::instanceFlag}).second)
        {
            const String title(name.units());
            WarnOnce(result, title, kRepeatedTitle,
                     String(("The title '" + title.ToUTF8() +
                             "' is repeated on one object; only its first value is read back")
                                .c_str()));
        }
    }
    return result;
}

// Converts each user data attribute of this one owner, without looking at what it inherits. It
// stops at the first failure, and the properties of earlier attributes then stay in `properties`
// for the caller to release. `identifiers`, when given, collects the reserved values instead of
// the node receiving them.
Result RYNWriter::ConvertOwnUserData(AttribOwner* owner, Array<RynkProperty*>*& properties, RynkHierarchy* node,
                                     bool inherited, HiddenIdentifiers* identifiers)
{
    Result result;
    for (std::size_t i = 0; i < owner->NumberOfAttributes(); ++i)
    {
        Attribute* attribute = owner->GetAttribute(i);
        if (!attribute || !attribute->Is(varnelClassUserData))
            continue;
        Array<RynkProperty*>* local = nullptr;
        result.Merge(ConvertUserData(UserData::Cast(attribute), local, node, inherited, identifiers));
        if (result.Ok() && local && !AppendProperties(properties, *local))
            ReportError(result, kNewFailed, "RYNWriter", __LINE__);
        // After a successful append the local array is empty and only the array is freed. After a
        // failure this also drops the references of the properties it still holds.
        Release(local);
        if (!result.Ok())
            return result;
    }
    return result;
}

// The cache holds one reference of its own to each property, apart from those handed to
// placements.
RYNWriter::InheritedUserData::~InheritedUserData()
{
    for (RynkProperty* property : properties)
        property->unref();
}

// Gives a placement what its part holds. A part is converted once and kept in m_inheritedUserData,
// and its later placements share the same property objects. An instance or occurrence standing as
// the part is not kept: it goes back through ConvertUserDataOf, which also follows what that
// object inherits.
Result RYNWriter::InheritPartUserData(Object* part, Array<RynkProperty*>*& properties, RynkHierarchy* node)
{
    if (part && (IsInstanceOrProductInstance(part) || part->Is(varnelClassOccurrence)))
        return ConvertUserDataOf(part, properties, node, true);
    Result result;
    auto found = m_inheritedUserData.find(part);
    if (found == m_inheritedUserData.end())
    {
        AttribOwner* owner = nullptr;
        if (part && part->Is(varnelClassProductRevisionView))
            owner = ProductRevisionView::Cast(part);
        else if (part && part->IsSubClass(varnelClassAttribOwner))
            owner = AttribOwner::Cast(part);
        Array<RynkProperty*>* made = nullptr;
        // Reserved values are gathered in a list because the kept entry must serve every
        // placement. Setting them on `node` during conversion would reach the first placement
        // alone.
        HiddenIdentifiers identifiers;
        if (owner)
            result = ConvertOwnUserData(owner, made, node, true, &identifiers);
        if (!result.Ok())
        {
            // Not kept: a later placement tries again.
            Release(made);
            return result;
        }
        // The entry is made even when the part has no user data or is no attribute owner, so the
        // next placement finds it and skips the conversion.
        found = m_inheritedUserData.try_emplace(part).first;
        if (made)
            for (RynkProperty* property : *made)
                found->second.properties.push_back(property);
        // The entry has taken over the references, so only the array is deleted. Release would
        // drop them and leave the entry with dangling pointers.
        delete made;
        found->second.identifiers = std::move(identifiers);
    }
    const InheritedUserData& data = found->second;
    for (const auto& [code, text] : data.identifiers)
    {
        // What the placement holds itself wins over what it inherits.
        RynkString held;
        if (node && !node->getHiddenIdentifier(code, held))
            node->setHiddenIdentifier(code, text);
    }
    if (data.properties.empty())
        return result;
    if (!properties)
        properties = new Array<RynkProperty*>;
    if (!properties)
        return ReportError(result, kNewFailed, "RYNWriter", __LINE__);
    for (RynkProperty* property : data.properties)
    {
        // Each placement's array needs its own reference, since its Release drops one. With three
        // placements alive, a property carries three references besides the cache's.
        property->ref();
        properties->Append(property);
    }
    return result;
}

// Puts the object's own user data first and then, for an instance or occurrence, what it inherits.
// An occurrence goes on to its instance and an instance to its part, so the nearest holder's
// values come first. An object that owns no attributes gives an empty success.
Result RYNWriter::ConvertUserDataOf(Object* object, Array<RynkProperty*>*& properties, RynkHierarchy* node,
                                    bool inherited)
{
    Result result;
    if (!object)
        return result;
    // Instances and product revision views own attributes by their class: no look-up by class for
    // those, which every placement asks for.
    Instance* instance = IsInstanceOrProductInstance(object) ? Instance::Cast(object) : nullptr;
    AttribOwner* owner = instance;
    if (!owner && object->Is(varnelClassProductRevisionView))
        owner = ProductRevisionView::Cast(object);
    if (!owner && object->IsSubClass(varnelClassAttribOwner))
        owner = AttribOwner::Cast(object);
    if (!owner)
        return result;
    result.Merge(ConvertOwnUserData(owner, properties, node, inherited, nullptr));
    if (!result.Ok())
        return result;

    const bool fromOccurrence = !instance && object->Is(varnelClassOccurrence);
    if (!instance && !fromOccurrence)
        return result;
    // The object's own properties are those of an instance; what it inherits follows them.
    if (properties)
        for (RynkProperty* property : *properties)
        {
            int flags = 0;
            property->getFlags(flags);
            // This must run before anything inherited is appended: properties of a part are shared
            // between placements, and a flag set on one would show on all. A hidden property stays
            // hidden, as the flag is added to the bits it has.
            if (flags == 0 || flags == RynkProperty::hiddenFlag)
                property->setFlags(flags | RynkProperty::instanceFlag);
        }
    // Inherited properties go into an array of their own, so a failure there can be released
    // without touching the object's own properties.
    Array<RynkProperty*>* inheritedProperties = nullptr;
    if (instance)
        result.Merge(InheritPartUserData(GetInstancePart(instance), inheritedProperties, node));
    else
        result.Merge(ConvertUserDataOf(GetOccurrenceInstance(Occurrence::Cast(object)), inheritedProperties,
                                       node, true));
    if (result.Ok() && inheritedProperties && !AppendProperties(properties, *inheritedProperties))
        ReportError(result, kNewFailed, "RYNWriter", __LINE__);
    Release(inheritedProperties);
    return result;
}

// Turns each value of one user data attribute into at most one property. `properties` is
// overwritten with null at the start, so the caller must pass no array it still needs. On failure,
// the properties made so far are left in it for the caller to release.
Result RYNWriter::ConvertUserData(UserData* data, Array<RynkProperty*>*& properties, RynkHierarchy* node,
                                  bool inherited, HiddenIdentifiers* identifiers)
{
    properties = nullptr;
    Result result;
    if (!data)
        return result;
    // An empty m_hiddenDataType hides nothing, even for user data whose own type is empty.
    const bool hidden = !m_hiddenDataType.IsEmpty() && data->GetType() == m_hiddenDataType;
    for (std::size_t i = 0; i < data->NumberOfUserValues(); ++i)
    {
        RynkProperty* property = nullptr;
        result.Merge(ConvertUserValue(data->GetUserValue(i), property, node, inherited, identifiers));
        if (!result.Ok())
        {
            if (property)
                property->unref();
            return result;
        }
        // No property is a normal outcome: the title may be filtered out, reserved, or have a
        // value that cannot be written.
        if (!property)
            continue;
        property->setFlags(hidden ? RynkProperty::hiddenFlag : 0);
        if (!properties)
            properties = new Array<RynkProperty*>;
        if (!properties)
        {
            property->unref();
            return ReportError(result, kNewFailed, "RYNWriter", __LINE__);
        }
        properties->Append(property);
    }
    return result;
}

// Sends a value one of two ways: a reserved title becomes a hidden identifier, any other a
// property typed after the value. When `property` comes back non-null, the caller owns its
// reference.
Result RYNWriter::ConvertUserValue(UserValue* value, RynkProperty*& property, RynkHierarchy* node,
                                   bool inherited, HiddenIdentifiers* identifiers)
{
    property = nullptr;
    Result result;
    if (!value)
        return result;
    const String title = value->GetTitle();
    if (!IsMetadataKeyKept(title))
        return result;
    const String text = value->GetValue();
    if (const int code = GetReservedPropertyCode(title))
    {
        if (identifiers)
        {
            identifiers->emplace_back(code, ToolkitText(text));
            return result;
        }
        // What the object holds itself wins over what it inherits from its part or instance.
        RynkString held;
        // This relies on own values being converted before inherited ones. A value that is not
        // inherited replaces whatever the node holds, while an inherited one only fills a gap.
        if (node && !(inherited && node->getHiddenIdentifier(code, held)))
            node->setHiddenIdentifier(code, ToolkitText(text));
        return result;
    }
    const int first = (title == String("SUBNODE") && text == String("1")) || title == String("RYN_SURROGATE_ASM")
                          ? 0
                          : 1;
    const RynkString name = ToolkitText(title);
    const RynkString asText(text.Str());
    const eUserValueDataType type = value->GetType();
    const std::string utf8 = text.ToUTF8();
    const std::string quoted = "'" + title.ToUTF8() + "'";
    // Empty text is tested before the type, so an empty Int or DateTime becomes an empty text
    // property without a warning.
    if (text.IsEmpty() || type == eUserValueDataTypeString || type == eUserValueDataTypeUnset)
        property = RynkEntityFactory::createProperty(name, asText, first, 1);
    else if (type == eUserValueDataTypeInt || type == eUserValueDataTypeReal)
    {
        int whole = 0;
        float real = 0.0f;
        // An Int of "12.5" is written as 12 without a warning, while "abc" or "3000000000" goes to
        // the last branch and keeps its text.
        if (type == eUserValueDataTypeInt && ReadInt(utf8, whole))
            property = RynkEntityFactory::createProperty(name, whole, first, 1);
        else if (type == eUserValueDataTypeReal && ReadReal(utf8, real))
            property = RynkEntityFactory::createProperty(name, real, first, 1);
        else
        {
            WarnOnce(result, title, type.GetValue(),
                     String(("The " + type.GetName().ToUTF8() + " user value " + quoted +
                             " is no number that fits; it is written as text")
                                .c_str()));
            property = RynkEntityFactory::createProperty(name, asText, first, 1);
        }
    }
    else if (type == eUserValueDataTypeDateTime)
    {
        RynkDateTime moment;
        if (ReadDateTime(utf8, moment))
            property = RynkEntityFactory::createProperty(name, moment, first, 1);
        else
            WarnOnce(result, title, type.GetValue(),
                     String(("The DateTime user value " + quoted +
                             " is not YYYY-MM-DDThh:mm:ss in range; it is left out")
                                .c_str()));
    }
    else
        WarnOnce(result, title, type.GetValue(),
                 String(("The user value " + quoted + " of type " + type.GetName().ToUTF8() +
                         " has no RYN property; it is left out")
                            .c_str()));
    return result;
}

} // namespace rynadapter
