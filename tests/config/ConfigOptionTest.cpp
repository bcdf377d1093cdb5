/*
 * Tests the value type behind configuration options and the list that holds them. A ConfigValue
 * keeps its kind while texts are parsed into it, and its text form is rebuilt from the parsed
 * result, not kept as typed. ConfigOptionList finds options by key and overlays the texts of a
 * Configuration on their defaults, so the parsing rules tested first also decide what loading
 * does.
 */
#include <gtest/gtest.h>

#include "config/ConfigOption.h"

using namespace rynadapter;
using varnel_api::Array;
using varnel_api::Configuration;
using varnel_api::String;

namespace
{
// The argument is the value to select, not a row index; with three rows sharing two values the two
// are not the same.
ConfigEnumChoice FalseTrue(int selected)
{
    Array<ConfigOptionEnum> rows;
    rows.Append({0, "FALSE"});
    rows.Append({1, "TRUE"});
    rows.Append({1, "YES"}); // a second name for 1: lookups by value take the first row
    return ConfigEnumChoice(rows, selected);
}

// Gives each kind a known starting value, since SetFromText needs an existing kind to decide how
// the text is parsed.
ConfigValue Typed(int kind)
{
    switch (kind)
    {
    case ConfigKindString:
        return ConfigValue(String("s"));
    case ConfigKindInt:
        return ConfigValue(3);
    case ConfigKindFloat:
        return ConfigValue(1.5f);
    case ConfigKindEnum:
        return ConfigValue(FalseTrue(0));
    case ConfigKindStringList:
        return ConfigValue(Array<String>{"x"});
    default:
        return ConfigValue();
    }
}
} // namespace

TEST(ConfigValue, TextIsParsedByKindAndTheTextFormRebuilt)
{
    const struct
    {
        int kind;
        const char* text;
        const char* textForm;
    } cases[] = {
        {ConfigKindString, "a,b", "a,b"},
        {ConfigKindInt, "7", "7"},
        {ConfigKindInt, "12abc", "12"},
        {ConfigKindFloat, "0.5", "0.500000"},
        {ConfigKindEnum, "TRUE", "TRUE"},
        {ConfigKindEnum, "YES", "TRUE"},
        {ConfigKindEnum, "true", ""},
        {ConfigKindStringList, "A,B", "\"A\",\"B\""},
        {ConfigKindStringList, "\"q\"", "\"\"q\"\""},
        {ConfigKindNone, "ignored", ""},
    };
    for (const auto& c : cases)
    {
        ConfigValue value = Typed(c.kind);
        // For "12abc" the leading digits give 12, and the text becomes "12". "YES" selects value
        // 1, whose first row is named TRUE. "true" matches no row, because names are
        // case-sensitive, and leaves an empty text.
        value.SetFromText(String(c.text));
        EXPECT_EQ(value.Kind(), c.kind);
        EXPECT_EQ(value.Text().ToUTF8(), c.textForm) << c.text;
    }
}

TEST(ConfigValue, TypedSettersAndReadBack)
{
    ConfigValue i = Typed(ConfigKindInt);
    i.SetFromText("12abc");
    EXPECT_EQ(i.IntValue(), 12);

    ConfigValue e = Typed(ConfigKindEnum);
    e.SetFromText("true");
    // An unmatched name selects -1 instead of keeping the earlier choice; setting a value that has
    // a row makes the choice valid again.
    EXPECT_EQ(e.Choice()->selectedValue, -1);
    e.SetInt(1);
    EXPECT_EQ(e.Choice()->selectedValue, 1);
    EXPECT_EQ(e.Text().ToUTF8(), "TRUE");

    ConfigValue f = Typed(ConfigKindFloat);
    f.SetInt(2);
    EXPECT_EQ(f.FloatValue(), 2.0f);
    EXPECT_EQ(f.Text().ToUTF8(), "2.000000");

    ConfigValue l = Typed(ConfigKindStringList);
    l.SetFromText("A,B");
    ASSERT_EQ(l.StringList()->Count(), 2u);
    EXPECT_EQ((*l.StringList())[0].ToUTF8(), "A");
    EXPECT_EQ((*l.StringList())[1].ToUTF8(), "B");

    ConfigValue s = Typed(ConfigKindString);
    // Number setters do nothing to a string value, so the text stays "s".
    s.SetInt(4);
    s.SetFloat(1.0f);
    EXPECT_EQ(s.Text().ToUTF8(), "s");
}

TEST(ConfigValue, CopiesAreDeepAndNumbersLoseTheirTextForm)
{
    ConfigValue number(5);
    EXPECT_EQ(number.Text().ToUTF8(), "5");
    ConfigValue copied(number);
    EXPECT_EQ(copied.IntValue(), 5);
    // The copy carries the number but not its text, so read copied numbers through their typed
    // getter.
    EXPECT_EQ(copied.Text().ToUTF8(), "");

    ConfigValue choice = Typed(ConfigKindEnum);
    ConfigValue other = Typed(ConfigKindStringList);
    // The target held a string list before, so assignment has to replace the kind as well as the
    // content.
    other = choice;
    choice.SetInt(1);
    EXPECT_EQ(other.Kind(), ConfigKindEnum);
    EXPECT_EQ(other.Choice()->selectedValue, 0);
    EXPECT_EQ(other.Text().ToUTF8(), "FALSE");
    // Different addresses show that the rows and selection are duplicated; a shared choice would
    // have followed the SetInt above.
    EXPECT_NE(other.Choice(), choice.Choice());

    ConfigValue list = Typed(ConfigKindStringList);
    ConfigValue listCopy(list);
    list.SetFromText("y,z");
    EXPECT_EQ(listCopy.Text().ToUTF8(), "\"x\"");
}

TEST(ConfigOptionList, FindIsExactAndLoadingTakesConfiguredTexts)
{
    ConfigOptionList list;
    list.Add(new ConfigOption("adapters/RYN/general/PMIOption", Typed(ConfigKindString)));
    list.Add(new ConfigOption("adapters/RYN/export/Count", Typed(ConfigKindInt)));
    // A null option is ignored, which keeps the count at 2.
    list.Add(nullptr);
    ASSERT_EQ(list.Count(), 2u);
    // Only the case of one letter differs, and that is enough to miss.
    EXPECT_EQ(list.Find("adapters/RYN/general/pmiOption"), nullptr);
    ConfigOption* count = list.Find("adapters/RYN/export/Count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetIntValue(), 3);
    EXPECT_EQ(count->GetStringValue().ToUTF8(), ""); // a default keeps no text form

    Configuration config;
    config.Set("adapters/RYN/export/Count", "7");
    list.LoadFromConfiguration(&config);
    // The pointer found before loading sees the new value, so loading changes options in place.
    EXPECT_EQ(count->GetIntValue(), 7);
    EXPECT_EQ(count->GetStringValue().ToUTF8(), "7");
    // An option without a configured text keeps its default.
    EXPECT_EQ(list.Find("adapters/RYN/general/PMIOption")->GetStringValue().ToUTF8(), "s");

    config.Set("adapters/RYN/export/Count", "9");
    list.LoadFromConfiguration(&config);
    // A null configuration changes nothing: 9 from the second load remains, with no return to the
    // default 3.
    list.LoadFromConfiguration(nullptr);
    EXPECT_EQ(count->GetIntValue(), 9);
}
