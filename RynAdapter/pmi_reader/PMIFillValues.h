#pragma once
// Small readers shared by the fill converters (beside pmi_reader/AttributeValues.h): toolkit vectors,
// attribute numbers and number lists, and the code and text tables of enumerations.
#include <initializer_list>
#include <locale>
#include <sstream>

#include "pmi_reader/AttributeValues.h"
#include "ryntk/RynkString.h"
#include "varnel/Containers.h"
#include "varnel/Geometry.h"
#include "varnel/Result.h"
#include "varnel/String.h"

namespace rynadapter
{
inline varnel_api::Vector VectorOf(const double xyz[3], double factor = 1.0)
{
    return varnel_api::Vector(xyz[0] * factor, xyz[1] * factor, xyz[2] * factor);
}

// The number at the start of the text (as atof reads it, with a decimal point whatever the user's
// locale); false when there is none.
inline bool ReadNumberText(const varnel_api::String& text, double& out)
{
    std::istringstream in(text.ToUTF8());
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value))
        return false;
    out = value;
    return true;
}

// "8,12" as (8, 12) and "8," as (8); a text with a piece that is no number, or with none, reads as
// nothing.
inline bool ReadNumberList(const varnel_api::String& text, varnel_api::Array<double>& out)
{
    for (const varnel_api::String& piece : text.Split(varnel_api::String(",")))
    {
        double value = 0.0;
        if (!ReadWholeDouble(piece, value))
            return false;
        out.Append(value);
    }
    return !out.IsEmpty();
}

// One row of an enumeration's table: its attribute text (null where it has none) and its value; a
// row's toolkit code is its place in the table.
template <typename E> struct CodeRow
{
    const char* text;
    const E* value;
};

// The row of a toolkit code, or (when the getter failed) of an attribute text compared exactly; null
// when neither names a row. A code outside the table blocks the attribute.
template <typename E>
const E* FindCodeRow(bool read, int code, const varnel_api::String* text, std::initializer_list<CodeRow<E>> rows)
{
    if (read)
        return code >= 0 && static_cast<std::size_t>(code) < rows.size() ? rows.begin()[code].value : nullptr;
    if (text)
        for (const CodeRow<E>& row : rows)
            if (row.text && *text == varnel_api::String(row.text))
                return row.value;
    return nullptr;
}
} // namespace rynadapter
