#include "common/StringConversions.h"

#include "common/PMICodePage.h"
#include "common/RYNBase.h"
#include "ryntk/RynkEntityFactory.h"

namespace rynadapter
{
using varnel_api::String;

unsigned char PreVersion10Target = 1;

namespace
{
MultibyteConversion g_conversion = nullptr;

void ReplaceComparisonSigns(String& text)
{
    text.Replace(String(u"\u2264"), String("<="));
    text.Replace(String(u"\u2265"), String(">="));
}
} // namespace

void ToVARNELString(const RynkString& in, String& out)
{
    out = String(in.units());
}

bool ToRynkPMIString(const String& text, RynkString& out, RYNBase* reporter)
{
    // The replacements are made in a copy, so the caller's text stays as it was.
    String copy = text;
    out = RynkString();
    if (!copy.IsEmpty() && PreVersion10Target)
    {
        if (!PMICodePageIsCJK)
            ReplaceComparisonSigns(copy);
        varnel_api::Array<char> bytes;
        ToLocaleMultibyte(copy, bytes);
        // A successful conversion leaves the whole buffer, a failed one leaves it empty. Three
        // characters give 13 bytes or 0, so a count below the length means failure.
        if (bytes.Count() < copy.Length())
        {
            if (reporter)
                reporter->WarningF(7, "Export of PMI string with non-locale supported content detected and "
                                      "skipped due to pre v10 RYN File format target.");
            return false;
        }
    }
    // The multibyte form only tests the text: the toolkit keeps the UTF-16 characters.
    out.setString(copy.Data(), static_cast<int>(copy.Length()));
    return true;
}

const char16_t* ToRynkStringData(String& text)
{
    if (PreVersion10Target && !PMICodePageIsCJK)
        ReplaceComparisonSigns(text);
    // The pointer belongs to the caller's text and holds only while that text lives unchanged.
    return text.Data();
}

const char* ToLocaleMultibyte(const String& text, varnel_api::Array<char>& out)
{
    out.Clear();
    const RynString units(text.Data(), static_cast<int>(text.Length()));
    // Four bytes hold any character's encoding; one more for the terminating zero.
    out.Resize(text.Length() * 4 + 1);
    const bool ok = g_conversion ? g_conversion(units, out.Data(), out.Count())
                                 : units.stringToMbs(out.Data(), out.Count());
    if (!ok)
        out.Clear();
    return out.Data();
}

MultibyteConversion SetMultibyteConversion(MultibyteConversion conversion)
{
    MultibyteConversion previous = g_conversion;
    g_conversion = conversion;
    return previous;
}

} // namespace rynadapter
