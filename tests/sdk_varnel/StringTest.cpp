/*
 * Checks String conversion from and to UTF-8, splitting, searching, replacing and formatting
 * against literal expected values.
 */
#include <gtest/gtest.h>

#include "varnel/varnel_api.h"

using namespace varnel_api;

TEST(String, Utf8RoundTripKeepsEveryPlane)
{
    const char* text = "A\xC3\xA9\xE2\x89\xA4\xF0\x9F\x98\x80"; // A é ≤ 😀
    String s(text);
    EXPECT_EQ(s.Length(), 5u); // the emoji is a surrogate pair
    EXPECT_EQ(s[2], u'\u2264');
    EXPECT_EQ(s.ToUTF8(), text);
}

TEST(String, MalformedUtf8BecomesReplacementCharacters)
{
    // The text ends right after the lead byte 0xC3, so its continuation byte is missing and that
    // one byte becomes one U+FFFD.
    String s(std::string("a\xC3", 2));
    ASSERT_EQ(s.Length(), 2u);
    EXPECT_EQ(s[1], u'\uFFFD');
}

TEST(String, SplitDropsEmptyPieces)
{
    struct Case
    {
        const char* text;
        const char* separators;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {"#VARNEL(RYN/type[@name='PART'])", "(/)", {"#VARNEL", "RYN", "type[@name='PART']"}},
        {"", ",", {}},
        {"x=y'z'", "='", {"x", "y", "z"}},
    };
    for (const Case& c : cases)
    {
        // Each separator character splits by itself: "x=y'z'" with "='" breaks at the equals sign
        // and at both quotes.
        Array<String> got = String(c.text).Split(c.separators);
        std::vector<std::string> texts;
        for (const String& p : got)
            texts.push_back(p.ToUTF8());
        EXPECT_EQ(texts, c.pieces) << c.text;
    }
}

TEST(String, SearchReplaceAndCase)
{
    String s("Part.SCH_TXT");
    EXPECT_EQ(s.LowerCase(), String("part.sch_txt"));
    EXPECT_EQ(s.Find(String(".")), 4);
    EXPECT_EQ(s.Find(String("zz")), -1);
    EXPECT_TRUE(s.EndsWith(String("TXT")));
    EXPECT_TRUE(s.BeginsWith(String("Pa")));
    // The inserted text contains the searched one, so replaced text must not be searched again.
    EXPECT_EQ(String("a-b-c").Replace("-", "--"), String("a--b--c"));
    EXPECT_EQ(String::Format("id=%d", 42), String("id=42"));
}
