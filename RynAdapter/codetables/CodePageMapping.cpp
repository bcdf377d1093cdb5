/*
 * Routes a UTF-16 code unit to the conversion table of its code page; the glyph check adds only an
 * optional way to receive the code.
 */
#include "codetables/CodeTables.h"

namespace rynadapter
{

bool MapUnicodeToCodePage(int codePage, char16_t unit, int& code)
{
    code = -1;
    // ASCII is answered before the switch, so it is found even for an unknown code page.
    if (unit <= 0x7F)
    {
        code = unit;
        return true;
    }
    switch (codePage)
    {
    case 101: return UnicodeToShiftJis(unit, code);
    case 102: return UnicodeToEucJp(unit, code);
    case 103: return UnicodeToBig5(unit, code);
    case 104: return UnicodeToEucKr(unit, code);
    case 105: return UnicodeToGb2312(unit, code);
    default: return false;
    }
}

bool HasCodePageGlyph(char16_t unit, int codePage, int* code)
{
    int found = -1;
    const bool has = MapUnicodeToCodePage(codePage, unit, found);
    if (code)
        *code = found;
    return has;
}

} // namespace rynadapter
