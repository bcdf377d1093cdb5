#pragma once
#include <string>

#include "varnel/String.h"

namespace rynadapter
{

// Switches every locale category to "C" for its lifetime, so that numbers read and write with a decimal
// point whatever the user's locale is.
class CLocaleGuard
{
public:
    CLocaleGuard();
    ~CLocaleGuard();
    CLocaleGuard(const CLocaleGuard&) = delete;
    CLocaleGuard& operator=(const CLocaleGuard&) = delete;

private:
    varnel_api::String m_saved;
    bool m_switched = false;
};

// Reads the whole text as a number in the "C" locale. False, with out 0.0, for an empty text, a text with
// anything after the number (white space included) or a value out of range.
bool ParseDouble(const varnel_api::String& text, double& out);

// A whole decimal int filling the whole text (leading white space allowed), or false.
bool WholeInt(const std::string& text, int& out);

// A text that is exactly the "%f" form of a non-zero value comes back as the "%f" form of value * factor;
// any other text comes back unchanged.
varnel_api::String ScaleNumberText(const varnel_api::String& text, double factor);

// The text without leading and trailing Unicode white space.
varnel_api::String TrimWhiteSpace(const varnel_api::String& text);

} // namespace rynadapter
