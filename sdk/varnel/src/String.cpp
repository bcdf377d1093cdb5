/*
 * Keeps text as UTF-16 code units and converts it at the borders: UTF-8 comes in through one
 * decoder, shared by the constructors, FromUTF8 and Format, and goes out as UTF-8 or in the C
 * locale's encoding. Malformed input doesn't fail; it turns into U+FFFD, or '?' for the locale.
 * Positions, lengths and searches count code units, so a character beyond U+FFFF takes two.
 * Append, += and Replace change the text in place, while Substring, Split and the case conversions
 * return new strings.
 */
#include "varnel/String.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "varnel/Containers.h"

namespace varnel_api
{
namespace
{

// Appends to what `out` holds already. Each pass of the loop takes either a run of ASCII or one
// longer sequence, whose lead byte gives its length and top bits.
void AppendUTF8(std::u16string& out, const char* s, std::size_t n)
{
    // A byte never gives more than one code unit: room for all of them at once, so the text grows once.
    out.reserve(out.size() + n);
    std::size_t i = 0;
    while (i < n)
    {
        // Runs of ASCII, nearly every text a host reads, are widened without decoding.
        std::size_t end = i;
        while (end < n && static_cast<unsigned char>(s[end]) < 0x80)
            ++end;
        if (end > i)
        {
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            for (std::size_t k = 0; k < end - i; ++k)
                out[at + k] = static_cast<char16_t>(s[i + k]);
            i = end;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        // Never below 0x80 here: the run above took those.
        if ((c & 0xE0) == 0xC0)
        {
            cp = c & 0x1F;
            len = 2;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            cp = c & 0x0F;
            len = 3;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            cp = c & 0x07;
            len = 4;
        }
        else
        {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // Checked before the continuation bytes are read, so none is read past the end. A sequence
        // cut short there gives one U+FFFD for all that is left.
        if (i + len > n)
        {
            out.push_back(u'\uFFFD');
            break;
        }
        bool valid = true;
        for (std::size_t k = 1; k < len; ++k)
        {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid)
        {
            out.push_back(u'\uFFFD');
            // Only the lead byte is skipped, so the byte that broke the sequence is read again by
            // itself: C3 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF)
        {
            // Split into a surrogate pair, ten bits each: U+1F600 leaves 0xF600, which gives D83D
            // and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else if (cp > 0x10FFFF)
            out.push_back(u'\uFFFD');
        else
            out.push_back(static_cast<char16_t>(cp));
    }
}

// Moves `i` past what it read, two units for a surrogate pair and one otherwise; `i` must be below
// the size on entry. A surrogate without its partner is returned as it is, for the caller to deal
// with.
char32_t CodePointAt(const std::u16string& s, std::size_t& i)
{
    char16_t c = s[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

char16_t Lower(char16_t c)
{
    // ASCII and Latin-1 only, where the cases lie 32 apart: 0xC4 becomes 0xE4. 0xD7 is the
    // multiplication sign and has no lower case.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

char16_t Upper(char16_t c)
{
    // 0xF7 is the division sign. 0xDF and 0xFF stay too, as their capitals aren't 32 below them.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    return c;
}

} // namespace

String::String(const char16_t* text) : m_text(text ? text : u"") {}
String::String(const char16_t* text, std::size_t length) : m_text(text, length) {}
String::String(const char* utf8)
{
    if (utf8)
        AppendUTF8(m_text, utf8, std::char_traits<char>::length(utf8));
}
String::String(const std::string& utf8) { AppendUTF8(m_text, utf8.data(), utf8.size()); }

// The length is given, so zero bytes inside the text are kept, which the constructor from a bare
// pointer would stop at.
String String::FromUTF8(const char* utf8, std::size_t length)
{
    String s;
    AppendUTF8(s.m_text, utf8, length);
    return s;
}

String String::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and `args` is left for the
    // writing.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // One byte more than the text, for the zero vsnprintf ends with; the resize below drops it. A
    // format that fails (negative `n`) gives an empty string.
    std::string buffer(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0)
        std::vsnprintf(&buffer[0], buffer.size(), format, args);
    va_end(args);
    buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return String(buffer);
}

std::string String::ToUTF8() const
{
    std::string out;
    // A lower bound: no code unit gives less than one byte.
    out.reserve(m_text.size());
    AppendUTF8To(out);
    return out;
}

void String::AppendUTF8To(std::string& out) const
{
    for (std::size_t i = 0; i < m_text.size();)
    {
        // Runs of ASCII, nearly every text the host writes, go out in one piece.
        std::size_t end = i;
        while (end < m_text.size() && m_text[end] < 0x80)
            ++end;
        if (end > i)
        {
            // Narrowed through a buffer on the stack: growing the text first would fill it for nothing.
            char narrow[256];
            while (i < end)
            {
                // A run of 600 goes out as 256, 256 and 88.
                const std::size_t count = std::min(end - i, sizeof narrow);
                for (std::size_t k = 0; k < count; ++k)
                    narrow[k] = static_cast<char>(m_text[i + k]);
                out.append(narrow, count);
                i += count;
            }
            continue;
        }
        char32_t cp = CodePointAt(m_text, i);
        // Only an unpaired surrogate is still in this range, and UTF-8 has no form for it.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            // Four, six and six bits: U+20AC gives E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

std::string String::ToLocale() const
{
    std::string out;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (std::size_t i = 0; i < m_text.size();)
    {
        char32_t cp = CodePointAt(m_text, i);
        std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(cp), &state);
        if (n == static_cast<std::size_t>(-1))
        {
            out.push_back('?');
            // The conversion state is unspecified after an error, so the next character starts
            // from a fresh one.
            state = std::mbstate_t{};
        }
        else
            out.append(buffer, n);
    }
    return out;
}

String& String::Append(const String& other)
{
    m_text += other.m_text;
    return *this;
}

String& String::operator+=(char16_t c)
{
    m_text.push_back(c);
    return *this;
}

// The count is clamped to the text's length, so a longer prefix compares unequal.
bool String::BeginsWith(const String& prefix) const { return m_text.compare(0, prefix.m_text.size(), prefix.m_text) == 0; }

bool String::EndsWith(const String& suffix) const
{
    // The size comes first: with a longer suffix the subtraction would wrap round.
    return m_text.size() >= suffix.m_text.size() &&
           m_text.compare(m_text.size() - suffix.m_text.size(), suffix.m_text.size(), suffix.m_text) == 0;
}

long String::Find(const String& what, std::size_t from) const
{
    std::size_t at = m_text.find(what.m_text, from);
    return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

long String::Find(char16_t c, std::size_t from) const
{
    std::size_t at = m_text.find(c, from);
    return at == std::u16string::npos ? -1 : static_cast<long>(at);
}

String String::Substring(std::size_t from, std::size_t count) const
{
    // Beyond the end substr would throw; a `count` that is too large it cuts itself.
    if (from >= m_text.size())
        return String();
    return String(m_text.substr(from, count));
}

String& String::Replace(const String& what, const String& with)
{
    // An empty text is found at every position without moving `at` on, so the loop would never
    // end.
    if (what.m_text.empty())
        return *this;
    std::u16string out;
    std::size_t at = 0;
    // The search goes on behind each hit in the old text, so replacements aren't searched again:
    // "aa" to "b" turns "aaa" into "ba". As m_text changes only in the final swap, `what` and
    // `with` may be this very string.
    for (std::size_t hit; (hit = m_text.find(what.m_text, at)) != std::u16string::npos; at = hit + what.m_text.size())
    {
        out.append(m_text, at, hit - at);
        out += with.m_text;
    }
    out.append(m_text, at, std::u16string::npos);
    m_text.swap(out);
    return *this;
}

String String::LowerCase() const
{
    String s(*this);
    for (auto& c : s.m_text)
        c = Lower(c);
    return s;
}

String String::UpperCase() const
{
    String s(*this);
    for (auto& c : s.m_text)
        c = Upper(c);
    return s;
}

// Every character of `separators` separates on its own, and empty pieces are dropped: "a,,b;"
// split at ",;" gives "a" and "b".
Array<String> String::Split(const String& separators) const
{
    Array<String> pieces;
    std::size_t start = 0;
    // Runs one step past the last character, so that the end closes the last piece as a separator
    // would.
    for (std::size_t i = 0; i <= m_text.size(); ++i)
    {
        if (i == m_text.size() || separators.m_text.find(m_text[i]) != std::u16string::npos)
        {
            if (i > start)
                pieces.Append(String(m_text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace varnel_api
