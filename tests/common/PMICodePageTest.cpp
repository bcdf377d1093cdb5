/*
 * Checks how a code page number and its CJK flag are chosen from the PMI_LOCALE variable or from
 * the locale name. A fake locale query stands in for setlocale, so the results don't depend on
 * installed locales; one test uses the real one. The answer is cached, so a changed environment or
 * locale counts only after ResetPMICodePage.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/PMICodePage.h"

using namespace rynadapter;

namespace
{
// A locale the machine may lack: the current name, the user's default, and the calls made.
struct FakeLocale
{
    std::string current = "C";
    std::string user = "C";
    std::vector<std::string> switches;
};
// Global because Query is passed as a plain function and has no other way to reach its state.
FakeLocale g_fake;

// Follows setlocale's calling convention: a null name only asks and is not recorded. An empty name
// is recorded and returns the user's default, but leaves `current` alone.
const char* Query(int, const char* name)
{
    if (!name)
        return g_fake.current.c_str();
    g_fake.switches.push_back(name);
    if (*name)
        g_fake.current = name;
    return *name ? g_fake.current.c_str() : g_fake.user.c_str();
}

class CodePage : public ::testing::Test
{
protected:
    // The variable is removed and the fake renewed before the reset, so nothing from an earlier
    // test reaches the next lookup.
    void SetUp() override
    {
        unsetenv("PMI_LOCALE");
        g_fake = FakeLocale();
        SetLocaleQuery(Query);
        ResetPMICodePage();
    }
    void TearDown() override
    {
        SetLocaleQuery(nullptr);
        unsetenv("PMI_LOCALE");
        ResetPMICodePage();
    }
};
} // namespace

TEST_F(CodePage, ByLocaleName)
{
    // Letter case matters in part: "eucJP" and "eucjp" give 102, but "EUCJP" gives -1, the answer
    // for no match. In these rows the flag is set for 104 and 105 only.
    struct Case
    {
        const char* name;
        int codePage;
        int cjk;
    } cases[] = {
        {"ja_JP.SJIS", 101, 0},        {"Japanese_Japan.932", 101, 0}, {"ja_JP.sjis", 101, 0},
        {"ja_JP.eucJP", 102, 0},       {"ja_JP.eucjp", 102, 0},        {"x.20932", 102, 0},
        {"zh_TW.UTF-8", 103, 0},       {"Chinese_Taiwan.950", 103, 0}, {"ko_KR.UTF-8", 104, 1},
        {"Korean_Korea.949", 104, 1},  {"zh_CN.GB18030", 105, 1},      {"Chinese_PRC.936", 105, 1},
        {"en_US.UTF-8", -1, 0},        {"ja_JP.SJIS.utf8", -1, 0},     {"ja_JP.EUCJP", -1, 0},
        {"ko_kr.UTF-8", -1, 0},        {"", -1, 0},
    };
    for (const Case& c : cases)
    {
        ResetPMICodePage();
        g_fake.current = c.name;
        EXPECT_EQ(GetPMICodePage(), c.codePage) << c.name;
        EXPECT_EQ(PMICodePageIsCJK, c.cjk) << c.name;
        EXPECT_TRUE(g_fake.switches.empty()) << "a locale other than C is only asked";
    }
}

TEST_F(CodePage, UserDefaultWhenTheLocaleIsC)
{
    g_fake.user = "ko_KR.eucKR";
    EXPECT_EQ(GetPMICodePage(), 104);
    EXPECT_EQ(PMICodePageIsCJK, 1);
    // The empty name asks for the user's default, and "C" then restores the locale that was
    // current.
    EXPECT_EQ(g_fake.switches, (std::vector<std::string>{"", "C"}));
    EXPECT_EQ(g_fake.current, "C") << "left at C";

    // Cached until the next reset.
    g_fake.user = "ja_JP.SJIS";
    EXPECT_EQ(GetPMICodePage(), 104);
    ResetPMICodePage();
    // The reset itself clears the flag, before a new lookup has run.
    EXPECT_EQ(PMICodePageIsCJK, 0);
    EXPECT_EQ(GetPMICodePage(), 101);
}

TEST_F(CodePage, ByEnvironment)
{
    // Values from 101 to 106 and -1 override the locale; 100, 107 and plain words fall back to it.
    // Leading digits are enough, so "103abc" gives 103. An override leaves the flag at 0, even for
    // 104 and 105.
    struct Case
    {
        const char* value;
        int codePage; // the fake locale says 102
        int cjk;
    } cases[] = {
        {"106", 106, 0}, {"105", 105, 0}, {"104", 104, 0}, {"101", 101, 0}, {"-1", -1, 0},
        {"100", 102, 0}, {"107", 102, 0}, {"word", 102, 0}, {"", 102, 0},   {"103abc", 103, 0},
    };
    for (const Case& c : cases)
    {
        setenv("PMI_LOCALE", c.value, 1);
        g_fake.current = "ja_JP.eucJP";
        ResetPMICodePage();
        EXPECT_EQ(GetPMICodePage(), c.codePage) << "'" << c.value << "'";
        EXPECT_EQ(PMICodePageIsCJK, c.cjk) << c.value;
    }
    setenv("PMI_LOCALE", "0", 1);
    g_fake.current = "zh_CN.UTF-8";
    ResetPMICodePage();
    EXPECT_EQ(GetPMICodePage(), 105) << "the locale decides and sets the flag";
    EXPECT_EQ(PMICodePageIsCJK, 1);
}

TEST_F(CodePage, RealLocale)
{
    SetLocaleQuery(nullptr);
    // Kept as a copy, since the next setlocale call may overwrite the returned text.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "en_US.UTF-8"))
        GTEST_SKIP() << "en_US.UTF-8 not installed here";
    EXPECT_EQ(GetPMICodePage(), -1);
    std::setlocale(LC_CTYPE, previous.c_str());
}
