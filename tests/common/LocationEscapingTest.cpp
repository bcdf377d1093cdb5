/*
 * Checks percent escaping of location values in both directions: each row is escaped, then its
 * escaped form is decoded to the original text. Broken escapes must be refused.
 */
#include <gtest/gtest.h>

#include "common/LocationEscaping.h"

using rynadapter::EscapeLocationValue;
using rynadapter::UnescapeLocationValue;
using varnel_api::String;

TEST(LocationEscaping, ReservedCharactersBecomeHexAndComeBack)
{
    struct Case
    {
        const char* value;
        const char* escaped;
    } cases[] = {
        {"P1", "P1"},
        {"", ""},
        {"O'Brien", "O%27Brien"},
        {"a/b=c[d]e%f", "a%2Fb%3Dc%5Bd%5De%25f"},
        {"x']/face[@ID='3", "x%27%5D%2Fface%5B@ID%3D%273"},
        {"%27", "%2527"},
        {"Rad (2) \xC3\xA4", "Rad (2) \xC3\xA4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EscapeLocationValue(String(c.value)).ToUTF8(), c.escaped);
        String back;
        ASSERT_TRUE(UnescapeLocationValue(String(c.escaped), back));
        EXPECT_EQ(back.ToUTF8(), c.value);
    }
}

TEST(LocationEscaping, DecodingRefusesBrokenEscapes)
{
    // Starts non-empty so that the IsEmpty check shows a refusal clearing the output, even after a
    // good prefix as in "ab%".
    String out("kept?");
    for (const char* text : {"%", "a%2", "%G0", "%2x", "ab%"})
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(UnescapeLocationValue(String(text), out));
        EXPECT_TRUE(out.IsEmpty());
    }
    // Lowercase hex digits are accepted, and so is an escape that encoding would not produce: %41
    // gives A.
    ASSERT_TRUE(UnescapeLocationValue(String("%2f%41"), out));
    EXPECT_EQ(out.ToUTF8(), "/A");
}
