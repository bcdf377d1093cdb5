/*
 * Stores text as UTF-16 units and converts it to and from UTF-8 or the C locale's multibyte form.
 * Conversions out go through one walk over code points that joins surrogate pairs, while fromUtf8
 * decodes bytes and splits code points into units again. Buffers given to callers come from
 * RynkEntityFactory::allocateMemory.
 */
#include "ryntk/RynkString.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "ryntk/RynkEntityFactory.h"

namespace
{
// A negative count means that the units end at a zero; otherwise exactly `count` units are taken,
// zeros included. Null gives an empty text.
std::u16string unitsOf(const char16_t* units, int count)
{
    if (!units)
        return {};
    if (count < 0)
        return std::u16string(units);
    return std::u16string(units, static_cast<std::size_t>(count));
}

void appendCodePoint(std::u16string& out, char32_t c)
{
    if (c >= 0x10000)
    {
        // U+1F600 leaves 0xF600 here: its upper ten bits give 0xD83D and its lower ten 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    else
        out.push_back(static_cast<char16_t>(c));
}

// The code points of UTF-16 units; a lone surrogate stands for itself.
template <typename F> void forEachCodePoint(const std::u16string& units, F f)
{
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        char32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        f(c);
    }
}
} // namespace

RynkString::RynkString(const char16_t* units) : m_units(unitsOf(units, -1)) {}
RynkString::RynkString(const char16_t* units, int count) : m_units(unitsOf(units, count)) {}
RynkString::RynkString(const char* utf8)
    : m_units(utf8 ? fromUtf8(utf8, std::strlen(utf8)) : std::u16string())
{
}

int RynkString::getString(char16_t*& buffer, int& count) const
{
    // An empty text succeeds with a null buffer, unlike the UTF-8 overload below, which allocates
    // one byte for the terminator.
    if (m_units.empty())
    {
        buffer = nullptr;
        count = 0;
        return 1;
    }
    auto* block =
        static_cast<char16_t*>(RynkEntityFactory::allocateMemory((m_units.size() + 1) * sizeof(char16_t)));
    if (!block)
        return 0;
    std::memcpy(block, m_units.data(), m_units.size() * sizeof(char16_t));
    block[m_units.size()] = 0;
    buffer = block;
    count = static_cast<int>(m_units.size());
    return 1;
}

int RynkString::getString(char*& text, int& length) const
{
    std::string utf8 = toUtf8();
    auto* block = static_cast<char*>(RynkEntityFactory::allocateMemory(utf8.size() + 1));
    if (!block)
        return 0;
    std::memcpy(block, utf8.c_str(), utf8.size() + 1);
    text = block;
    length = static_cast<int>(utf8.size());
    return 1;
}

void RynkString::setString(const char16_t* units, int count)
{
    m_units = unitsOf(units, count);
}

void RynkString::setString(const char* utf8)
{
    m_units = utf8 ? fromUtf8(utf8, std::strlen(utf8)) : std::u16string();
}

int RynkString::find(const RynkString& text) const
{
    std::size_t at = m_units.find(text.m_units);
    // The position counts UTF-16 units, not characters. One too large for an int is reported as
    // not found.
    return at == std::u16string::npos || at > INT_MAX ? -1 : static_cast<int>(at);
}

std::string RynkString::toUtf8() const
{
    return toUtf8(m_units);
}

std::u16string RynkString::fromUtf8(const char* text, std::size_t size)
{
    std::u16string out;
    // The units never outnumber the bytes: a four-byte sequence makes two units and a bad byte
    // makes one.
    out.reserve(size);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size)
    {
        unsigned char b = s[i];
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The lead byte's length is held against the input before any following byte is read.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < size;
        for (int k = 1; ok && k <= extra; ++k)
        {
            unsigned char n = s[i + k];
            if ((n & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (n & 0x3F);
        }
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, values above the Unicode range and encoded surrogates. The bytes
        // C0 80 decode to 0, below the minimum of 0x80 for two bytes. `ok` is tested first because
        // `extra` may be -1.
        if (ok && (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)))
            ok = false;
        if (!ok)
        {
            out.push_back(u'\uFFFD');
            // Only one byte is skipped, so decoding can pick up again at the next byte. C0 80
            // therefore gives two replacement characters.
            ++i;
            continue;
        }
        appendCodePoint(out, c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string RynkString::toUtf8(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    forEachCodePoint(units,
                     [&out](char32_t c)
                     {
                         if (c < 0x80)
                             out.push_back(static_cast<char>(c));
                         else if (c < 0x800)
                         {
                             out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                             out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                         }
                         else if (c < 0x10000)
                         {
                             // A lone surrogate also comes through here: 0xD800 becomes ED A0 80,
                             // which fromUtf8 turns into three replacement characters. Text that
                             // must survive the way back needs an escape instead.
                             out.push_back(static_cast<char>(0xE0 | (c >> 12)));
                             out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                             out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                         }
                         else
                         {
                             out.push_back(static_cast<char>(0xF0 | (c >> 18)));
                             out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
                             out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                             out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                         }
                     });
    return out;
}

RynString::RynString(const char16_t* units) : m_units(unitsOf(units, -1)) {}
RynString::RynString(const char16_t* units, int count) : m_units(unitsOf(units, count)) {}

bool RynString::stringToMbs(char* out, std::size_t size) const
{
    if (!out || size == 0)
        return false;
    std::mbstate_t state{};
    std::size_t used = 0;
    bool ok = true;
    forEachCodePoint(m_units,
                     [&](char32_t c)
                     {
                         // The walk cannot be stopped from inside, so after a failure the
                         // remaining code points are passed over.
                         if (!ok)
                             return;
                         char bytes[MB_LEN_MAX];
                         std::size_t n =
                             c == 0 ? std::size_t(-1) : std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
                         // A zero character counts as a failure, as it would end the text early.
                         // The comparison keeps a byte for the terminator: with size 4, three
                         // one-byte characters fit and a fourth fails.
                         if (n == std::size_t(-1) || used + n >= size)
                         {
                             ok = false;
                             return;
                         }
                         std::memcpy(out + used, bytes, n);
                         used += n;
                     });
    // On failure the output is an empty text, not a part of one.
    out[ok ? used : 0] = '\0';
    return ok;
}
