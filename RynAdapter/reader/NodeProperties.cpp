// A node's toolkit properties, hidden identifiers, layers and sort order as user data and properties.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "common/LocaleNumbers.h"
#include "common/PMIClassNames.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "plugin/LayerFilters.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using varnel60::UserData;
using varnel60::UserValue;

namespace
{
// The order is the toolkit's index order, starting at 1, so entries must not be moved. A longer
// table also needs the limit of 8 raised in HiddenIdentifierName and in the loop of
// ConvertHiddenIdentifiers.
const char* const kHiddenIdentifierNames[] = {"__PLM_BV_UID",       "__CAD_ITEM_UID",
                                              "__PLM_INST_TH_UID",  "__CAD_INST_UID",
                                              "RYN_PROP_NAME",      "__PLM_CLONE_STABLE_INST_UID",
                                              "__PLM_SUBSET_CSID",  "__PLM_MODELELEMENT_CSID"};

// Matched whole, with the closing colons: a name without them is treated as an ordinary property.
constexpr std::u16string_view kAssertedMassNames[] = {u"ASSERTED_MASS::", u"ASSERTED_DENSITY::",
                                                      u"ASSERTED_SURFACE_AREA::", u"ASSERTED_VOLUME::",
                                                      u"ASSERTED_CENTER_OF_GRAVITY::"};
constexpr std::u16string_view kAsserted = u"ASSERTED_";
constexpr std::u16string_view kUpdateTypes = u"PMI_ASSOCIATIVE_UPDATE_TYPES";
constexpr std::u16string_view kFidelityVersion = u"PMI_FIDELITY_VERSION";
constexpr std::u16string_view kPMIPrefix = u"CAD_PMI";
constexpr std::u16string_view kModelViewPrefix = u"CAD_MV";

const String kPropertiesType("RynkProperties");
const String kFailedProperty("\nWARNING: Failed to convert Property. Property ignored");

// Every property of every node is tested against these names: compared as they are, with no text made.
bool Is(const RynkString& name, std::u16string_view text)
{
    return name.units() == text;
}

bool BeginsWith(const RynkString& name, std::u16string_view prefix)
{
    // substr cuts at the end of a shorter name, which then differs from the prefix in length and
    // does not match.
    return std::u16string_view(name.units()).substr(0, prefix.size()) == prefix;
}

void Warn(const char* id, const char* what, int value)
{
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(id, what, value);
}

void WarnText(const String& text)
{
    if (MessageHandler* handler = GetMessageHandler())
        handler->Warning(RYNA_STATIC_STRING, text.ToUTF8().c_str());
}

// The decimal text of a whole number, as "%d" writes it, without a formatted print per property.
String DecimalText(int value)
{
    // Room for the 11 characters of -2147483648. The text has no terminator, so the String is made
    // from the range up to end.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // The cast gives both iterators the same type, which the range constructor needs; it widens
    // each character to a UTF-16 unit.
    return String(std::u16string(static_cast<const char*>(digits), end));
}

// Flag word bits: 1 a property of instances, 2 a hidden property.
bool KeptForOwner(int flags, bool instanceOwner)
{
    // An instance drops 0 and 2, any other owner drops 1 and 3. Flag word 3, for example, is a
    // hidden property kept for instances only, while a value above 3 is kept for both.
    if (instanceOwner)
        return flags != 0 && flags != 2;
    return flags != 1 && flags != 3;
}
} // namespace

const char* HiddenIdentifierName(int index)
{
    return index >= 1 && index <= 8 ? kHiddenIdentifierNames[index - 1] : nullptr;
}

bool IsAssertedMassPropertyName(const RynkString& name)
{
    // While the option is off, IsSkippedPropertyName lets these names through and they convert
    // like other user properties. The prefix test spares most names the five full comparisons.
    if (!RynkEnvironment::testOption(49, 1) || !BeginsWith(name, kAsserted))
        return false;
    for (std::u16string_view asserted : kAssertedMassNames)
        if (Is(name, asserted))
            return true;
    return false;
}

