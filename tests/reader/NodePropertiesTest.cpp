/*
 * Checks how a toolkit hierarchy node's properties, hidden identifiers, sub-node marker, sort
 * order and layer filters turn into user data of the varnel60 schema. Make builds a node from its
 * text form, Reader sets up options, log and reader around it, and Convert runs the two
 * conversions and flattens their user data to text, so that a test compares plain strings. Two
 * things live outside a Reader: the RynkEnvironment options, which a test that changes them has to
 * reset before it ends, and the collected warnings, which are read through
 * metadata_test::Warnings().
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "messages/LoggingSetup.h"
#include "messages/MessageHandler.h"
#include "messages/MessageLog.h"
#include "plugin/LayerFilters.h"
#include "support/MetadataTestSupport.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkTextForm.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using metadata_test::Make;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// A reader with the settings given, whose log goes to a text and whose warnings are collected.
struct Reader
{
    // The order of the members matters: log takes the address of logText, and reader gets pointers
    // to options and log. Members are destroyed in reverse order, so the reader goes while the
    // things it points to still exist.
    varnel_api::Configuration config;
    ConfigOptionList options;
    std::ostringstream logText;
    RYNMessageLog log{&logText};
    std::unique_ptr<RYNReaderInternal> reader;

    Reader(const char* key = nullptr, const char* value = nullptr)
    {
        // Without a key the configuration stays as constructed. A key needs its value as well,
        // since both are turned into a String here.
        if (key)
            config.Set(String(key), String(value));
        // The setting has to be in config before the options are built from it, so this call comes
        // after Set.
        BuildConfigOptions(options, &config);
        log.SetErrorLevel(0);
        reader = std::make_unique<RYNReaderInternal>(&options, &log);
        metadata_test::CollectWarnings(config);
    }
};

// "title=value[:type][/format]" per user value, in order.
std::string Values(const varnel60::UserData* data)
{
    // A null pointer gives "-", which keeps "no user data was made" apart from user data without
    // values, whose text is empty.
    if (!data)
        return "-";
    std::string text;
    for (varnel60::UserValue* value : data->GetUserValues())
    {
        // The blank goes in front of each value but the first, as in "First=1:int Last=z:string".
        // Blanks inside a value are not escaped, so splitting the text again works only for values
        // without them.
        text += (text.empty() ? "" : " ") + value->GetTitle().ToUTF8() + "=" + value->GetValue().ToUTF8();
        if (value->HasType())
            text += ":" + value->GetType().ToString().ToUTF8();
        if (value->HasFormat())
            text += "/" + value->GetFormat().ToUTF8();
    }
    return text;
}

// The outcome of one conversion, held as copied text so that it stays valid after the user data is
// deleted.
struct Converted
{
    Result result;
    std::string properties, hidden, propertiesType, hiddenType;
};

// Runs both conversions in the order they depend on: ConvertHiddenIdentifiers gets the hidden
// pointer that ConvertNodeProperties may already have filled, so hidden properties and identifiers
// can share one object. Both calls report into the same Result.
Converted Convert(Reader& r, RynkHierarchy* node, varnel_api::Object* owner)
{
    Converted c;
    varnel60::UserData *properties = nullptr, *hidden = nullptr;
    r.reader->ConvertNodeProperties(c.result, node, owner, properties, hidden);
    r.reader->ConvertHiddenIdentifiers(c.result, node, hidden);
    c.properties = Values(properties);
    c.hidden = Values(hidden);
    c.propertiesType = properties ? properties->GetType().ToUTF8() : "";
    // "(none)" covers two cases, no hidden user data at all and hidden user data without a type;
    // c.hidden tells them apart, being "-" in the first.
    c.hiddenType = hidden && hidden->HasType() ? hidden->GetType().ToUTF8() : "(none)";
    // The caller of the conversion owns both objects. The texts have been taken by now, and
    // deleting a null pointer does nothing.
    delete properties;
    delete hidden;
    return c;
}
} // namespace

// Flags 0 and 2 belong to the view, 1 and 3 to the instance, and 2 and 3 make the property hidden.
// Flag 4 is not treated like 0 although its two low bits are clear as well: "Odd" turns up on both
// owners.
TEST(NodeProperties, FlagsAndOwnerDecideWhereAPropertyGoes)
{
    RynkHierarchy* node = Make(R"(part "P"
  property "Plain" string "a"
  property "Instance" string "b" flags=1
  property "Hidden" string "c" flags=2
  property "HiddenInstance" string "d" flags=3
  property "Odd" string "e" flags=4
)");
    Reader r;
    varnel60::ProductRevisionView view;
    varnel60::Instance instance;
    const Converted onView = Convert(r, node, &view);
    EXPECT_TRUE(onView.result.Ok());
    EXPECT_EQ(onView.properties, "Plain=a:string Odd=e:string");
    EXPECT_EQ(onView.propertiesType, "RynkProperties");
    EXPECT_EQ(onView.hidden, "Hidden=c:string");
    EXPECT_EQ(onView.hiddenType, "Hidden_Metadata");
    const Converted onInstance = Convert(r, node, &instance);
    EXPECT_EQ(onInstance.properties, "Instance=b:string Odd=e:string");
    EXPECT_EQ(onInstance.hidden, "HiddenInstance=d:string");
    // Gives up the reference that Make handed out, after both conversions have used the same node.
    node->unref();
}

// The real rows show when a format is recorded. 1.5 and 0.1 keep six decimals and no format. With
// six decimals 1e-7 would read 0.000000 and 0.000123457 would read 0.000123, so these carry "%g"
// and keep their digits; 1234567 carries it too and is not shortened to 1.23457e+06.
TEST(NodeProperties, KindsBecomeTypedValues)
{
    struct Case
    {
        const char* line;
        const char* expected;
    } cases[] = {
        {R"(property "S" string "tab	and \u000A")", "S=tab\tand \n:string"},
        {R"(property "I" int -42)", "I=-42:int"},
        {R"(property "R" real 1.5)", "R=1.500000:real"},
        {R"(property "R" real 1e-7)", "R=1e-07:real/%g"},
        {R"(property "R" real 1234567)", "R=1234567:real/%g"},
        {R"(property "R" real 0.000123457)", "R=0.000123457:real/%g"},
        {R"(property "R" real 0.1)", "R=0.100000:real"},
        {R"(property "D" datetime 2020-03-05T10:04:09Z)", "D=2020-03-05T10:04:09Z:dateTime"},
        {R"(property "D" datetime 1999-12-31T23:59:59)", "D=1999-12-31T23:59:59:dateTime"},
    };
    for (const Case& c : cases)
    {
        // Adds the property line to the message of a failure in this round, which would otherwise
        // not tell which row it was.
        SCOPED_TRACE(c.line);
        RynkHierarchy* node = Make(std::string("part \"P\"\n  ") + c.line + "\n");
        Reader r;
        varnel60::ProductRevisionView view;
        const Converted converted = Convert(r, node, &view);
        EXPECT_TRUE(converted.result.Ok());
        EXPECT_EQ(converted.properties, c.expected);
        node->unref();
    }
    // Sanitised, every control character becomes "_"; others stay.
    RynkHierarchy* node = Make(R"(part "P"
  property "S" string "a\u0009b\u000Ac\u001F d\u007F"
)");
    Reader sanitising("adapters/RYN/import/SanitizeUserData", "TRUE");
    varnel60::ProductRevisionView view;
    // Codes 09, 0A and 1F are replaced, while the blank and 7F stay. The \x7F escape ends at the
    // colon, because a colon is no hexadecimal digit.
    EXPECT_EQ(Convert(sanitising, node, &view).properties, "S=a_b_c_ d\x7F:string");
    node->unref();
}

// Of the six properties two survive, in their original order. "Later" has no known kind, "Broken"
// has month 13 and day 40, the second "First" repeats a name already taken, and the third one is
// flagged for an instance while the owner is a view.
TEST(NodeProperties, BadPropertiesAreLeftOutAndTheOthersStillConvert)
{
    RynkHierarchy* node = Make(R"(part "P"
  property "First" int 1
  property "Later" 9
  property "Broken" datetime 2020-13-40T10:04:09
  property "First" int 2
  property "First" int 3 flags=1
  property "Last" string "z"
)");
    Reader r;
    varnel60::ProductRevisionView view;
    const Converted c = Convert(r, node, &view);
    EXPECT_EQ(c.properties, "First=1:int Last=z:string");
    // The broken date-time is a severity-2 error; the Read goes on.
    EXPECT_TRUE(c.result.Ok());
    // An ASSERT, because the lines below read error 0 and need it to exist.
    ASSERT_EQ(c.result.NumberOfErrors(), 1u);
    EXPECT_EQ(c.result.GetError(0).code, 525);
    EXPECT_EQ(c.result.GetError(0).severity, 2);
    EXPECT_EQ(c.result.GetError(0).text, String("\nWARNING: Failed to convert Property. Property ignored"));
    EXPECT_NE(r.logText.str().find("Calling getInternal"), std::string::npos) << r.logText.str();
    // The unknown kind and the repeat that the flags keep are warned about by name; the instance-level
    // repeat is not a user property of the view at all.
    EXPECT_EQ(metadata_test::Warnings(), (std::vector<std::string>{
                              "Unexpected case encountered: RynkProperty \"Later\" = 9",
                              "Property \"First\" is repeated; its first value is kept.",
                          }));
    node->unref();
}

// The PMI names are left out, but "X_CAD_PMI" stays because it does not start with the prefix. The
// hidden identifiers are given as 8, 1, 5 and come out as 1, 5, 8, so their order does not follow
// the input.
TEST(NodeProperties, SkippedNamesHiddenIdentifiersAndSubNodes)
{
    RynkHierarchy* node = Make(R"(part "P" subnode=1
  hidden 8 "model"
  hidden 1 "bv"
  hidden 5 "name"
  property "CAD_PMI_COUNT" int 4
  property "CAD_MV_X" int 4
  property "PMI_FIDELITY_VERSION" string "1"
  property "PMI_ASSOCIATIVE_UPDATE_TYPES" string "1"
  property "X_CAD_PMI" int 5
  property "ASSERTED_MASS::" string "2"
)");
    Reader r("adapters/RYN/general/HiddenPropertyString", "Secret");
    varnel60::ProductRevisionView view;
    // These options are static and not part of the Reader, so the same reader gives different
    // results before and after they change.
    RynkEnvironment::setOption(49, 0);
    Converted c = Convert(r, node, &view);
    EXPECT_EQ(c.properties, "X_CAD_PMI=5:int ASSERTED_MASS::=2:string");
    EXPECT_EQ(c.hidden, "__PLM_BV_UID=bv RYN_PROP_NAME=name __PLM_MODELELEMENT_CSID=model");
    EXPECT_EQ(c.hiddenType, "Secret");
    RynkEnvironment::setOption(49, 1);
    RynkEnvironment::setOption(54, 1);
    // Same node and same reader; with the two options changed, ASSERTED_MASS:: drops out and
    // SUBNODE=1 appears in front of the hidden identifiers.
    c = Convert(r, node, &view);
    EXPECT_EQ(c.properties, "X_CAD_PMI=5:int");
    EXPECT_EQ(c.hidden, "SUBNODE=1 __PLM_BV_UID=bv RYN_PROP_NAME=name __PLM_MODELELEMENT_CSID=model");
    // Keeps the options from leaking into later tests. Only EXPECTs stand between the settings and
    // this line, so a failed comparison still gets here.
    RynkEnvironment::reset();

    // No hidden type when the option's text is empty; no user data without properties.
    Reader untyped("adapters/RYN/general/HiddenPropertyString", "");
    RynkHierarchy* bare = Make("part \"Q\"\n  hidden 2 \"item\"\n");
    c = Convert(untyped, bare, &view);
    EXPECT_EQ(c.properties, "-");
    EXPECT_EQ(c.hidden, "__CAD_ITEM_UID=item");
    EXPECT_EQ(c.hiddenType, "(none)");
    bare->unref();
    node->unref();
}

// The first instance has no marker but places a marked part, the second carries the marker itself
// over a plain part, and the third has none on either level. The marker counts as string "1" and
// as int 1.
TEST(NodeProperties, AnInstancesOwnSubNodeMarkerCountsBeforeItsPlacedNode)
{
    RynkHierarchy* root = Make(R"(assembly "A"
  instance id=1
    part "Marked" id=2
      property "SUBNODE" string "1"
  instance id=3
    property "SUBNODE" int 1
    part "Plain" id=4
  instance id=5
    part "Neither" id=6
)");
    Reader r;
    std::vector<bool> answers;
    for (int i = 0; i < 3; ++i)
    {
        RynkHierarchy* child = nullptr;
        root->getChild(i, child);
        answers.push_back(r.reader->IsSubNode(child));
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
    // With the toolkit's own flag in force, a unit node's flag decides alone.
    RynkEnvironment::setOption(54, 1);
    RynkHierarchy* first = nullptr;
    root->getChild(0, first);
    // The part has a "SUBNODE" property but no subnode flag, so the answer that was true through
    // its instance turns false. The cast holds because child 0 is written as an instance in the
    // text above.
    EXPECT_FALSE(r.reader->IsSubNode(static_cast<RynkInstance*>(first)->getInstancedNode()));
    RynkEnvironment::reset();
    root->unref();
}

TEST(NodeProperties, SortOrderByKindAndDirection)
{
    struct Case
    {
        // Kind 2 is alphanumeric, and 1 as well as the unlisted 7 alphabetic; direction 2 is
        // descending, and 1 as well as the unlisted 9 ascending. A 0 in either place means that no
        // order is written.
        int kind, direction;
        const char* expected;
    } cases[] = {
        {2, 1, "alphanumeric ascending"}, {1, 2, "alphabetic descending"}, {7, 9, "alphabetic ascending"},
        {0, 1, "none"},                   {2, 0, "none"},
    };
    for (const Case& c : cases)
    {
        RynkPart* part = RynkEntityFactory::createPart("P");
        part->setSortOrder(c.kind, c.direction);
        Reader r;
        varnel60::ProductRevisionView view;
        Result out;
        // The "none" rows must succeed too: a part without a sort order is no error.
        EXPECT_TRUE(r.reader->ConvertDefaultSortOrder(out, part, &view).Ok());
        varnel60::PropertyGroup* group = view.GetPropertyGroup();
        // A missing group and an empty group both count as no order, and the check for null has to
        // come before the count.
        auto* order = group && group->NumberOfProperties()
                          ? varnel60::DefaultSortOrder::Cast(group->GetProperty(0))
                          : nullptr;
        const std::string text = order ? order->GetOrder().ToString().ToUTF8() +
                                             (order->GetAscending() ? " ascending" : " descending")
                                       : "none";
        EXPECT_EQ(text, c.expected) << c.kind << "," << c.direction;
        part->unref();
    }
}

// The 101 filters bring the number to three digits, which shows the padding: 000, 010, 100. The
// active filter adds an entry right behind its own, so from F2 on filter i stands at index i + 1.
TEST(NodeProperties, LayerFiltersAndTheLayerComeFirst)
{
    std::string text = "assembly \"A\"\n  layer 12\n";
    for (int i = 0; i < 101; ++i)
        text += "  layerfilter \"F" + std::to_string(i) + "\"" + (i == 1 ? " layers=3,7 active" : "") + "\n";
    text += "  property \"P\" int 1\n  assembly \"Other\"\n    layerfilter \"Theirs\"\n";
    RynkHierarchy* root = Make(text);
    Reader r;
    varnel60::ProductRevisionView view;
    const Converted c = Convert(r, root, &view);
    std::vector<std::string> values;
    // Splitting at blanks is sound here because none of the expected values contains one.
    std::istringstream in(c.properties);
    for (std::string v; in >> v;)
        values.push_back(v);
    // 101 filters, one ACTIVELAYERFILTER, the layer and the property make 104. "Theirs" belongs to
    // the nested assembly and must not be counted.
    ASSERT_EQ(values.size(), 104u);
    EXPECT_EQ(values[0], "LAYERFILTER000=F0");
    EXPECT_EQ(values[1], "LAYERFILTER001=F1=3,7");
    EXPECT_EQ(values[2], "ACTIVELAYERFILTER=F1");
    EXPECT_EQ(values[3], "LAYERFILTER002=F2");
    EXPECT_EQ(values[11], "LAYERFILTER010=F10");
    EXPECT_EQ(values[101], "LAYERFILTER100=F100");
    EXPECT_EQ(values[102], "LAYER=12");
    EXPECT_EQ(values[103], "P=1:int");

    // A node without filters, layers or properties gets no user data.
    RynkHierarchy* other = nullptr;
    root->getChild(0, other);
    RynkHierarchy* plain = RynkEntityFactory::createPart("Plain");
    varnel60::UserData* data = nullptr;
    EXPECT_EQ(CreateLayerFilterUserData(plain, data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(GetLayerFilterId(plain), -1);
    // The numbering starts again at 000 for each node. The nested assembly is reached through root
    // and gets no unref of its own.
    EXPECT_EQ(Convert(r, other, &view).properties, "LAYERFILTER000=Theirs");
    plain->unref();
    root->unref();
}
