/*
 * Works out which code page PMI text uses and keeps the answer in a global until it is reset. The
 * environment setting is tried first, then the character-type locale, whose name is matched
 * against a table of suffixes and prefixes. The cache, the CJK flag and the process locale are
 * shared state, so calls must not overlap between threads.
 */
#include "common/PMICodePage.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace rynadapter
{

int PMICodePage = 0;
unsigned char PMICodePageIsCJK = 0;

namespace
{
LocaleQuery g_localeQuery = nullptr;

const char* AskLocale(int category, const char* locale)
{
    return g_localeQuery ? g_localeQuery(category, locale) : std::setlocale(category, locale);
}

bool EndsWith(const std::string& name, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

bool BeginsWith(const std::string& name, const char* prefix)
{
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

// The first row that matches decides; the comparisons are exact and case-sensitive.
struct LocaleRow
{
    const char* suffixes[3];
    const char* prefix;
    int codePage;
    bool cjk;
};
// "zh_TW.UTF-8" gives 103 by its prefix; "zh_CN.950" also gives 103, since the row with that
// suffix comes before the zh_CN one. No row gives 106, which just PMI_LOCALE can set.
constexpr LocaleRow kLocaleRows[] = {
    {{".932", ".SJIS", ".sjis"}, nullptr, 101, false},
    {{".20932", ".eucJP", ".eucjp"}, nullptr, 102, false},
    {{".950", nullptr, nullptr}, "zh_TW", 103, false},
    {{".949", nullptr, nullptr}, "ko_KR", 104, true},
    {{".936", nullptr, nullptr}, "zh_CN", 105, true},
};

int CodePageOfLocale(const std::string& name)
{
    for (const LocaleRow& row : kLocaleRows)
    {
        bool match = row.prefix && BeginsWith(name, row.prefix);
        for (const char* suffix : row.suffixes)
            match = match || (suffix && EndsWith(name, suffix));
        if (!match)
            continue;
        if (row.cjk)
            PMICodePageIsCJK = 1;
        return row.codePage;
    }
    return -1;
}

int DetermineCodePage()
{
    const char* forced = std::getenv("PMI_LOCALE");
    if (forced && *forced)
    {
        const int value = std::atoi(forced);
        // Text that is no number makes atoi give 0, which falls outside the range and leaves the
        // choice to the locale.
        if (value == -1 || (value >= 101 && value <= 106))
            return value;
        PMICodePage = -2; // being determined: never returned
    }

    const char* current = AskLocale(LC_CTYPE, nullptr);
    std::string name = current ? current : "";
    if (name == "C")
    {
        // The user's default, without leaving it switched on.
        const char* user = AskLocale(LC_CTYPE, "");
        // The name is copied before the next call, since setlocale may overwrite the string it
        // returned.
        name = user ? user : "";
        AskLocale(LC_CTYPE, "C");
    }
    return CodePageOfLocale(name);
}
} // namespace

int GetPMICodePage()
{
    if (PMICodePage != 0 && PMICodePage != -2)
        return PMICodePage;
    try
    {
        PMICodePage = DetermineCodePage();
    }
    catch (...)
    {
        PMICodePage = -1;
    }
    return PMICodePage;
}

void ResetPMICodePage()
{
    PMICodePage = 0;
    PMICodePageIsCJK = 0;
}

LocaleQuery SetLocaleQuery(LocaleQuery query)
{
    LocaleQuery previous = g_localeQuery;
    g_localeQuery = query;
    return previous;
}

} // namespace rynadapter