bool IsSkippedPropertyName(const RynkString& name)
{
    // Two names are compared whole and two as prefixes, so CAD_PMI also covers each longer name
    // that starts with it.
    return Is(name, kUpdateTypes) || BeginsWith(name, kPMIPrefix) || BeginsWith(name, kModelViewPrefix) ||
           Is(name, kFidelityVersion) || IsAssertedMassPropertyName(name);
}

String RealPropertyText(float value, bool& exponentForm)
{
    // Has to live until the return: both snprintf and strtof follow the locale's decimal
    // separator, and the text must carry a point.
    const CLocaleGuard locale;
    const double wide = value;
    char text[64];
    std::snprintf(text, sizeof text, "%g", wide);
    exponentForm = std::strchr(text, 'e') != nullptr;
    // Reached only when %g needed no exponent, so the number has at most six digits before the
    // point and the text fits easily.
    if (!exponentForm)
        std::snprintf(text, sizeof text, "%lf", wide);
    // 0.1 gives 0.100000, which reads back as the same float and is returned. 0.00012345 gives
    // 0.000123, which does not, so the loop runs and stops at five digits with 0.00012345.
    // Infinities and NaN leave here as well; a NaN equals nothing, so the loop could not settle
    // it.
    if (!std::isfinite(wide) || std::strtof(text, nullptr) == value)
        return String(text);
    // Nine significant digits always read back as the same float.
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, wide);
        if (std::strtof(text, nullptr) == value)
            break;
    }
    // Set although the text may hold no exponent, as with 0.00012345: it tells ConvertRealProperty
    // to store the %g format.
    exponentForm = true;
    return String(text);
}

bool RYNReader::IsSubNode(RynkHierarchy* node)
{
    if (!node)
        return false;
    bool decided = false;
    if (RynkEnvironment::testOption(54, 1) && node->isOfSubType(RynkUnitHierarchy::classTypeID))
    {
        int flag = 0;
        static_cast<RynkUnitHierarchy*>(node)->getSubNode(flag);
        if (flag == 1)
            return true;
        // The toolkit's flag has answered for this node, so its SUBNODE property is not asked. An
        // instance still goes on to the node it places.
        decided = true;
    }
    if (!decided)
    {
        RynkProperty* property = nullptr;
        if (node->getProperty(RynkString("SUBNODE"), property) && property)
        {
            RynkString text;
            int value = 0;
            // The marker may be stored as text or as a number, and only exactly 1 counts in either
            // form.
            if ((property->getInternal(text) == 1 && text == RynkString("1")) ||
                (property->getInternal(value) == 1 && value == 1))
                return true;
        }
    }
    // An instance's own marker counts first; then the node it places.
    if (node->isOfType(RynkInstance::classTypeID) == 1)
        return IsSubNode(static_cast<RynkInstance*>(node)->getInstancedNode());
    return false;
}

// The caller owns the result. Null comes back only when memory runs out; a failed SetType shows in
// out alone, with the object still returned.
UserData* RYNReader::MakeUserData(Result& out, bool hidden)
{
    auto* data = new UserData;
    if (!data)
    {
        ReportError(out, 4, __FILE__, __LINE__);
        return nullptr;
    }
    String type = kPropertiesType;
    if (hidden)
    {
        ConfigOption* option =
            m_options ? m_options->Find(String("adapters/RYN/general/HiddenPropertyString")) : nullptr;
        // The default name applies when there is no such option. An option that is set to an empty
        // text leaves the type unset.
        type = option ? option->GetStringValue() : String("Hidden_Metadata");
    }
    if (!type.IsEmpty())
        out.Merge(data->SetType(type));
    return data;
}

