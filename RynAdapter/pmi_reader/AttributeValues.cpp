#include "pmi_reader/AttributeValues.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/LocaleNumbers.h"
#include "common/StringConversions.h"
#include "reader/RYNReader.h"

namespace rynadapter
{
using varnel_api::String;

String HostText(const RynkString& text)
{
    String out;
    ToVARNELString(text, out);
    return out;
}

bool IsTruthText(const String* text)
{
    return text && (*text == String("true") || *text == String("1"));
}

bool ReadWholeDouble(const String& text, double& out)
{
    double value = 0.0;
    if (!ParseDouble(TrimWhiteSpace(text), value))
        return false;
    out = value;
    return true;
}

bool ReadWholeInt(const String& text, int& out)
{
    return WholeInt(TrimWhiteSpace(text).ToUTF8(), out);
}

bool ReadCommaTriple(const String& text, varnel_api::Vector& out)
{
    double x = 0.0, y = 0.0, z = 0.0;
    if (std::sscanf(text.ToUTF8().c_str(), "%lf,%lf,%lf", &x, &y, &z) != 3)
        return false;
    out = varnel_api::Vector(x, y, z);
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

bool StandardOf(bool fromToolkit, int code, const String* text, varnel60::eAnn3DDimensionStandardType& out)
{
    varnel60::eAnn3DDimensionStandardType standard;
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
