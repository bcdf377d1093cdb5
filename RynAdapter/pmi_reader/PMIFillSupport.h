#pragma once
// What the fill converters of the PMI import share beside AttributeValues.h: choices by code, attribute
// texts read as the Parts of the weld and finish kinds read them, and texts rebuilt from attribute keys.
#include <cstddef>
#include <initializer_list>

#include "pmi_reader/AttributeValues.h"
#include "reader/RYNReader.h"

namespace rynadapter
{
// The code'th choice, else the fallback (Unset unless given).
template <typename E> E Pick(int code, std::initializer_list<const E*> choices, const E& fallback = E())
{
    if (code >= 0 && static_cast<std::size_t>(code) < choices.size())
        return *choices.begin()[code];
    return fallback;
}

// The value of the enumeration whose text equals the text ignoring case, else Unset.
template <typename E> E EnumNamedIgnoringCase(const varnel_api::String& text)
{
    const varnel_api::String lower = text.LowerCase();
    const E probe;
    for (int i = 0; i < probe.GetInfo()->count; ++i)
        if (E(i).ToString().LowerCase() == lower)
            return E(i);
    return E();
}

// "%d" reading one number.
bool ReadInt(const varnel_api::String& text, int& out);
// Three numbers read with the sscanf format.
bool ReadVector(const varnel_api::String& text, const char* format, varnel_api::Vector& out);
// The number a text begins with (as atof reads it); false when it begins with none or it is not finite.
bool ReadLeadingNumber(const varnel_api::String& text, double& out);

// A count kept under the key: "%d", 0 when absent, unreadable or negative, and never above the number of
// attributes there are, so that no text sizes a loop.
int AttributeCount(const GenericAttributeMap& attributes, const varnel_api::String& key);
// Items 1..count added to the text: the content of "<prefix><i>_Content", else the "symbol" attribute of
// "<prefix><i>_Symbol", else empty.
void AddAttributeItems(const GenericAttributeMap& attributes, const varnel_api::String& prefix, int count,
                       varnel60::Ann3DText* text);
} // namespace rynadapter
