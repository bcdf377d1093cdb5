/*
 * Reads and scales number text independently of the user's locale, with helpers for trimming and
 * whole numbers. ParseDouble and ScaleNumberText hold a CLocaleGuard while the C library converts,
 * and its destructor puts the former locale back, so the guard's scope decides which locale a
 * conversion sees.
 */
#include "common/LocaleNumbers.h"

#include <cerrno>
#include <cstdint>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rynadapter
{
using varnel_api::String;

CLocaleGuard::CLocaleGuard()
{
    if (const char* current = std::setlocale(LC_ALL, nullptr))
    {
        // Saved before the switch, since a later setlocale may overwrite the string that current
        // points to.
        m_saved = String(current);
        m_switched = std::setlocale(LC_ALL, "C") != nullptr;
    }
}

CLocaleGuard::~CLocaleGuard()
{
    if (m_switched)
        std::setlocale(LC_ALL, m_saved.ToUTF8().c_str());
}

bool ParseDouble(const String& text, double& out)
{
    out = 0.0;
    if (text.IsEmpty())
        return false;
    // Characters the locale cannot hold come out as '?', which no number accepts.
    const std::string narrow = text.ToLocale();
    if (narrow.empty())
        return false;
    double value = 0.0;
    char* end = nullptr;
    int error = 0;
    {
        CLocaleGuard c;
        errno = 0;
        value = std::strtod(narrow.c_str(), &end);
        // Copied inside the block because restoring the locale may change errno.
        error = errno;
    }
    if (end == narrow.c_str() || end != narrow.c_str() + narrow.size() || error == ERANGE)
        return false;
    out = value;
    return true;
}

String ScaleNumberText(const String& text, double factor)
{
    double value = 0.0;
    if (!ParseDouble(text, value) || value == 0.0)
        return text;
    // "%f" writes the locale's decimal separator: the text is compared and written in "C".
    CLocaleGuard c;
    // Only text in this exact form is scaled: with a factor of 25.4, 2.500000 becomes 63.500000,
    // while 2.5 and 1e3 stay as they are.
    if (String::Format("%f", value) != text)
        return text;
    return String::Format("%f", value * factor);
}

namespace
{
bool IsWhiteSpace(char16_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
} // namespace

String TrimWhiteSpace(const String& text)
{
    std::size_t first = 0, last = text.Length();
    while (first < last && IsWhiteSpace(text[first]))
        ++first;
    while (last > first && IsWhiteSpace(text[last - 1]))
        --last;
    return text.Substring(first, last - first);
}

bool WholeInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A text without digits leaves end at its start, so the test of *end refuses it too. The
    // bounds matter where long is wider than int.
    if (errno || *end || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace rynadapter
