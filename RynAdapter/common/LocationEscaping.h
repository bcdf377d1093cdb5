#pragma once
#include "varnel/String.h"

namespace rynadapter
{

// Values inside the steps of a location reference ("part[@name='...']"). The characters that delimit
// steps and attribute tests ("%", "'", "/", "=", "[", "]") are written as "%" and two upper-case hex
// digits, so that any name round-trips and no name can change what a reference names. Builders escape
// each value; readers decode each value after the text was split into steps and pieces.
varnel_api::String EscapeLocationValue(const varnel_api::String& value);
// False, with `out` empty, when a "%" is not followed by two hex digits.
bool UnescapeLocationValue(const varnel_api::String& value, varnel_api::String& out);

// A number inside a location reference: a whole decimal number (optionally signed) that fits an int;
// false for anything else.
bool ParseLocationNumber(const varnel_api::String& text, int& number);

} // namespace rynadapter