// Takes over value, which must not be null: it ends up owned by data or deleted, so callers must
// not touch it afterwards. data is made on the first value, so a node without values gets no empty
// UserData.
Result RYNReader::AddUserValue(Result& out, UserData*& data, bool hidden, UserValue* value)
{
    if (!data)
        data = MakeUserData(out, hidden);
    if (!data || !out.Ok())
    {
        delete value;
        return out;
    }
    out.Merge(data->AddUserValue(value));
    // The owner shows whether data took the value; one that was refused is deleted here.
    if (!value->GetOwner())
        delete value;
    return out;
}

// Hands back up to two objects, one for visible and one for hidden values, each null when nothing
// was put into it. Both pointers are reset at the start, so a caller that shares hidden with
// ConvertHiddenIdentifiers has to call this function first.
Result RYNReader::ConvertNodeProperties(Result& out, RynkHierarchy* node, varnel_api::Object* owner,
                                        UserData*& properties, UserData*& hidden)
{
    properties = nullptr;
    hidden = nullptr;
    if (!node)
        return out;
    // Comes before the first AddUserValue, which makes a new object only while properties is null
    // and otherwise adds to the one it finds.
    CreateLayerFilterUserData(node, properties);
    const int layer = GetLayerFilterId(node);
    // 0 is a layer like any other; only a negative id means none.
    if (layer >= 0)
    {
        auto* value = new UserValue;
        if (!value)
            return ReportError(out, 4, __FILE__, __LINE__);
        out.Merge(value->SetTitle(String("LAYER")));
        out.Merge(value->SetValue(DecimalText(layer)));
        AddUserValue(out, properties, false, value);
        if (!out.Ok())
            return out;
    }
    int count = 0;
    if (node->numProps(count) != 1)
        return ReportError(out, 3, "numProps", __FILE__, __LINE__);
    if (count <= 0)
        return out;

    const bool instanceOwner = IsInstanceOrProductInstance(owner);
    auto* view = owner ? varnel60::ProductRevisionView::Cast(owner) : nullptr;
    // Holds only names kept for this owner. If a property meant for instances comes first and an
    // ordinary one of the same name follows, a node drops the first and still converts the second.
    std::set<std::u16string> names;
    for (int i = 0; i < count; ++i)
    {
        RynkString name;
        RynkProperty* property = nullptr;
        if (node->getProp(i, name, property) != 1 || !property)
        {
            // The property is left out; the node's others still convert.
            LogError(3, "getProp", __FILE__, __LINE__);
            out.AddError(525, 2, kFailedProperty);
            continue;
        }
        if (IsSkippedPropertyName(name))
        {
            // On a view, a skipped name becomes a validation property carrying its count, except
            // for the update types. On other owners it is dropped without a message.
            if (view && !Is(name, kUpdateTypes))
                if (varnel_api::Object* validation = CreateValidationProperty(owner, name))
                    SetValidationCount(owner, validation, property);
            continue;
        }
        int flags = 0;
        if (property->getFlags(flags) != 1)
            flags = 0;
        const bool kept = KeptForOwner(flags, instanceOwner);
        if (names.count(name.units()))
        {
            // A repeat that this owner would have dropped anyway gives no warning.
            if (kept)
                WarnText(String("Property \"") + String(name.units()) +
                         String("\" is repeated; its first value is kept."));
            continue;
        }
        if (!kept)
            continue;
        names.insert(name.units());
        // Each property has its own Result, because the conversion steps stop at the first error
        // and would otherwise stop at one left by an earlier property.
        Result conversion;
        UserValue* value = nullptr;
        ConvertPropertyValue(conversion, property, value);
        if (!conversion.Ok())
        {
            // May be null here, which delete accepts: the conversion can fail before it makes a
            // value.
            delete value;
            out.AddError(525, 2, kFailedProperty);
            continue;
        }
        // A property of an unknown type gives no value but no error either; ConvertPropertyValue
        // has already warned.
        if (!value)
            continue;
        // Both branches name pointers of one type, so the choice is itself a reference and
        // AddUserValue can store a new object in the right one. Flags 2 and 3 go to hidden.
        AddUserValue(out, (flags == 2 || flags == 3) ? hidden : properties, flags == 2 || flags == 3, value);
        if (!out.Ok())
            return out;
    }
    if (RynkEnvironment::testOption(54, 1) && !instanceOwner && IsSubNode(node))
    {
        auto* value = new UserValue;
        if (!value)
            return ReportError(out, 4, __FILE__, __LINE__);
        out.Merge(value->SetTitle(String("SUBNODE")));
        out.Merge(value->SetValue(String("1")));
        AddUserValue(out, hidden, true, value);
    }
    return out;
}

