/*
 * Checks how text crosses between the host's String and the toolkit's RynkString, and how PMI text
 * changes when the target file is older than version 10. The results depend on process-wide state:
 * PreVersion10Target, PMICodePageIsCJK, the C character-type locale and the installed multibyte
 * conversion. Tests set that state directly and then call the conversions. CtypeLocale puts the
 * locale back at the end of a test, and the fixture's TearDown handles the rest, so a new test
 * should use both.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/PMICodePage.h"
#include "common/RYNBase.h"
#include "common/StringConversions.h"
#include "messages/MessageLog.h"
#include "ryntk/RynkEntityFactory.h"

using namespace varnel_api;
using namespace rynadapter;

namespace
{
// Switches the character-type locale for a test and back; false when the machine lacks it.
class CtypeLocale
{
public:
    // The old name is copied into a std::string because a later setlocale call may overwrite the
    // buffer that setlocale returned.
    explicit CtypeLocale(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        // A null result means the locale could not be set and the old one is still active, so the
        // destructor then merely sets the same name again.
        m_ok = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~CtypeLocale() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so it must expand
// inside the test body itself.
#define NEED_LOCALE(guard)                                                                                     \
    if (!(guard).ok())                                                                                         \
    GTEST_SKIP() << "locale not installed here"

// A stand-in for a Shift_JIS locale: ASCII and the kana encode (two bytes each), nothing else.
bool KanaOnly(const RynString& text, char* out, std::size_t size)
{
    // Counts bytes, not characters, since a kana takes two.
    std::size_t used = 0;
    for (char16_t c : text.units())
    {
        // Zero is refused because it would end the C string early.
        const bool ascii = c > 0 && c < 0x80;
        const bool kana = c >= 0x3040 && c < 0x3100;
        // Using >= keeps one byte for the terminator. With size 4, "a" and one kana fill three
        // bytes and the zero takes the fourth; a second kana fails.
        if ((!ascii && !kana) || used + (kana ? 2 : 1) >= size)
        {
            out[0] = '\0';
            return false;
        }
        if (kana)
        {
            // The lead byte is fixed and the second is the low byte of the character, so U+30A2
            // becomes 82 A2.
            out[used++] = static_cast<char>(0x82);
            out[used++] = static_cast<char>(c & 0xFF);
        }
        else
            out[used++] = static_cast<char>(c);
    }
    out[used] = '\0';
    return true;
}

class Conversions : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Tests expect to start with an old target; a 0 left behind by one test would change the
        // results of the next.
        PreVersion10Target = 1;
        ResetPMICodePage();
        SetMultibyteConversion(nullptr);
    }
};
} // namespace

TEST_F(Conversions, ToolkitTextToHostText)
{
    // The output starts non-empty here and below, so a conversion that forgets to overwrite it is
    // noticed.
    String out("left over");
    ToVARNELString(RynkString(), out);
    EXPECT_TRUE(out.IsEmpty());

    const long freed = RynkEntityFactory::deletedBlocks();
    ToVARNELString(RynkString(u"a\u2264\U0001F600"), out);
    EXPECT_EQ(out, String(u"a\u2264\U0001F600")) << "no character is changed";
    EXPECT_EQ(RynkEntityFactory::deletedBlocks(), freed) << "read in place: no toolkit buffer to give back";
}

TEST_F(Conversions, PMITextsForOldAndNewTargets)
{
    CtypeLocale utf8("en_US.UTF-8");
    NEED_LOCALE(utf8);
    std::ostringstream logged;
    MessageLog log(&logged);
    RYNBase reporter(nullptr, &log);

    struct Case
    {
        unsigned char preVersion10;
        unsigned char cjk;
        const char16_t* text;
        bool set;
        const char16_t* stored;
    } cases[] = {
        {1, 0, u"", true, u""},
        {0, 0, u"a\u2264b", true, u"a\u2264b"},
        {1, 0, u"a\u2264b", true, u"a<=b"},
        {1, 0, u"\u2265\u2264", true, u">=<="},
        {1, 1, u"a\u2264b", true, u"a\u2264b"},
        {1, 0, u"\u65e5\u672c", true, u"\u65e5\u672c"},
    };
    for (const Case& c : cases)
    {
        // Both flags are set for every row, so no row depends on the one before it.
        PreVersion10Target = c.preVersion10;
        PMICodePageIsCJK = c.cjk;
        RynkString out("left over");
        EXPECT_EQ(ToRynkPMIString(String(c.text), out, &reporter), c.set);
        EXPECT_EQ(out.units(), std::u16string(c.stored));
    }
    // In a UTF-8 locale all these texts can be encoded, so nothing is skipped and nothing is
    // reported.
    EXPECT_EQ(logged.str(), "");
}

TEST_F(Conversions, TextsTheLocaleCannotEncodeAreSkipped)
{
    CtypeLocale plain("C"); // 7-bit: no multibyte form for anything beyond ASCII
    ASSERT_TRUE(plain.ok());
    std::ostringstream logged;
    MessageLog log(&logged);
    RYNBase reporter(nullptr, &log);

    RynkString out("left over");
    EXPECT_FALSE(ToRynkPMIString(String(u"\u65e5"), out, &reporter));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_NE(logged.str().find("Export of PMI string with non-locale supported content detected and skipped due "
                                "to pre v10 RYN File format target."),
              std::string::npos)
        << logged.str();
    EXPECT_FALSE(ToRynkPMIString(String(u"\u00e9"), out, nullptr)) << "no reporter: skipped quietly";
    // The encoding check has to see the text after the replacement: "a<=b" fits the 7-bit locale,
    // the original sign does not.
    EXPECT_TRUE(ToRynkPMIString(String(u"a\u2264b"), out, nullptr)) << "the replacement is plain ASCII";
    EXPECT_EQ(out.units(), u"a<=b");

    // With the flag for Korean text the sign stays, and the 7-bit locale cannot hold it.
    PMICodePageIsCJK = 1;
    EXPECT_FALSE(ToRynkPMIString(String(u"a\u2264b"), out, nullptr));
    // The CJK flag is still 1 here, yet the text passes, so for new targets the locale does not
    // decide.
    PreVersion10Target = 0;
    EXPECT_TRUE(ToRynkPMIString(String(u"\u65e5"), out, nullptr)) << "new targets take any text";

    Array<char> bytes;
    ToLocaleMultibyte(String(u"caf\u00e9"), bytes);
    // One character without a multibyte form empties the whole result; the encodable "caf" is not
    // kept.
    EXPECT_TRUE(bytes.IsEmpty());
    ToLocaleMultibyte(String("plain"), bytes);
    EXPECT_STREQ(bytes.Data(), "plain");
}

TEST_F(Conversions, MultibyteFormOfAnotherLocale)
{
    SetMultibyteConversion(KanaOnly);
    Array<char> bytes;
    ToLocaleMultibyte(String(u"a\u30a2"), bytes);
    // Two bytes for the kana and one for "a" are the least that can be there before the buffer is
    // read as a C string.
    ASSERT_GE(bytes.Count(), 3u);
    EXPECT_STREQ(bytes.Data(), "a\x82\xa2");
    ToLocaleMultibyte(String(u"\ud55c"), bytes);
    EXPECT_TRUE(bytes.IsEmpty());

    RynkString out;
    EXPECT_TRUE(ToRynkPMIString(String(u"\u30a2\u2264"), out, nullptr));
    EXPECT_EQ(out.units(), u"\u30a2<=") << "the toolkit keeps the UTF-16 text, not the bytes";
    EXPECT_FALSE(ToRynkPMIString(String(u"\ud55c"), out, nullptr));
}

TEST_F(Conversions, StringDataChangesTheTextOnlyForOldTargets)
{
    String text(u"x\u2264y\u2265z");
    EXPECT_EQ(std::u16string(ToRynkStringData(text)), u"x<=y>=z");
    EXPECT_EQ(text, String("x<=y>=z")) << "changed in place";

    // Both calls below must leave this text alone, first because of the CJK flag, then because of
    // the new target.
    String cjk(u"x\u2264y");
    PMICodePageIsCJK = 1;
    EXPECT_EQ(std::u16string(ToRynkStringData(cjk)), u"x\u2264y");
    PMICodePageIsCJK = 0;
    PreVersion10Target = 0;
    EXPECT_EQ(std::u16string(ToRynkStringData(cjk)), u"x\u2264y");
}
