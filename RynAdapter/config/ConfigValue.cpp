/*
 * Keeps a setting as a typed payload together with its text form. SetFromText parses by kind, then
 * either hands a number or choice to the setters or replaces a list, and the text is rebuilt from
 * what was stored: "abc" given to an integer becomes "0". Choices and lists are heap objects owned
 * by one value and copied deeply. They are allocated without exceptions, so a null payload is a
 * possible state that the code here checks for.
 */
#include "config/ConfigValue.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::String;

namespace
{
// Numbers read from text; input that is not a number reads as 0.
int ReadInt(const String& text)
{
    int v = 0;
    return ScanInt(text, v) ? v : 0;
}
float ReadFloat(const String& text)
{
    float v = 0.0f;
    // Only the start has to be a number: "2.5mm" reads as 2.5.
    return std::sscanf(text.ToUTF8().c_str(), "%f", &v) == 1 ? v : 0.0f;
}
double ReadDouble(const String& text)
{
    double v = 0.0;
    return std::sscanf(text.ToUTF8().c_str(), "%lf", &v) == 1 ? v : 0.0;
}

String IntText(int v)
{
    return String::Format("%d", v);
}
String FloatText(double v)
{
    // Six decimals are written, so the text can be coarser than the value: 0.0000001 becomes
    // "0.000000".
    return String::Format("%f", v);
}

template <typename T, typename F> String JoinList(const Array<T>* items, F format)
{
    String text;
    // A null list, left by a failed allocation, gives the same empty text as a list without items.
    if (!items)
        return text;
    for (std::size_t i = 0; i < items->Count(); ++i)
    {
        if (i > 0)
            text += u',';
        text += format((*items)[i]);
    }
    return text;
}

// The caller owns the returned list, which is null when allocation fails. A piece that is no
// number still takes its place: "1,x,3" gives 1, 0, 3.
template <typename T, typename F> Array<T>* ParseList(const String& text, F read)
{
    Array<String> pieces = text.Split(String(","));
    auto* items = new (std::nothrow) Array<T>;
    if (!items)
        return nullptr;
    for (const String& piece : pieces)
        items->Append(read(piece));
    return items;
}

// List texts are read without quote handling but rebuilt with quotes: a,b is stored as two strings
// and its text becomes "a","b".
String Quoted(const String& s)
{
    return String("\"") + s + String("\"");
}
} // namespace

