#pragma once
#include "ryntk/RynkEntity.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"

#include <cstddef>

class RynkEntityBlocks;

// Base of everything a node carries besides its children: properties, transforms, later materials and
// PMI entities. An attribute has a name (empty for most kinds).
class RynkAttrib : public RynkRefCounted
{
    RYNK_ENTITY_CLASS(RynkAttrib, RynkRefCounted, RynkTypeId::Attrib)
public:
    // Field inheritance of attributes (RynkProperty::setInheritance and the material channels).
    enum RynkFieldInheritanceType
    {
        Default = 1,
        Inhibit = 2,
        Final = 3
    };

    int getName(RynkString& name) const
    {
        name = m_name;
        return 1;
    }
    void setName(const RynkString& name) { m_name = name; }

protected:
    RynkAttrib() = default;
    ~RynkAttrib() override;

private:
    RynkString m_name;
};

// Date-time value of a property; the month counts from 0.
struct RynkDateTime
{
    short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int utc = 0;
    bool operator==(const RynkDateTime& o) const
    {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second && utc == o.utc;
    }
};

// A named value on a node. Made by RynkEntityFactory::createProperty.
class RynkProperty : public RynkAttrib
{
    RYNK_ENTITY_TYPE(RynkProperty, RynkAttrib, RynkTypeId::Property)
public:
    enum SubType
    {
        String = 0,
        Integer = 1,
        Real = 2,
        DateTime = 3
    };
    // Flag word bits.
    static constexpr int instanceFlag = 1;
    static constexpr int hiddenFlag = 2;

    int getSubType(int& kind) const
    {
        kind = m_kind;
        return 1;
    }
    // Value getters: 1 when the property holds that kind, otherwise 0 and the out values untouched.
    int getInternal(RynkString& value) const;
    int getInternal(int& value) const;
    int getInternal(float& value) const;
    int getInternal(RynkDateTime& value) const;
    // The date-time's fields; 0 as well when they name no time of a day (a month outside 0 to 11, ...).
    int getInternal(short& year, short& month, short& day, short& hour, short& minute, short& second,
                    int& utc) const;
    // The value as text: the string, "%d", "%g", or "YYYY-MM-DDThh:mm:ss" (month counted from 1) with "Z"
    // for UTC.
    int getValueText(RynkString& text) const;

    int getFlags(int& flags) const
    {
        flags = m_flags;
        return 1;
    }
    void setFlags(int flags) { m_flags = flags; }
    // The two integers given at creation, kept as they were given.
    int getCreationFlags(int& first, int& second) const
    {
        first = m_creation[0];
        second = m_creation[1];
        return 1;
    }
    // The one-integer setting made after creation (a RynkFieldInheritanceType, or 0).
    void setInheritance(int value) { m_inheritance = value; }
    int getInheritance(int& value) const
    {
        value = m_inheritance;
        return 1;
    }

    // Setting a value also sets the kind.
    void setValue(const RynkString& value);
    void setValue(int value);
    void setValue(float value);
    void setValue(const RynkDateTime& value);
    // A kind of no value the toolkit knows (a later version's): every value getter fails.
    void setValuelessKind(int kind) { m_kind = kind; }

    // Made as a string property with an empty value.
    RynkProperty(const RynkString& key, int first, int second);

private:
    ~RynkProperty() override;
    int m_kind = String;
    RynkString m_string;
    int m_int = 0;
    float m_real = 0.0f;
    RynkDateTime m_dateTime;
    int m_flags = 0;
    int m_creation[2];
    int m_inheritance = 0;
};

// A 4 x 4 placement. Element 4c + r holds M[r][c] of the matrix M that maps a column position
// (x, y, z, 1): the translation is in elements 12, 13 and 14.
class RynkTransform : public RynkAttrib
{
    RYNK_ENTITY_TYPE(RynkTransform, RynkAttrib, RynkTypeId::Transform)
public:
    RynkTransform();
    explicit RynkTransform(const double elements[16]);

    int getMatrix(double elements[16]) const;
    // Single precision, in a buffer of 16 floats from RynkEntityFactory::allocateMemory.
    int getMatrix(float*& elements) const;
    void setMatrix(const double elements[16]);
    void setMatrix(const float elements[16]);
    const double* elements() const { return m_e; }
    // this = this * other: `other` is applied to a position first, then this.
    RynkTransform& operator*=(const RynkTransform& other);

    // Transforms, one per placement, share blocks that go back to the system once the last transform in
    // them is gone (a Read takes a loaded file's off node by node): a load's blocks, or those of what the
    // factory makes on the thread.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, RynkEntityBlocks& blocks);
    static void operator delete(void* transform, std::size_t size) noexcept;
    static void operator delete(void* transform, RynkEntityBlocks& blocks) noexcept;

private:
    ~RynkTransform() override;
    double m_e[16];
};

// Tessellation parameters of one level of detail. Made by RynkEntityFactory::createTessParams.
class RynkTessParams : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkTessParams, RynkRefCounted, RynkTypeId::TessParams)
public:
    // Parameter ids: 1 chordal, 2 angular (radians), 3 length, 4 maximum aspect, 5 minimum angle
    // (radians), 6 B-rep simplify, 10 mixed compression level, 11 simplify.
    static constexpr int parameterCount = 12;

    void setParameter(int id, float value);
    int getParameter(int id, float& value) const;
    void setFlagParameter(int id, int value);
    int getFlagParameter(int id, int& value) const;
    const RynkString& label() const { return m_label; }

    RynkTessParams(const float numbers[7], int flag, const RynkString& label);

private:
    ~RynkTessParams() override;
    float m_values[parameterCount] = {};
    int m_flags[parameterCount] = {};
    RynkString m_label;
};