// The caller owns value, also after an error, when it may be null or only partly filled. It stays
// null for an unknown type.
Result RYNReader::ConvertPropertyValue(Result& out, RynkProperty* property, UserValue*& value)
{
    value = nullptr;
    if (!property)
        return out;
    int kind = 0;
    if (property->getSubType(kind) != 1)
        return ReportError(out, 3, "getSubType", __FILE__, __LINE__);
    // Kept apart from out, since FillUserValue tests its Result between steps and an older error
    // would stop it after the type.
    Result converted;
    switch (kind)
    {
    case RynkProperty::String:
    case RynkProperty::Integer:
    case RynkProperty::Real:
    case RynkProperty::DateTime:
        value = new UserValue;
        if (!value)
            return ReportError(out, 4, __FILE__, __LINE__);
        break;
    default:
    {
        // No user value: an untitled one would come back as a nameless property.
        RynkString name;
        property->getName(name);
        const std::string what = "RynkProperty \"" + name.toUtf8() + "\"";
        Warn(RYNA_UNEXPECTED_CASE, what.c_str(), kind);
        return out;
    }
    }
    if (kind == RynkProperty::String)
        ConvertStringProperty(converted, property, value);
    else if (kind == RynkProperty::Integer)
        ConvertIntProperty(converted, property, value);
    else if (kind == RynkProperty::Real)
        ConvertRealProperty(converted, property, value);
    else
        ConvertDateTimeProperty(converted, property, value);
    out.Merge(converted);
    return out;
}

namespace
{
// Type, title, value, in this order; each step only while the result is Ok.
void FillUserValue(Result& out, UserValue* value, const varnel60::eUserValueDataType& type,
                   const RynkString& name, const String& text)
{
    out.Merge(value->SetType(type));
    if (!out.Ok())
        return;
    String title;
    ToVARNELString(name, title);
    out.Merge(value->SetTitle(title));
    if (out.Ok())
        out.Merge(value->SetValue(text));
}
} // namespace

Result RYNReader::ConvertStringProperty(Result& out, RynkProperty* property, UserValue*& value)
{
    RynkString name, text;
    property->getName(name);
    if (property->getInternal(text) != 1)
        return ReportError(out, 3, "getInternal", __FILE__, __LINE__);
    String converted;
    ToVARNELString(text, converted);
    ConfigOption* sanitize = m_options ? m_options->Find(String("adapters/RYN/import/SanitizeUserData")) : nullptr;
    // Replaces control characters one for one, so the length stays the same: A, tab, B becomes
    // A_B. Line breaks are replaced too, and a zero unit is left as it is.
    if (sanitize && sanitize->GetEnumValue() != 0)
    {
        std::u16string units = converted.Str();
        for (char16_t& c : units)
            if (c >= 0x01 && c <= 0x1F)
                c = u'_';
        converted = String(units);
    }
    FillUserValue(out, value, varnel60::eUserValueDataTypeString, name, converted);
    return out;
}

Result RYNReader::ConvertIntProperty(Result& out, RynkProperty* property, UserValue*& value)
{
    RynkString name;
    property->getName(name);
    int number = 0;
    if (property->getInternal(number) != 1)
        return ReportError(out, 3, "getInternal", __FILE__, __LINE__);
    FillUserValue(out, value, varnel60::eUserValueDataTypeInt, name, DecimalText(number));
    return out;
}

