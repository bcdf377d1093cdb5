/*
 * Checks how configuration entries turn into toolkit calls when an exporter or importer setup is
 * constructed. Each test builds an option list from a configuration, constructs a setup on it and
 * reads back the calls recorded by the toolkit object, comparing their order as well as their
 * values. The fixture keeps the toolkit initialized around its tests, and the final test does
 * without the fixture to see the setups stay empty. Positions matter throughout: the exporter's
 * integer options come first, and the calls with other kinds of values follow them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "plugin/ProgressCallback.h"
#include "plugin/RYNExporterSetup.h"
#include "plugin/RYNImporterSetup.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"

using namespace varnel_api;
using namespace rynadapter;

namespace
{
// Brackets each test with the toolkit's init and fini. Setups are locals of the test bodies, so
// they are destroyed before TearDown ends the toolkit.
class Setups : public ::testing::Test
{
protected:
    void SetUp() override { RynkEntityFactory::init(0, 0, nullptr); }
    void TearDown() override { RynkEntityFactory::fini(); }

    // Fills the fixture's list from the given key and value pairs and returns a reference to it.
    // The configuration itself ends with this call; setups work from the list alone.
    ConfigOptionList& Options(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        Configuration config;
        for (const auto& e : entries)
            config.Set(String(e.first), String(e.second));
        BuildConfigOptions(m_options, &config);
        return m_options;
    }

    // A member, so that it outlives the setups that are handed its address. The table tests refill
    // it for each case and expect no value of the previous case to remain.
    ConfigOptionList m_options;
};

// The integers of the exporter's set-option calls, in order.
std::vector<int> OptionValues(const RynkCADExporter& exporter)
{
    // Keeps only the plain integer options; calls such as Precision or OutputDirectory carry their
    // value in another field and are left out.
    std::vector<int> values;
    for (const RynkOptionCall& call : exporter.optionCalls())
        if (call.operation == RynkOptionCall::Option)
            values.push_back(call.first);
    return values;
}

// Drops the arguments, so that the order of the calls can be compared separately from their
// values.
std::vector<RynkOptionCall::Operation> Operations(const RynkOptionCalls& calls)
{
    std::vector<RynkOptionCall::Operation> operations;
    for (const RynkOptionCall& call : calls)
        operations.push_back(call.operation);
    return operations;
}

// Never needs to run: its address alone makes the exporter setup register a status callback.
void RecordStatus(const char*, float, void*) {}
} // namespace

TEST_F(Setups, ExporterDefaultsInOrder)
{
    RYNExporterSetup setup(&Options({}), nullptr);
    ASSERT_NE(setup.GetExporter(), nullptr);
    const RynkCADExporter& exporter = *setup.GetExporter();
    EXPECT_EQ(OptionValues(exporter), (std::vector<int>{3, 8, 11, 63, 65, 24, 32, 33, 35, 37, 39, 41, 43, 45, 47,
                                                        49, 51, 53, 55, 57, 59, 70, 8}));

    // All calls are counted here, not just the integer options. With 23 integers found above and
    // four other operations at the tail, the first 23 calls must be the integer ones.
    const RynkOptionCalls& calls = exporter.optionCalls();
    ASSERT_EQ(calls.size(), 23u + 4u);
    using Op = RynkOptionCall;
    EXPECT_EQ(Operations(RynkOptionCalls(calls.begin() + 23, calls.end())),
              (std::vector<Op::Operation>{Op::SeamSewingTolerance, Op::AdvancedCompressionLevel, Op::Precision,
                                          Op::OutputDirectory}))
        << "no common parts directory, no levels of detail, no status callback";
    // Calls 23 to 25 are the sewing tolerance, compression level and precision, which share the
    // default 0.001. The stored value is narrowed to float because that is the precision compared.
    for (int i = 23; i < 26; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(calls[static_cast<std::size_t>(i)].real), 0.001f);
    EXPECT_EQ(calls[26].text, RynkString("./"));
}

// The sharing option adds one integer, 67 or 68, depending on the file format. For CUSTOM it
// depends on the naming: the same user data names for files and shared geometry give 67, different
// ones 68, and no naming settings add nothing. Names are case-sensitive, so "CADPart" adds nothing
// either.
TEST_F(Setups, KernelBodySharingByFileFormat)
{
    struct Case
    {
        const char* sharing;
        const char* fileFormat;
        const char* method; // Filenaming/Method
        const char* names;  // Filenaming/UserDataNames
        const char* shareNames;
        int expected; // 0: none
    } cases[] = {
        {"CADPART", "MONOLITHIC", nullptr, nullptr, nullptr, 68},
        {"CADPART", "PER_PART", nullptr, nullptr, nullptr, 67},
        {"CADPART", "FULL_SHATTER", nullptr, nullptr, nullptr, 67},
        {"CADPART", "HOV_SHATTER", nullptr, nullptr, nullptr, 0},
        {"CADPART", "CUSTOM", nullptr, nullptr, nullptr, 0},
        {"CADPART", "CUSTOM", "USE_USERDATA", "a,b", "a,b", 67},
        {"CADPART", "CUSTOM", "USE_USERDATA", "a", "b", 68},
        {"CADPART", "bogus", nullptr, nullptr, nullptr, 0},
        {"NONE", "MONOLITHIC", nullptr, nullptr, nullptr, 0},
        {"CADPart", "MONOLITHIC", nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        Configuration config;
        config.Set("adapters/RYN/export/DOVSharingOption", c.sharing);
        config.Set("adapters/RYN/RynTk/exporter/FileFormat", c.fileFormat);
        // Null columns are left out of the configuration, so the option keeps its default instead
        // of becoming an empty text.
        if (c.method)
            config.Set("adapters/RYN/export/Filenaming/Method", c.method);
        if (c.names)
            config.Set("adapters/RYN/export/Filenaming/UserDataNames", c.names);
        if (c.shareNames)
            config.Set("adapters/RYN/export/GeometryShareNaming/UserDataNames", c.shareNames);
        BuildConfigOptions(m_options, &config);
        RYNExporterSetup setup(&m_options, nullptr);
        std::vector<int> values = OptionValues(*setup.GetExporter());
        // Must stop the test on a wrong count, because the index below relies on it.
        ASSERT_EQ(values.size(), c.expected ? 24u : 23u) << c.sharing << " " << c.fileFormat;
        if (c.expected)
        {
            // The added option goes in just before the closing 8: the defaults have 8 at index 22,
            // and with sharing that 8 moves to index 23.
            EXPECT_EQ(values[22], c.expected) << c.fileFormat;
        }
        EXPECT_EQ(values.back(), 8);
    }
}

TEST_F(Setups, ExporterValuesFromTheConfiguration)
{
    RYNCallback* progress = GetProgressCallback();
    ASSERT_NE(progress, nullptr);
    // Has to be set before the setup is constructed, since the constructor reads it. The callback
    // object is shared beyond this test, so it is cleared right afterwards; otherwise the defaults
    // test could see an unexpected StatusCallback.
    progress->function = reinterpret_cast<void*>(&RecordStatus);
    RYNExporterSetup setup(&Options({{"adapters/RYN/RynTk/exporter/GeometryType", "tess_only"},
                                     {"adapters/RYN/RynTk/exporter/ExportPath", ""},
                                     {"adapters/RYN/RynTk/exporter/CommonPartsPath", "/common"},
                                     {"adapters/RYN/RynTk/exporter/NumLODs", "2"},
                                     {"adapters/RYN/RynTk/exporter/LOD/0/Angular", "30"},
                                     {"adapters/RYN/RynTk/exporter/LOD/0/Chordal", "0.5"},
                                     {"adapters/RYN/RynTk/exporter/LOD/1/MinAngle", "90"},
                                     {"adapters/RYN/RynTk/exporter/LOD/1/Simplify", "0.25"}}),
                           nullptr);
    progress->function = nullptr;
    const RynkCADExporter& exporter = *setup.GetExporter();
    // Index 2 holds 11 in the defaults. An unknown geometry type is passed on as -1 and does not
    // fall back to that default.
    EXPECT_EQ(OptionValues(exporter)[2], -1) << "a name that is not a row";

    using Op = RynkOptionCall;
    std::vector<Op::Operation> tail;
    const RynkOptionCalls& calls = exporter.optionCalls();
    // The tail starts after the 23 integer options. Three calls precede the common parts
    // directory, which puts it at index 26 and the level count at 27, followed by one TessParams
    // call per level.
    for (std::size_t i = 23; i < calls.size(); ++i)
        tail.push_back(calls[i].operation);
    EXPECT_EQ(tail, (std::vector<Op::Operation>{Op::SeamSewingTolerance, Op::AdvancedCompressionLevel, Op::Precision,
                                                Op::CommonPartsDirectory, Op::NumLevelsOfDetail, Op::TessParams,
                                                Op::TessParams, Op::StatusCallback}))
        << "an empty export path sets no output directory";
    EXPECT_EQ(calls[26].text, RynkString("/common"));
    EXPECT_EQ(calls[27].first, 2);

    // Angles are configured in degrees and arrive in radians: 30 becomes 0.5235988 and 90 becomes
    // 1.5707964. The rows with 0 check that a setting given for one level does not show up in the
    // other, and that unset parameters read as zero.
    struct Expected
    {
        int level, parameter;
        float value;
    } expected[] = {{0, 2, 0.5235988f}, {0, 1, 0.5f}, {0, 5, 0.0f}, {1, 5, 1.5707964f}, {1, 11, 0.25f}, {1, 2, 0.0f}};
    for (const Expected& e : expected)
    {
        RynkTessParams* params = exporter.tessParams(e.level);
        ASSERT_NE(params, nullptr);
        // Starts at -1, which no row expects, so a read that writes nothing is noticed.
        float value = -1;
        EXPECT_EQ(params->getParameter(e.parameter, value), 1);
        EXPECT_NEAR(value, e.value, 1e-6) << e.level << "/" << e.parameter;
        // Parameter 11 has a separate flag reading, which stays 0 even on level 1, where its value
        // is 0.25.
        int flag = -1;
        params->getFlagParameter(11, flag);
        EXPECT_EQ(flag, 0);
    }
}

// The count fits a 32-bit int but is far beyond the toolkit's limit. The setup must stop issuing
// TessParams calls at that limit and not loop two billion times.
TEST_F(Setups, HugeLevelCountEndsAtWhatTheToolkitKeeps)
{
    RYNExporterSetup setup(&Options({{"adapters/RYN/RynTk/exporter/NumLODs", "2000000000"}}), nullptr);
    std::size_t levels = 0;
    for (const RynkOptionCall& call : setup.GetExporter()->optionCalls())
        levels += call.operation == RynkOptionCall::TessParams ? 1 : 0;
    EXPECT_EQ(levels, static_cast<std::size_t>(RynkCADExporter::maxLevelsOfDetail));
}

TEST_F(Setups, ImporterOptions)
{
    // In the expected PMI column parts give 1, assemblies 2 and both 3, with "TRUE" meaning both.
    // ASM_ONLY rises from 2 to 3 when the included representations are "BREP,PART", but not for
    // "PART,FILE". Unknown names differ by option: B-rep loading gets 2 although its default is 0,
    // while PMI gets 0.
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> entries;
        std::vector<int> expected; // shape, B-rep, assembly, PMI, ULP
    } cases[] = {
        {{}, {0, 0, 0, 0, 1}},
        {{{"adapters/RYN/RynTk/importer/ShapeLoadOption", "HIGH_LOD"},
          {"adapters/RYN/RynTk/importer/BrepLoadOption", "NO_GEOM"},
          {"adapters/RYN/RynTk/importer/AssemblyOption", "EXPLODE_ASSEMBLY"},
          {"adapters/RYN/RynTk/importer/ULPLoadOption", "ULP_LOAD_TESSELLATE"}},
         {1, 4, 1, 0, 2}},
        {{{"adapters/RYN/RynTk/importer/BrepLoadOption", "SOMETHING"}}, {0, 2, 0, 0, 1}},
        {{{"adapters/RYN/general/PMIOption", "PART_ONLY"}}, {0, 0, 0, 1, 1}},
        {{{"adapters/RYN/general/PMIOption", "PART_AND_ASM"}}, {0, 0, 0, 3, 1}},
        {{{"adapters/RYN/general/PMIOption", "TRUE"}}, {0, 0, 0, 3, 1}},
        {{{"adapters/RYN/general/PMIOption", "ASM_ONLY"}}, {0, 0, 0, 2, 1}},
        {{{"adapters/RYN/general/PMIOption", "ASM_ONLY"}, {"adapters/RYN/import/IncludeRepresentations", "BREP,PART"}},
         {0, 0, 0, 3, 1}},
        {{{"adapters/RYN/general/PMIOption", "ASM_ONLY"},
          {"adapters/RYN/import/IncludeRepresentations", "PART,FILE"}},
         {0, 0, 0, 2, 1}},
        {{{"adapters/RYN/general/PMIOption", "SOMETHING"}}, {0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        Configuration config;
        for (const auto& e : c.entries)
            config.Set(String(e.first), String(e.second));
        BuildConfigOptions(m_options, &config);
        RYNImporterSetup setup(&m_options, nullptr);
        ASSERT_NE(setup.GetImporter(), nullptr);
        const RynkOptionCalls& calls = setup.GetImporter()->optionCalls();
        using Op = RynkOptionCall;
        // The same five calls are expected for every case, defaults included. Checking the order
        // first lets the values below be matched to the columns by position alone.
        ASSERT_EQ(Operations(calls), (std::vector<Op::Operation>{Op::ShapeLoadOption, Op::BrepLoadOption,
                                                                 Op::AssemblyOption, Op::PMIOption, Op::ULPLoadOption}));
        std::vector<int> values;
        for (const RynkOptionCall& call : calls)
            values.push_back(call.first);
        EXPECT_EQ(values, c.expected) << (c.entries.empty() ? "defaults" : c.entries.back().second);
        // The shape option takes a second argument, which stays 0 whichever level of detail is
        // chosen.
        EXPECT_EQ(calls[0].second, 0);
    }
}

// Uses TEST and not the fixture, so init is not called here; the fixture's fini must also have
// ended the toolkit after any earlier test. Constructing and destroying both setups has to work in
// that state, with null as the sign that there is no toolkit object.
TEST(SetupsWithoutToolkit, StayEmpty)
{
    ConfigOptionList options;
    BuildConfigOptions(options, nullptr);
    RYNImporterSetup importer(&options, nullptr);
    RYNExporterSetup exporter(&options, nullptr);
    EXPECT_EQ(importer.GetImporter(), nullptr);
    EXPECT_EQ(exporter.GetExporter(), nullptr);
}