// On failure the value stays untouched. Text after the digits is ignored, so "12abc" gives 12.
bool ScanInt(const char* text, int& value)
{
    // strtol sets errno on overflow but does not clear it, so an earlier error would look like one
    // from this call.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The first test catches text without digits. Where long is 32 bits wide, ERANGE reports the
    // overflow; where it is wider, the comparisons with the int limits do.
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// The selected value is not checked against the rows; one that matches none simply has no name.
ConfigEnumChoice::ConfigEnumChoice(const Array<ConfigOptionEnum>& r, int selected)
    : selectedValue(selected), rowCount(static_cast<int>(r.Count())), rows(r)
{
}

String ConfigEnumChoice::NameOfValue(int value) const
{
    for (const ConfigOptionEnum& row : rows)
        if (row.value == value)
            return row.name;
    return String();
}

// With duplicate names the first row wins. An unknown name gives -1, which SetFromText then stores
// as the selection.
int ConfigEnumChoice::ValueOfName(const String& name) const
{
    for (const ConfigOptionEnum& row : rows)
        if (row.name == name)
            return row.value;
    return -1;
}

ConfigValue::ConfigValue(const String& text) : m_kind(ConfigKindString), m_text(text) {}

ConfigValue::ConfigValue(int value) : m_kind(ConfigKindInt), m_text(IntText(value))
{
    m_payload.i = value;
}

ConfigValue::ConfigValue(float value) : m_kind(ConfigKindFloat), m_text(FloatText(value))
{
    m_payload.f = value;
}

ConfigValue::ConfigValue(const ConfigEnumChoice& choice) : m_kind(ConfigKindEnum)
{
    m_payload.choice = new (std::nothrow) ConfigEnumChoice(choice);
    // The name comes from the argument, so the text is right even if the allocation above failed.
    m_text = choice.NameOfValue(choice.selectedValue);
}

ConfigValue::ConfigValue(const Array<String>& strings) : m_kind(ConfigKindStringList)
{
    m_payload.strings = new (std::nothrow) Array<String>(strings);
    RebuildListText();
}

ConfigValue::ConfigValue(const ConfigValue& other) : m_kind(other.m_kind)
{
    CopyPayload(other);
}

ConfigValue& ConfigValue::operator=(const ConfigValue& other)
{
    // Without this test, self-assignment would free the payload and then copy from it.
    if (this == &other)
        return *this;
    // Must come before the kind changes, because the old kind tells which pointer to delete.
    ReleasePayload();
    m_kind = other.m_kind;
    // Copying a number does not set the text, so the previous one would remain without this.
    m_text = String();
    CopyPayload(other);
    return *this;
}

ConfigValue::~ConfigValue()
{
    ReleasePayload();
}

// Numbers keep only their value in a copy; the text form of a copied number stays empty until it is
// next set. Texts, choices and lists carry their text form along.
void ConfigValue::CopyPayload(const ConfigValue& other)
{
    switch (m_kind)
    {
    case ConfigKindInt:
    case ConfigKindFloat:
    case ConfigKindDouble:
        m_payload = other.m_payload;
        break;
    case ConfigKindString:
        m_text = other.m_text;
        break;
    case ConfigKindEnum:
        // Each value deletes its own payload, so sharing the pointer would free it twice.
        m_payload.choice =
            other.m_payload.choice ? new (std::nothrow) ConfigEnumChoice(*other.m_payload.choice) : nullptr;
        m_text = other.m_text;
        break;
    case ConfigKindIntList:
        m_payload.ints =
            other.m_payload.ints ? new (std::nothrow) Array<int>(*other.m_payload.ints) : nullptr;
        RebuildListText();
        break;
    case ConfigKindFloatList:
        m_payload.floats =
            other.m_payload.floats ? new (std::nothrow) Array<float>(*other.m_payload.floats) : nullptr;
        RebuildListText();
        break;
    case ConfigKindDoubleList:
        m_payload.doubles =
            other.m_payload.doubles ? new (std::nothrow) Array<double>(*other.m_payload.doubles) : nullptr;
        RebuildListText();
        break;
    case ConfigKindStringList:
        m_payload.strings =
            other.m_payload.strings ? new (std::nothrow) Array<String>(*other.m_payload.strings) : nullptr;
        RebuildListText();
        break;
    default:
        break;
    }
}

void ConfigValue::ReleasePayload()
{
    switch (m_kind)
    {
    case ConfigKindEnum:
        delete m_payload.choice;
        break;
    case ConfigKindIntList:
        delete m_payload.ints;
        break;
    case ConfigKindFloatList:
        delete m_payload.floats;
        break;
    case ConfigKindDoubleList:
        delete m_payload.doubles;
        break;
    case ConfigKindStringList:
        delete m_payload.strings;
        break;
    default:
        break;
    }
    // Clears the pointer just deleted, so nothing can reach or free it again.
    m_payload = Payload{};
}

// Has to follow every change of a list payload, since the text is not derived on reading. Other
// kinds keep their text.
void ConfigValue::RebuildListText()
{
    switch (m_kind)
    {
    case ConfigKindIntList:
        m_text = JoinList(m_payload.ints, IntText);
        break;
    case ConfigKindFloatList:
        m_text = JoinList(m_payload.floats, FloatText);
        break;
    case ConfigKindDoubleList:
        m_text = JoinList(m_payload.doubles, FloatText);
        break;
    case ConfigKindStringList:
        m_text = JoinList(m_payload.strings, Quoted);
        break;
    default:
        break;
    }
}

void ConfigValue::SetFromText(const String& text)
{
    switch (m_kind)
    {
    case ConfigKindString:
        m_text = text;
        break;
    case ConfigKindInt:
        SetInt(ReadInt(text));
        break;
    case ConfigKindFloat:
        SetFloat(ReadFloat(text));
        break;
    case ConfigKindDouble:
        SetDouble(ReadDouble(text));
        break;
    case ConfigKindEnum:
        // A name that matches no row selects -1, and the text becomes empty unless a row has that
        // value. Without a choice, SetInt changes nothing.
        SetInt(m_payload.choice ? m_payload.choice->ValueOfName(text) : -1);
        break;
    case ConfigKindIntList:
        // The old list is gone before the text is parsed, so if the new one cannot be allocated
        // the value ends up with a null list and empty text.
        delete m_payload.ints;
        m_payload.ints = ParseList<int>(text, ReadInt);
        RebuildListText();
        break;
    case ConfigKindFloatList:
        delete m_payload.floats;
        m_payload.floats = ParseList<float>(text, ReadFloat);
        RebuildListText();
        break;
    case ConfigKindDoubleList:
        delete m_payload.doubles;
        m_payload.doubles = ParseList<double>(text, ReadDouble);
        RebuildListText();
        break;
    case ConfigKindStringList:
        delete m_payload.strings;
        m_payload.strings = ParseList<String>(text, [](const String& s) { return s; });
        RebuildListText();
        break;
    default:
        break;
    }
}

// Strings and lists ignore the call. An enumeration takes the number as its selected value, not as
// a row index.
void ConfigValue::SetInt(int value)
{
    switch (m_kind)
    {
    case ConfigKindInt:
        m_payload.i = value;
        m_text = IntText(value);
        break;
    case ConfigKindFloat:
    case ConfigKindDouble:
        SetDouble(value);
        break;
    case ConfigKindEnum:
        if (m_payload.choice)
        {
            m_payload.choice->selectedValue = value;
            m_text = m_payload.choice->NameOfValue(value);
        }
        break;
    default:
        break;
    }
}

// Passes the number on to a double and ignores it for kinds other than float and double, so an
// integer is not rounded from it.
void ConfigValue::SetFloat(float value)
{
    if (m_kind == ConfigKindDouble)
        SetDouble(value);
    else if (m_kind == ConfigKindFloat)
    {
        m_payload.f = value;
        m_text = FloatText(value);
    }
}

void ConfigValue::SetDouble(double value)
{
    if (m_kind == ConfigKindFloat)
    {
        m_payload.f = static_cast<float>(value);
        // The text is made from the narrowed value, so it shows what is stored: 16777217 becomes
        // "16777216.000000".
        m_text = FloatText(m_payload.f);
    }
    else if (m_kind == ConfigKindDouble)
    {
        m_payload.d = value;
        m_text = FloatText(value);
    }
}

} // namespace rynadapter
