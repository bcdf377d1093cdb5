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

// The same for a setter of an indexed part (a placed text, an area).
template <typename T>
int SetIndexedVector(T* to, int (T::*set)(int, const double[3]), int index, const varnel_api::Vector& v)
{
    const double values[3] = {v.X(), v.Y(), v.Z()};
    return (to->*set)(index, values);
}

// A vector an annotation may carry and the toolkit setter it goes to.
template <typename H, typename T> struct VectorRow
{
    const char* name;
    bool (H::*has)() const;
    varnel_api::Result (H::*get)(varnel_api::Vector&) const;
    int (T::*set)(const double[3]);
    const char* failure; // the setter's refusal, or null when it is not checked
    bool scaled;         // a position, in metres: times the node's units per metre
};

// Writes the present vectors in order, a warning in place of one that is not finite; false once a read fails, its failure (naming the annotation) in
// the result, the later rows not written.
template <typename H, typename T, std::size_t N>
bool WriteVectors(const H* from, T* to, const VectorRow<H, T> (&rows)[N], double unitsPerMetre,
                  const varnel_api::String& label, varnel_api::Result& result)
{
    for (const VectorRow<H, T>& row : rows)
    {
        if (!(from->*row.has)())
            continue;
        varnel_api::Vector v(0, 0, 0);
        const varnel_api::Result read = (from->*row.get)(v);
        if (!read.Ok())
        {
            result.Merge(read);
            result.AddError(518, 2, varnel_api::String("Failed to read the ") + varnel_api::String(row.name) +
                                        varnel_api::String(" of ") + label);
            return false;
        }
        if (!std::isfinite(v.X()) || !std::isfinite(v.Y()) || !std::isfinite(v.Z()))
        {
            result.AddError(518, 1, varnel_api::String("The ") + varnel_api::String(row.name) +
                                        varnel_api::String(" of ") + label +
                                        varnel_api::String(" is not finite and is not written"));
            continue;
        }
        CheckSet(SetVectorOf(to, row.set, row.scaled ? v * unitsPerMetre : v), row.failure, result);
    }
    return true;
}

} // namespace rynadapter
