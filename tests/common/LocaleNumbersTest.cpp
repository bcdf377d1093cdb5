/*
 * Checks that number parsing and number scaling expect a decimal point whatever locale the process
 * is in, and that a scoped guard switches to "C" and then puts the earlier locale back. The table
 * helpers run the same rows under "C" and under a decimal comma locale, while Printed shows
 * through snprintf which decimal mark is in force. The locale is shared by the whole process, so
 * the tests that switch it set "C" again at their end, and they skip when the switch is refused.
 * Trimming of Unicode white space is checked separately.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "common/LocaleNumbers.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
const char* const kCommaLocale = "de_DE.UTF-8";

// Switches the process to a locale that writes numbers with a decimal comma; false when the machine
// lacks it.
bool UseCommaLocale()
{
    return std::setlocale(LC_ALL, kCommaLocale) != nullptr;
}

std::string Printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void ExpectParses(const char* locale)
{
    const struct
    {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"3.25", true, 3.25},   {u" -1.5e2", true, -150.0}, {u"3,25", false, 0.0},
        {u"3.25 ", false, 0.0},  {u"", false, 0.0},          {u"1e999", false, 0.0},
        {u"1e-999", false, 0.0}, {u"abc", false, 0.0},       {u"3.25\u00b5", false, 0.0},
    };
    for (const auto& c : cases)
    {
        // 99.0 is no row's expected value, so the rows expecting 0.0 show that a refused text sets
        // the output to zero instead of leaving it alone.
        double out = 99.0;
        EXPECT_EQ(ParseDouble(String(c.text), out), c.ok) << String(c.text).ToUTF8() << " in " << locale;
        EXPECT_EQ(out, c.value) << String(c.text).ToUTF8() << " in " << locale;
    }
}
} // namespace

TEST(ParseDouble, ReadsTheWholeTextWithADecimalPoint)
{
    ExpectParses("C");
}

TEST(ParseDouble, IgnoresADecimalCommaLocaleAndRestoresIt)
{
    if (!UseCommaLocale())
        GTEST_SKIP() << kCommaLocale << " is not installed";
    // Proves that the comma is really in force; otherwise the rows below would pass without
    // testing the locale.
    ASSERT_EQ(Printed(3.25), "3,25");
    ExpectParses(kCommaLocale);
    EXPECT_EQ(Printed(3.25), "3,25");
    std::setlocale(LC_ALL, "C");
}

TEST(CLocaleGuard, SwitchesEveryCategoryForItsLifetime)
{
    if (!UseCommaLocale())
        GTEST_SKIP() << kCommaLocale << " is not installed";
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    {
        CLocaleGuard guard;
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
        EXPECT_EQ(Printed(3.25), "3.25");
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    EXPECT_EQ(Printed(3.25), "3,25");
    std::setlocale(LC_ALL, "C");
}

namespace
{
void ExpectScales(const char* locale)
{
    // Six decimals are required: "2.000000" gives 2 * 25.4 = "50.800000", while one or seven
    // decimals come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"2.000000", "50.800000"},
        {"-1.500000", "-38.100000"},
        {"3.200000", "81.280000"},
        {"2", "2"},
        {"2.0", "2.0"},
        {"3.2", "3.2"},
        {"Ra 3.2", "Ra 3.2"},
        {"0.000000", "0.000000"},
        {"2,000000", "2,000000"},
        {"2.0000001", "2.0000001"},
        {"NaN", "NaN"},
        {"", ""},
        {"abc", "abc"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ScaleNumberText(String(in), 25.4), String(out)) << in << " in " << locale;
}
} // namespace

TEST(ScaleNumberText, ScalesOnlyTheExactSixDecimalForm)
{
    ExpectScales("C");
}

TEST(ScaleNumberText, ScalesWithADecimalPointInADecimalCommaLocale)
{
    if (!UseCommaLocale())
        GTEST_SKIP() << kCommaLocale << " is not installed";
    ExpectScales(kCommaLocale);
    EXPECT_EQ(Printed(3.25), "3,25");
    std::setlocale(LC_ALL, "C");
}

TEST(TrimWhiteSpace, DropsUnicodeWhiteSpaceAtBothEnds)
{
    EXPECT_EQ(TrimWhiteSpace(String(u"\u3000\t inner  text\u00a0\n\u3000")), String("inner  text"));
    EXPECT_EQ(TrimWhiteSpace(String(u"\u2028\u205f \u0085")), String());
    EXPECT_EQ(TrimWhiteSpace(String("x")), String("x"));
    EXPECT_EQ(TrimWhiteSpace(String(u"\u200bx")), String(u"\u200bx")); // zero width space is no white space
}
