/*
 * Takes location references such as type[@name='BREP']/part[@name='A'] apart in two stages: first
 * the whole text into steps, then a single step into its pieces. Neither function adds an error to
 * the result it is given, so a caller recognises a malformed step by its empty attribute and
 * value.
 */
#include "common/LocationEscaping.h"
#include "plugin/LocationResolver.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

Result SplitLocationSteps(Result& out, const String& reference, Array<String>& steps)
{
    steps.Clear();
    const std::u16string& text = reference.Str();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'[')
        {
            // Brackets hold the attribute test: a "/" in there separates nothing.
            const std::size_t close = text.find(u']', i + 1);
            // Without a closing bracket the scan ends, and all text from `start` on becomes the
            // last step, slashes included.
            if (close == std::u16string::npos)
                break;
            i = close;
        }
        else if (text[i] == u'/')
        {
            steps.Append(String(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // A trailing slash leaves an empty last step: "a/" gives "a" and "".
    steps.Append(String(text.substr(start)));
    return out;
}

Result ParseLocationStep(Result& out, const String& step, String& name, String& attribute, String& value)
{
    name = String();
    attribute = String();
    value = String();
    const std::u16string& text = step.Str();
    const std::size_t open = text.find(u'[');
    name = String(text.substr(0, open));
    if (open == std::u16string::npos)
        return out;
    // The rest must be exactly "[attribute=value]" with the value in single quotes or bare; reserved
    // characters inside a value are escaped, so none may appear in it.
    const std::size_t close = text.size() - 1;
    const std::size_t equals = text.find(u'=', open + 1);
    // For part[@name='A'] `open` is 4, `equals` 10 and `close` 14, which gives the key @name and
    // the raw value 'A', still quoted.
    if (text[close] != u']' || equals == std::u16string::npos || equals > close)
        return out;
    std::u16string raw = text.substr(equals + 1, close - equals - 1);
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (raw.size() >= 2 && raw.front() == u'\'' && raw.back() == u'\'')
        raw = raw.substr(1, raw.size() - 2);
    const std::u16string key = text.substr(open + 1, equals - open - 1);
    for (char16_t c : key + raw)
        if (c == u'[' || c == u']' || c == u'\'' || c == u'=' || c == u'/')
            return out;
    String decoded;
    if (!UnescapeLocationValue(String(raw), decoded))
        return out;
    attribute = String(key);
    value = decoded;
    return out;
}

} // namespace rynadapter
