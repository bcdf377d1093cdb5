#pragma once

namespace rynadapter
{

// Tables from a UTF-16 code unit to the code that the stroke fonts of the CJK code pages number their
// glyphs by, as a packed code (see PackedCode.h). Every table sets code to -1 first, gives a code unit
// below 128 unchanged, and returns true exactly when the code it leaves is above -1. Pure functions.
bool UnicodeToShiftJis(char16_t unit, int& code); // code page 101
bool UnicodeToEucJp(char16_t unit, int& code);    // 102
bool UnicodeToBig5(char16_t unit, int& code);     // 103
bool UnicodeToEucKr(char16_t unit, int& code);    // 104
bool UnicodeToGb2312(char16_t unit, int& code);   // 105

// The table of a code page 101 to 105; any other code page (106 included: callers pass 105 for it)
// finds nothing above U+007F.
bool MapUnicodeToCodePage(int codePage, char16_t unit, int& code);

// Whether the code page has a code for the character; the code (may be null) receives it or -1.
bool HasCodePageGlyph(char16_t unit, int codePage, int* code);

} // namespace rynadapter
