#pragma once
// Host enumeration values to toolkit codes, one explicit row each.
#include <cmath>
#include <cstddef>

#include "varnel/Geometry.h"
#include "varnel/Result.h"

namespace rynadapter
{

template <typename E> struct CodeRow
{
    const E& value;
    int code;
};

// False, and the code untouched, when no row holds the value (Unset never does).
template <typename E, std::size_t N> bool FindCode(const CodeRow<E> (&table)[N], const E& value, int& code)
{
    for (const CodeRow<E>& row : table)
        if (row.value == value)
        {
            code = row.code;
            return true;
        }
    return false;
}

// A toolkit setter's refusal as the step's error (none when the step has no error text).
inline void CheckSet(int written, const char* failure, varnel_api::Result& result)
{
    if (!written && failure)
        result.AddError(518, 2, varnel_api::String(failure));
}

// The value's code to the setter, when the table has one; a refusal as the step's error.
template <typename E, std::size_t N, typename T, typename S>
void WriteCode(const CodeRow<E> (&table)[N], const E& value, T* to, int (S::*set)(int), const char* failure,
               varnel_api::Result& result)
{
    int code = 0;
    if (FindCode(table, value, code))
        CheckSet((to->*set)(code), failure, result);
}

// Normal 0, Thick 1, Thin 2: the host keeps a line's thickness as that number.
inline int ThicknessCode(double thickness)
{
    const double code = std::round(thickness);
    return code == 1 || code == 2 ? static_cast<int>(code) : 0;
}

// A toolkit setter of three values, given a host vector.
template <typename T> int SetVectorOf(T* to, int (T::*set)(const double[3]), const varnel_api::Vector& v)
{
    const double values[3] = {v.X(), v.Y(), v.Z()};
    return (to->*set)(values);
}

} // namespace rynadapter
