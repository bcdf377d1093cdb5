#pragma once
#include "varnel/Containers.h"
#include "varnel/String.h"

namespace rynadapter
{

// The decimal number a text starts with (after white space), as "%d" reads it. False when there is none or
// when it does not fit an int: "%d" would be undefined there, and in practice wraps a huge count to any value.
bool ScanInt(const char* text, int& value);
inline bool ScanInt(const varnel_api::String& text, int& value)
{
    return ScanInt(text.ToUTF8().c_str(), value);
}

// One row of an enumeration option.
struct ConfigOptionEnum
{
    int value;
    varnel_api::String name;
};

// The rows of an enumeration and the value selected among them (-1: none).
class ConfigEnumChoice
{
public:
    ConfigEnumChoice() = default;
    ConfigEnumChoice(const varnel_api::Array<ConfigOptionEnum>& rows, int selected);

    // First row with the value, or an empty text.
    varnel_api::String NameOfValue(int value) const;
    // Value of the first row whose name is exactly the text, or -1.
    int ValueOfName(const varnel_api::String& name) const;

    int selectedValue = -1;
    int rowCount = 0;
    varnel_api::Array<ConfigOptionEnum> rows;
};

enum ConfigValueKind
{
    ConfigKindNone = 0,
    ConfigKindString = 1,
    ConfigKindInt = 2,
    ConfigKindFloat = 3,
    ConfigKindDouble = 4,
    ConfigKindEnum = 5,
    ConfigKindIntList = 6,
    ConfigKindFloatList = 7,
    ConfigKindDoubleList = 8,
    ConfigKindStringList = 9
};

// A typed option value with its text form. Lists and choices are owned.
class ConfigValue
{
public:
    ConfigValue() = default;
    explicit ConfigValue(const varnel_api::String& text);
    explicit ConfigValue(int value);
    explicit ConfigValue(float value);
    explicit ConfigValue(const ConfigEnumChoice& choice);
    explicit ConfigValue(const varnel_api::Array<varnel_api::String>& strings);
    ConfigValue(const ConfigValue& other);
    ConfigValue& operator=(const ConfigValue& other);
    ~ConfigValue();

    int Kind() const { return m_kind; }
    const varnel_api::String& Text() const { return m_text; }

    void SetFromText(const varnel_api::String& text);
    void SetInt(int value);
    void SetFloat(float value);
    void SetDouble(double value);

    int IntValue() const { return m_kind == ConfigKindInt ? m_payload.i : 0; }
    float FloatValue() const { return m_kind == ConfigKindFloat ? m_payload.f : 0.0f; }
    double DoubleValue() const { return m_kind == ConfigKindDouble ? m_payload.d : 0.0; }
    // Null for other kinds (or when the list could not be allocated).
    const ConfigEnumChoice* Choice() const { return m_kind == ConfigKindEnum ? m_payload.choice : nullptr; }
    const varnel_api::Array<int>* IntList() const
    {
        return m_kind == ConfigKindIntList ? m_payload.ints : nullptr;
    }
    const varnel_api::Array<float>* FloatList() const
    {
        return m_kind == ConfigKindFloatList ? m_payload.floats : nullptr;
    }
    const varnel_api::Array<double>* DoubleList() const
    {
        return m_kind == ConfigKindDoubleList ? m_payload.doubles : nullptr;
    }
    const varnel_api::Array<varnel_api::String>* StringList() const
    {
        return m_kind == ConfigKindStringList ? m_payload.strings : nullptr;
    }

private:
    void ReleasePayload();
    void CopyPayload(const ConfigValue& other);
    void RebuildListText();

    int m_kind = ConfigKindNone;
    varnel_api::String m_text;
    union Payload
    {
        int i;
        float f;
        double d;
        ConfigEnumChoice* choice;
        varnel_api::Array<int>* ints;
        varnel_api::Array<float>* floats;
        varnel_api::Array<double>* doubles;
        varnel_api::Array<varnel_api::String>* strings;
    } m_payload{};
};

} // namespace rynadapter
