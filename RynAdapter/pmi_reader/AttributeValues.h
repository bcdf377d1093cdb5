#pragma once
// Reading the texts of an entity's generic attributes as values, one reader per kind of value. A text
// that does not read sets nothing: every reader leaves `out` as it was when it returns false.
#include <cstddef>
#include <initializer_list>

#include "reader/RYNReader.h"
#include "varnel/Containers.h"
#include "varnel/Geometry.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"

class RynkString;

namespace rynadapter
{

// ---- Texts

// The toolkit text as host text.
varnel_api::String HostText(const RynkString& text);
// The attribute under the key, or null.
inline const varnel_api::String* AttributeText(const GenericAttributeMap& attributes, const char* key)
{
    return attributes.Find(varnel_api::String(key));
}
// Items 1..count added to the text: the content of "<prefix><i>_Content", else the "symbol" attribute of
// "<prefix><i>_Symbol", else empty.
void AddAttributeItems(const GenericAttributeMap& attributes, const varnel_api::String& prefix, int count,
                       varnel60::Ann3DText* text);

// ---- Booleans

// "true" or "1".
bool IsTruthText(const varnel_api::String* text);

// ---- Integers

// One integer filling the whole text (surrounding white space allowed).
bool ReadWholeInt(const varnel_api::String& text, int& out);
// The integer the text begins with (leading white space allowed, anything may follow); false when it
// begins with none or the number is no int.
bool ReadLeadingInt(const varnel_api::String& text, int& out);
// A count kept in an attribute text: one non-negative integer filling the text, else 0; never above
// `limit` (the entity's number of attribute properties), so that no text sizes a loop.
int AttributeCount(const varnel_api::String& text, int limit);
// A count kept under the key: the integer the text begins with, 0 when absent, unreadable or negative,
// and never above the number of attributes there are.
int AttributeCount(const GenericAttributeMap& attributes, const varnel_api::String& key);

// ---- Numbers

// One finite number filling the whole text (surrounding white space allowed).
bool ReadWholeDouble(const varnel_api::String& text, double& out);
// The finite number a text begins with; false when it begins with none or it is not finite.
bool ReadLeadingNumber(const varnel_api::String& text, double& out);
// The digits after the last point of a number text (0 without one): the precision it was written with.
int DecimalsOf(const varnel_api::String& text);
// "8,12" as (8, 12) and "8," as (8); a text with a piece that is no number, or with none, reads as
// nothing (`out` may then hold the pieces read before).
bool ReadNumberList(const varnel_api::String& text, varnel_api::Array<double>& out);

// ---- Vectors

// Three numbers separated by commas ("1,2,3"), times the factor.
bool ReadCommaTriple(const varnel_api::String& text, varnel_api::Vector& out, double factor = 1.0);
// Three numbers separated by white space ("1 2 3").
bool ReadSpacedTriple(const varnel_api::String& text, varnel_api::Vector& out);

// ---- Enumerations

// The code'th choice, else the fallback (Unset unless given).
template <typename E> E Pick(int code, std::initializer_list<const E*> choices, const E& fallback = E())
{
    if (code >= 0 && static_cast<std::size_t>(code) < choices.size())
        return *choices.begin()[code];
    return fallback;
}

// The value whose text is the text, else Unset.
template <typename E> E EnumNamed(const varnel_api::String& text)
{
    E value;
    value.Set(text);
    return value;
}

// The value whose text equals the text ignoring case, else Unset.
template <typename E> E EnumNamedIgnoringCase(const varnel_api::String& text)
{
    const varnel_api::String lower = text.LowerCase();
    const E probe;
    for (int i = 0; i < probe.GetInfo()->count; ++i)
        if (E(i).ToString().LowerCase() == lower)
            return E(i);
    return E();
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
const E* FindCodeRow(bool read, int code, const varnel_api::String* text,
                     std::initializer_list<CodeRow<E>> rows)
{
    if (read)
        return code >= 0 && static_cast<std::size_t>(code) < rows.size() ? rows.begin()[code].value : nullptr;
    if (text)
        for (const CodeRow<E>& row : rows)
            if (row.text && *text == varnel_api::String(row.text))
                return row.value;
    return nullptr;
}

// The standard of the toolkit code when the getter gave one, else of the "Standard" text (not "unset");
// false for none.
bool StandardOf(bool fromToolkit, int code, const varnel_api::String* text,
                varnel60::eAnn3DDimensionStandardType& out);

} // namespace rynadapter
