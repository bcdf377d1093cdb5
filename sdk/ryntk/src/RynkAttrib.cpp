/*
 * Keeps the values that hang on entities: properties of a single kind, 4 x 4 transforms and
 * tessellation numbers. The last setValue decides a property's kind, and a typed getter answers
 * only for that kind. Getters return 1 on success; on 0 the caller's variables are left as they
 * were, so the result has to be tested before the value is used.
 */
#include "ryntk/RynkAttrib.h"

#include <cstdio>
#include <cstring>

#include "ryntk/RynkEntityFactory.h"

RynkAttrib::~RynkAttrib() = default;

RynkProperty::RynkProperty(const RynkString& key, int first, int second) : m_creation{first, second}
{
    setName(key);
}

RynkProperty::~RynkProperty() = default;

void RynkProperty::setValue(const RynkString& value)
{
    m_kind = String;
    m_string = value;
}

void RynkProperty::setValue(int value)
{
    m_kind = Integer;
    m_int = value;
}

void RynkProperty::setValue(float value)
{
    m_kind = Real;
    m_real = value;
}

void RynkProperty::setValue(const RynkDateTime& value)
{
    m_kind = DateTime;
    m_dateTime = value;
}

// No conversion between kinds: a property set with an int gives 0 here, although getValueText
// would still print it.
int RynkProperty::getInternal(RynkString& value) const
{
    if (m_kind != String)
        return 0;
    value = m_string;
    return 1;
}

int RynkProperty::getInternal(int& value) const
{
    if (m_kind != Integer)
        return 0;
    value = m_int;
    return 1;
}

int RynkProperty::getInternal(float& value) const
{
    if (m_kind != Real)
        return 0;
    value = m_real;
    return 1;
}

int RynkProperty::getInternal(RynkDateTime& value) const
{
    if (m_kind != DateTime)
        return 0;
    value = m_dateTime;
    return 1;
}

// The date in parts, checked as a whole before anything is written, so a caller never gets half a
// date. Year and utc pass unchecked.
int RynkProperty::getInternal(short& year, short& month, short& day, short& hour, short& minute,
                              short& second, int& utc) const
{
    const RynkDateTime& d = m_dateTime;
    // Months count from 0, days from 1. Second 60 is let through for a leap second.
    if (m_kind != DateTime || d.month < 0 || d.month > 11 || d.day < 1 || d.day > 31 || d.hour < 0 ||
        d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 60)
        return 0;
    year = m_dateTime.year;
    month = m_dateTime.month;
    day = m_dateTime.day;
    hour = m_dateTime.hour;
    minute = m_dateTime.minute;
    second = m_dateTime.second;
    utc = m_dateTime.utc;
    return 1;
}

int RynkProperty::getValueText(RynkString& text) const
{
    char buffer[64];
    switch (m_kind)
    {
    case String:
        text = m_string;
        return 1;
    case Integer:
        std::snprintf(buffer, sizeof buffer, "%d", m_int);
        break;
    case Real:
        // %g keeps six significant digits, so 0.1f reads "0.1" and not the longer tail its double
        // value has.
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(m_real));
        break;
    default:
        // The stored month counts from 0, hence the + 1: month 0, day 5 prints as "-01-05". The
        // "Z" is there only for a UTC time.
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%s", m_dateTime.year,
                      m_dateTime.month + 1, m_dateTime.day, m_dateTime.hour, m_dateTime.minute,
                      m_dateTime.second, m_dateTime.utc ? "Z" : "");
        break;
    }
    text = RynkString(buffer);
    return 1;
}

namespace
{
const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

RynkTransform::RynkTransform()
{
    std::memcpy(m_e, identity, sizeof m_e);
}

RynkTransform::RynkTransform(const double elements[16])
{
    setMatrix(elements);
}

RynkTransform::~RynkTransform() = default;

int RynkTransform::getMatrix(double elements[16]) const
{
    if (!elements)
        return 0;
    std::memcpy(elements, m_e, sizeof m_e);
    return 1;
}

// The matrix as floats in a new block from the toolkit's allocator. No pointer to it is kept here,
// so the block is the caller's to release.
int RynkTransform::getMatrix(float*& elements) const
{
    auto* block = static_cast<float*>(RynkEntityFactory::allocateMemory(16 * sizeof(float)));
    if (!block)
        return 0;
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<float>(m_e[i]);
    elements = block;
    return 1;
}

void RynkTransform::setMatrix(const double elements[16])
{
    if (elements)
        std::memcpy(m_e, elements, sizeof m_e);
}

void RynkTransform::setMatrix(const float elements[16])
{
    if (elements)
        for (int i = 0; i < 16; ++i)
            m_e[i] = elements[i];
}

// The result is this matrix times the other. With a shift of 2 in x here (element 12) and a scale
// by 3 in the other, element 12 stays 2; the other way round it would become 6.
RynkTransform& RynkTransform::operator*=(const RynkTransform& other)
{
    // Element 4c + r is M[r][c].
    double product[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m_e[4 * k + r] * other.m_e[4 * c + k];
            product[4 * c + r] = sum;
        }
    // Copied back only when complete: the sums still read m_e, and other may be this same object.
    std::memcpy(m_e, product, sizeof m_e);
    return *this;
}

RynkTessParams::RynkTessParams(const float numbers[7], int flag, const RynkString& label) : m_label(label)
{
    // The seven numbers take ids 1 to 7: numbers[0] is read back with id 1, numbers[6] with id 7.
    // The flag goes to id 0 of the separate flag array.
    for (int i = 0; i < 7; ++i)
        m_values[i + 1] = numbers[i];
    m_flags[0] = flag;
}

RynkTessParams::~RynkTessParams() = default;

// An id out of range is dropped without a sign; only the getter reports it, by returning 0.
void RynkTessParams::setParameter(int id, float value)
{
    if (id >= 0 && id < parameterCount)
        m_values[id] = value;
}

int RynkTessParams::getParameter(int id, float& value) const
{
    if (id < 0 || id >= parameterCount)
        return 0;
    value = m_values[id];
    return 1;
}

void RynkTessParams::setFlagParameter(int id, int value)
{
    if (id >= 0 && id < parameterCount)
        m_flags[id] = value;
}

int RynkTessParams::getFlagParameter(int id, int& value) const
{
    if (id < 0 || id >= parameterCount)
        return 0;
    value = m_flags[id];
    return 1;
}
