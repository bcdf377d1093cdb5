#pragma once
#include "varnel/String.h"

namespace varnel_api
{

// The values of one enumeration: names in order, and a text for each that differs from the rule.
struct EnumInfo
{
    const char* name;
    const char* const* names;
    const char* const* texts; // null entries follow the rule
    int count;
};

// A schema enumeration value. -1 is Unset, the default; other values index the enumeration's names.
class EnumBase
{
public:
    constexpr EnumBase(const EnumInfo* info, int value) : m_info(info), m_value(value) {}

    const EnumInfo* GetInfo() const { return m_info; }
    int GetValue() const { return m_value; }
    bool IsUnset() const { return m_value < 0; }
    // The value name ("Unset" for the default).
    String GetName() const;
    // The value name with its first letter lower-cased; names without lower-case letters stay as they are.
    String ToString() const;
    // 1 when the text names a value of this enumeration (or is "unset"), else 0 and the value stays.
    int Set(const String& text);

    bool operator==(const EnumBase& o) const { return m_info == o.m_info && m_value == o.m_value; }
    bool operator!=(const EnumBase& o) const { return !(*this == o); }

    // The text form of a value name by the rule above.
    static String TextOfName(const char* name);

protected:
    void SetValue(int value) { m_value = value; }

private:
    const EnumInfo* m_info;
    int m_value;
};

} // namespace varnel_api