Result RYNReader::ConvertRealProperty(Result& out, RynkProperty* property, UserValue*& value)
{
    RynkString name;
    property->getName(name);
    float number = 0.0f;
    if (property->getInternal(number) != 1)
        return ReportError(out, 3, "getInternal", __FILE__, __LINE__);
    bool exponentForm = false;
    const String text = RealPropertyText(number, exponentForm);
    FillUserValue(out, value, varnel60::eUserValueDataTypeReal, name, text);
    // The format goes with the text chosen by RealPropertyText: 0.00001 is stored as 1e-05 with
    // %g, while 2.5 is stored as 2.500000 with no format.
    if (out.Ok() && exponentForm)
        out.Merge(value->SetFormat(String("%g")));
    return out;
}

Result RYNReader::ConvertDateTimeProperty(Result& out, RynkProperty* property, UserValue*& value)
{
    RynkString name;
    property->getName(name);
    short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int utc = 0;
    if (property->getInternal(year, month, day, hour, minute, second, utc) != 1)
        return ReportError(out, 3, "getInternal", __FILE__, __LINE__);
    // The toolkit counts months from 0 and days from 1: month 0 and day 5 of 2024 give 2024-01-05.
    String text = String::Format("%04d-%02d-%02dT%02d:%02d:%02d", year, month + 1, day, hour, minute, second);
    // Without the Z the text names no time zone.
    if (utc != 0)
        text += u'Z';
    FillUserValue(out, value, varnel60::eUserValueDataTypeDateTime, name, text);
    return out;
}

// Adds to hidden if it already points to an object, so these values can join the hidden properties
// of the same node.
Result RYNReader::ConvertHiddenIdentifiers(Result& out, RynkHierarchy* node, UserData*& hidden)
{
    if (!node)
        return out;
    RynkString text;
    for (int index = 1; index <= 8; ++index)
    {
        // An identifier that the node lacks is passed over, so the values that are made need not
        // be consecutive.
        if (node->getHiddenIdentifier(index, text) != 1)
            continue;
        auto* value = new UserValue;
        if (!value)
            return ReportError(out, 4, __FILE__, __LINE__);
        String converted;
        ToVARNELString(text, converted);
        out.Merge(value->SetTitle(String(HiddenIdentifierName(index))));
        if (out.Ok())
            out.Merge(value->SetValue(converted));
        if (!out.Ok())
        {
            // AddUserValue has not yet taken the value over, so it has to be deleted here.
            delete value;
            return out;
        }
        AddUserValue(out, hidden, true, value);
        if (!out.Ok())
            return out;
    }
    return out;
}

Result RYNReader::ConvertDefaultSortOrder(Result& out, RynkHierarchy* node, varnel60::StructureRevisionView* view)
{
    int kind = 0, direction = 0;
    // A zero kind or direction means that the node sets no order, and the view then gets no
    // property group on its account.
    if (!node || !view || node->getSortOrder(kind, direction) != 1 || kind == 0 || direction == 0)
        return out;
    varnel60::PropertyGroup* group = view->GetPropertyGroup();
    if (!group)
        group = view->AddPropertyGroup();
    auto* order = group ? new varnel60::DefaultSortOrder : nullptr;
    if (!order)
        return out;
    // 2 is Alphanumeric and any other non-zero kind Alphabetic. For the direction only 2 changes
    // anything; other values leave the order's own default.
    order->SetOrder(kind == 2 ? varnel60::eSortOrderEnumAlphanumeric : varnel60::eSortOrderEnumAlphabetic);
    if (direction == 2)
        order->SetAscending(false);
    // Once added, the order belongs to the group; a refused one is still ours and is deleted.
    if (!group->AddProperty(order).Ok())
        delete order;
    return out;
}

} // namespace rynadapter
