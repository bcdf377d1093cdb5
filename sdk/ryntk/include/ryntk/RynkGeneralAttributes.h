#pragma once
#include <vector>

#include "ryntk/RynkString.h"

// Named, typed values with a unit, a category, a measure code (RynkMeasureEnum, -1 none), a data type
// code (RynkDataType, 6 string) and an editable flag, each with list values. Carried by annotations,
// reference geometry, model views and features.
class RynkGeneralAttributes
{
public:
    int numGeneralAttributes(int& count) const
    {
        count = static_cast<int>(m_attributes.size());
        return 1;
    }
    // 1 for an index below the count; the out values are untouched otherwise.
    int getGeneralAttribute(int index, RynkString& name, RynkString& value, RynkString& category,
                            RynkString& unit, int& measure, int& type, int& editable) const;
    int numGeneralAttributeListValues(int index, int& count) const;
    int getGeneralAttributeListValue(int index, int listIndex, RynkString& value) const;
    int addGeneralAttribute(const RynkString& name, const RynkString& value, const RynkString& unit,
                            const RynkString& category, int measure, int type, int editable);
    // 0 for an attribute index that is not there.
    int addGeneralAttributeListValue(int index, const RynkString& value);

protected:
    RynkGeneralAttributes() = default;
    ~RynkGeneralAttributes() = default;

private:
    struct Attribute
    {
        RynkString name, value, unit, category;
        int measure, type, editable;
        std::vector<RynkString> list;
    };
    std::vector<Attribute> m_attributes;
};
