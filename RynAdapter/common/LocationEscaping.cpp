/*
 * Encodes and decodes the values placed in location references and parses their numbers strictly.
 * Since the percent sign is itself escaped, decoding in a single pass restores exactly what was
 * encoded; a malformed escape gives failure and no partial text.
 */
#include "common/LocationEscaping.h"

#include <climits>

namespace rynadapter
{
using varnel_api::String;

namespace
{
bool IsReserved(char16_t c)
{
    return c == u'%' || c == u'\'' || c == u'/' || c == u'=' || c == u'[' || c == u']';
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}
} // namespace

String EscapeLocationValue(const String& value)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out;
    out.reserve(value.Length());
    for (char16_t c : value.Str())
    {
        if (!IsReserved(c))
        {
            out += c;
            continue;
        }
        out += u'%';
        // Two digits suffice because the reserved characters all lie below 0x80; a slash, 0x2F,
        // becomes %2F.
        out += digits[(c >> 4) & 0xF];
        out += digits[c & 0xF];
    }
    return String(out);
}

bool UnescapeLocationValue(const String& value, String& out)
{
    std::u16string text;
    const std::u16string& in = value.Str();
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] != u'%')
        {
            text += in[i];
            continue;
        }
        // Both digits must lie inside the text: for %2 alone the test is 2 >= 2, and decoding
        // fails.
        if (i + 2 >= in.size())
        {
            out = String();
            return false;
        }
        const int h = HexDigit(in[i + 1]);
        const int l = HexDigit(in[i + 2]);
        if (h < 0 || l < 0)
        {
            out = String();
            return false;
        }
        text += static_cast<char16_t>(h * 16 + l);
        // Steps over the digits without rescanning the decoded character, so %252F gives %2F and
        // not a slash.
        i += 2;
    }
    out = String(text);
    return true;
}

bool ParseLocationNumber(const String& text, int& number)
{
    const std::u16string& s = text.Str();
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == u'-';
    if (!s.empty() && (s[0] == u'-' || s[0] == u'+'))
        i = 1;
    if (i == s.size())
        return false;
    long long value = 0;
    for (; i < s.size(); ++i)
    {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        value = value * 10 + (s[i] - u'0');
        // One past INT_MAX is let through for the sake of -2147483648, whose sign is applied
        // later. Stopping here also keeps value from overflowing on a long run of digits.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    number = static_cast<int>(value);
    return true;
}

} // namespace rynadapter
