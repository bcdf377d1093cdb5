/*
 * Checks the header properties that AddFileHeaderProperties puts on a node: who made the file,
 * when, with which translator and source, and under which file name. User and time come from a
 * replaceable source, which the fixture fixes so that whole property lists can be compared in
 * order. The last test runs outside the fixture against the real system and can check no more than
 * the shape of the values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "WriterSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

using rynadapter::RYNWriter;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
const char* g_user = "tester";

// Stands in for the system's user lookup and fails for a missing name or one that does not fit.
// The comparison counts the terminating zero: "tester" needs a buffer of at least 7.
bool FixedUser(char* buffer, std::size_t size)
{
    if (!g_user || std::strlen(g_user) >= size)
        return false;
    std::strcpy(buffer, g_user);
    return true;
}

std::time_t FixedNow()
{
    return 1700000000; // Tue Nov 14 22:13:20 2023 UTC
}

const rynadapter::HeaderPropertySource kFixed = {FixedUser, FixedNow};

class HeaderProperties : public ::testing::Test
{
protected:
    // The date is written in local time, so the zone is pinned to UTC, and tzset makes the change
    // take effect. The user is set again because a test may have changed it.
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        RYNWriter::SetHeaderPropertySource(&kFixed);
        g_user = "tester";
    }
    // Null puts the system source back, which the test outside the fixture depends on.
    void TearDown() override { RYNWriter::SetHeaderPropertySource(nullptr); }
};

// "key=value" per property, in order.
std::vector<std::string> PropertiesOf(RynkHierarchy* node)
{
    std::vector<std::string> out;
    int count = 0;
    node->numProps(count);
    for (int i = 0; i < count; ++i)
    {
        RynkString key, value;
        RynkProperty* p = nullptr;
        node->getProp(i, key, p);
        p->getInternal(value);
        out.push_back(key.toUtf8() + "=" + value.toUtf8());
    }
    return out;
}
} // namespace

// Without a filter mode the listed keys are left out; with INCLUDE they are the only ones written.
// Translator version and CAD source appear just when their settings are given, each at its fixed
// place in the order.
TEST_F(HeaderProperties, WrittenInOrderUnderTheMetadataFilter)
{
    const std::string createdBy = "Ryn File Created By=tester";
    const std::string date = "Translation Date/time=Tue Nov 14 22:13:20 2023";
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> settings;
        std::vector<std::string> expected;
    } cases[] = {
        {"defaults", {}, {createdBy, date, "Ryn File Name=top.ryn"}},
        {"all options",
         {{"adapters/RYN/export/TranslatorVersion", "7.1"}, {"adapters/RYN/export/CADSource", "Designer"}},
         {createdBy, "Translator Version=7.1", date, "CAD Source=Designer", "Ryn File Name=top.ryn"}},
        {"excluded keys",
         {{"adapters/RYN/export/FilterMetadataKeys", "Ryn File Created By;CAD Source"},
          {"adapters/RYN/export/CADSource", "Designer"}},
         {date, "Ryn File Name=top.ryn"}},
        {"included keys only",
         {{"adapters/RYN/export/FilterMetadataKeys", "Ryn File Created By;CAD Source"},
          {"adapters/RYN/general/FilterMetadata", "INCLUDE"},
          {"adapters/RYN/export/CADSource", "Designer"},
          {"adapters/RYN/export/TranslatorVersion", "7.1"}},
         {createdBy, "CAD Source=Designer"}},
    };
    RynkEntityFactory::init(0, 0, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriterFixture f(c.settings);
        RynkAssembly* node = RynkEntityFactory::createAssembly("Top");
        // The file name goes to the node as well as into a property, so the check below holds even
        // where the filter drops the property.
        f.writer->AddFileHeaderProperties(node, String("top.ryn"));
        EXPECT_EQ(PropertiesOf(node), c.expected);
        RynkString file;
        node->getFileName(file);
        EXPECT_EQ(file.toUtf8(), "top.ryn") << "the file name is set whatever the filter";
        node->unref();
    }
    RynkEntityFactory::fini();
}

// Walks through the special inputs one after another on shared nodes, so the order of the calls
// matters: the part is first handled without a file name and then with one.
TEST_F(HeaderProperties, EmptyFileNamesOtherNodesAndUnknownUsers)
{
    RynkEntityFactory::init(0, 0, nullptr);
    WriterFixture f;
    RynkPart* part = RynkEntityFactory::createPart("p");
    RynkProperty* legacy = RynkEntityFactory::createProperty("CATV5_FILENAME", RynkString("old"), 1, 1);
    part->addProperty(legacy);
    legacy->unref();
    f.writer->AddFileHeaderProperties(part, String());
    RynkString file;
    EXPECT_EQ(part->getFileName(file), 0);
    RynkProperty* found = nullptr;
    EXPECT_NE(part->getProperty("CATV5_FILENAME", found), 0) << "kept without a file name";
    // The old property plus user and date; an empty file name adds no property.
    EXPECT_EQ(PropertiesOf(part).size(), 3u);

    f.writer->AddFileHeaderProperties(part, String("p.ryn"));
    EXPECT_EQ(part->getProperty("CATV5_FILENAME", found), 0) << "replaced by the file name property";
    part->unref();

    RynkPart* placed = RynkEntityFactory::createPart("q");
    RynkInstance* instance = RynkEntityFactory::createInstance(placed);
    // These 70 characters do not fit, so FixedUser fails and the default id is written. The null
    // name further down takes the same way.
    g_user = "a-user-name-far-longer-than-the-fifty-four-characters-the-buffer-holds";
    f.writer->AddFileHeaderProperties(instance, String("i.ryn"));
    EXPECT_EQ(PropertiesOf(instance).front(), "Ryn File Created By=Default_Id");
    EXPECT_EQ(PropertiesOf(instance).back(), "Ryn File Name=i.ryn");
    EXPECT_EQ(instance->getFileName(file), 0) << "only assemblies and parts take file names";
    g_user = nullptr;
    f.writer->AddFileHeaderProperties(placed, String());
    EXPECT_EQ(PropertiesOf(placed).front(), "Ryn File Created By=Default_Id");
    instance->unref();
    placed->unref();
    // A null node has to be accepted; getting past this call is the whole check.
    f.writer->AddFileHeaderProperties(nullptr, String("x.ryn"));
    RynkEntityFactory::fini();
}

// Without a file name and further settings just two properties are written, user first and date
// second, and the indexes below rely on that order.
TEST(HeaderPropertiesSystem, UserNameAndLocalTimeFromTheSystem)
{
    RynkEntityFactory::init(0, 0, nullptr);
    WriterFixture f;
    RynkPart* part = RynkEntityFactory::createPart("p");
    f.writer->AddFileHeaderProperties(part, String());
    std::vector<std::string> props = PropertiesOf(part);
    ASSERT_EQ(props.size(), 2u);
    // Longer than the bare key means that some user name was found, whichever it is.
    EXPECT_GT(props[0].size(), std::strlen("Ryn File Created By="));
    // "Www Mmm dd hh:mm:ss yyyy" without a newline.
    const std::string date = props[1].substr(std::strlen("Translation Date/time="));
    // A date such as "Tue Nov 14 22:13:20 2023" has 24 characters.
    EXPECT_EQ(date.size(), 24u) << date;
    EXPECT_EQ(date.find('\n'), std::string::npos);
    part->unref();
    RynkEntityFactory::fini();
}
