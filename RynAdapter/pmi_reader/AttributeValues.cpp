/*
 * Turns attribute texts, and codes from the toolkit, into numbers, counts, vectors and enumeration
 * values for the PMI converters. Two grades of strictness run through it: the "whole" readers trim
 * the text and refuse anything left over, while the "leading" ones take the number in front and
 * ignore the rest. Parsing goes into a local first and reaches the caller's variable after the
 * checks have passed, except in the list reader, which appends as it goes. Nothing is kept between
 * calls, so they can come in any order.
 */
#include "pmi_reader/AttributeValues.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/LocaleNumbers.h"
#include "common/StringConversions.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
bool ReadTriple(const String& text, const char* format, varnel_api::Vector& out)
{
    double x = 0.0, y = 0.0, z = 0.0;
    // sscanf returns how many numbers it stored, so "1,2" gives 2 and is refused. Text after the
    // third number goes unnoticed.
    if (std::sscanf(text.ToUTF8().c_str(), format, &x, &y, &z) != 3)
        return false;
    out = varnel_api::Vector(x, y, z);
    return true;
}
// The integer the text begins with; one too large for a long long reads as its nearest.
bool ReadLeadingLong(const String& text, long long& out)
{
    const std::string narrow = text.ToUTF8();
    char* end = nullptr;
    const long long value = std::strtoll(narrow.c_str(), &end, 10);
    // strtoll leaves `end` at the start when it found no digits, which tells "abc" apart from a
    // real "0".
    if (end == narrow.c_str())
        return false;
    out = value;
    return true;
}
} // namespace

String HostText(const RynkString& text)
{
    String out;
    ToVARNELString(text, out);
    return out;
}

void AddAttributeItems(const GenericAttributeMap& attributes, const String& prefix, int count,
                       varnel60::Ann3DText* text)
{
    for (int i = 1; text && i <= count; ++i)
    {
        // The item is added before the lookups, so item i exists even when neither key does and
        // later items keep their place.
        varnel60::Ann3DTextItem* item = text->AddItem();
        const String at = prefix + String::Format("%d", i);
        if (const String* content = attributes.Find(at + String("_Content")))
            item->SetContent(*content);
        else if (const String* symbol = attributes.Find(at + String("_Symbol")))
            item->SetAttributeValue(String("symbol"), RYNReader::MapTextSymbolName(*symbol));
    }
}

bool IsTruthText(const String* text)
{
    return text && (*text == String("true") || *text == String("1"));
}

bool ReadWholeInt(const String& text, int& out)
{
    return WholeInt(TrimWhiteSpace(text).ToUTF8(), out);
}

bool ReadLeadingInt(const String& text, int& out)
{
    long long value = 0;
    // Out-of-range numbers are refused here, not capped: "3000000000" gives false, whereas as a
    // count it would become the limit.
    if (!ReadLeadingLong(text, value) || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

int AttributeCount(const String& text, int limit)
{
    const std::string narrow = text.ToUTF8();
    const char* begin = narrow.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin < '0' || *begin > '9')
        return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would otherwise turn
    // a good count into the limit.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return 0;
    if (errno == ERANGE)
        return limit;
    return value < limit ? static_cast<int>(value) : limit;
}

int AttributeCount(const GenericAttributeMap& attributes, const String& key)
{
    // A count too large for any int is capped like any other too large.
    long long count = 0;
    const String* text = attributes.Find(key);
    // Negatives must go before the cast to unsigned below, where -1 would become a huge number and
    // come out as the attribute count. With 4 attributes, "7 items" gives 4.
    if (!text || !ReadLeadingLong(*text, count) || count < 0)
        return 0;
    return static_cast<int>(
        std::min<unsigned long long>(static_cast<unsigned long long>(count), attributes.Count()));
}

bool ReadWholeDouble(const String& text, double& out)
{
    // strtod reads "inf" and "nan" too: neither is a value.
    double value = 0.0;
    if (!ParseDouble(TrimWhiteSpace(text), value) || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool ReadLeadingNumber(const String& text, double& out)
{
    // "%lf" reads "inf", "nan" and overflowing texts as well: none of them is a value.
    double value = 0.0;
    if (std::sscanf(text.ToUTF8().c_str(), "%lf", &value) != 1 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

int DecimalsOf(const String& text)
{
    const std::string narrow = text.ToUTF8();
    const std::size_t point = narrow.rfind('.');
    // "12.50" has size 5 and its point at 2, which gives 2.
    return point == std::string::npos ? 0 : static_cast<int>(narrow.size() - point - 1);
}

bool ReadNumberList(const String& text, varnel_api::Array<double>& out)
{
    for (const String& piece : text.Split(String(",")))
    {
        double value = 0.0;
        if (!ReadWholeDouble(piece, value))
            return false;
        out.Append(value);
    }
    return !out.IsEmpty();
}

bool ReadCommaTriple(const String& text, varnel_api::Vector& out, double factor)
{
    varnel_api::Vector read;
    // White space may follow a comma but not precede it: "1, 2,3" reads, "1 ,2,3" does not.
    if (!ReadTriple(text, "%lf,%lf,%lf", read))
        return false;
    out = read * factor;
    return true;
}

bool ReadSpacedTriple(const String& text, varnel_api::Vector& out)
{
    return ReadTriple(text, "%lf %lf %lf", out);
}

bool StandardOf(bool fromToolkit, int code, const String* text, varnel60::eAnn3DDimensionStandardType& out)
{
    varnel60::eAnn3DDimensionStandardType standard;
    // A toolkit code takes precedence for good: if it maps to Unset the result is false, and the
    // text is not tried.
    if (fromToolkit)
        standard = RYNReader::MapDimensionStandard(code);
    else if (!text || *text == String("unset") || !standard.Set(*text))
        return false;
    if (standard.IsUnset())
        return false;
    out = standard;
    return true;
}

} // namespace rynadapter
