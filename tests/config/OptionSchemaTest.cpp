/*
 * Pins the option schema: which keys exist, their order, kind, default and enumeration rows, and
 * how configured texts change them. BuildConfigOptions fills a list with 107 fixed options, which
 * the first test compares with kExpected by position. The other tests pass a Configuration through
 * the same builder and check replaced values, the per-level options appended after the fixed ones,
 * and the PMI choice made from two keys. Adding or removing a fixed option therefore means
 * changing the table, each 107 and the totals and positions derived from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/OptionSchema.h"

using namespace rynadapter;
using varnel_api::Array;
using varnel_api::Configuration;
using varnel_api::String;

namespace
{

// Each column but the kind is text, so one row type serves every kind; the test converts
// defaultValue according to the kind before comparing.
struct Expected
{
    // Compared exactly, including case: the general key ends in PMIOption, the export key in
    // pmiOption.
    const char* key;
    int kind;
    // Strings: the text; string lists: the text form; enumerations: NAME=value of the default;
    // numbers: the number.
    const char* defaultValue;
    // Compared as one joined string, so a renamed, renumbered, missing or moved row fails. It is
    // empty for the other kinds, where it is not looked at.
    const char* rows; // enumerations: every row as NAME=value, in order
};

// Row i describes the option at position i, so the order is part of the contract. Enumeration
// numbers have meaning only together with their key: MONOLITHIC is 0 for export/FileFormat but 7
// for exporter/FileFormat, and ON is 38 for SeamSewing but 40 for Retristripping. Row order need
// not follow the numbers either, as AUTO=15 comes last for RYNVersion. The default "<sanitize>" is
// a marker that the test swaps for the result of SanitizeSet.
const Expected kExpected[] = {
    {"adapters/RYN/general/HiddenPropertyString", ConfigKindString, "Hidden_Metadata", ""},
    {"adapters/RYN/general/EnableSignalHandler", ConfigKindString, "FALSE", ""},
    {"adapters/RYN/general/WenxPMIFontsPath", ConfigKindString, "./", ""},
    {"adapters/RYN/general/PMIOption", ConfigKindString, "NONE", ""},
    {"adapters/RYN/RynTk/InfoStreams/All", ConfigKindString, "", ""},
    {"adapters/RYN/RynTk/InfoStreams/Error", ConfigKindString, "", ""},
    {"adapters/RYN/RynTk/InfoStreams/Message", ConfigKindString, "", ""},
    {"adapters/RYN/RynTk/InfoStreams/Warning", ConfigKindString, "", ""},
    {"adapters/RYN/RynTk/InfoStreams/Debug", ConfigKindString, "", ""},
    {"adapters/RYN/RynTk/CadPropertiesEnabled", ConfigKindString, "TRUE", ""},
    {"adapters/RYN/general/FilterMetadata", ConfigKindString, "EXCLUDE", ""},
    {"adapters/RYN/general/Features", ConfigKindString, "FALSE", ""},
    {"adapters/RYN/import/IncludeRepresentations", ConfigKindStringList, "\"ALL\"", ""},
    {"adapters/RYN/import/ConvertRepresentations", ConfigKindStringList, "\"NONE\"", ""},
    {"adapters/RYN/import/SanitizeUserData", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/GenerateTopomesh", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/IncludeTopoMesh", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/ModelViews", ConfigKindEnum, "TRUE=1", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/ProductStructure", ConfigKindString, "SHATTERED", ""},
    {"adapters/RYN/import/adjustRYNUnits", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/unknownRYNUnits", ConfigKindString, "defaultUnits", ""},
    {"adapters/RYN/import/removeUnitaryScaling", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/ensureUniqueNames", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/SubNodeHierarchy", ConfigKindString, "RETAIN", ""},
    {"adapters/RYN/import/SeparateCompositeFeatureControlFrames", ConfigKindString, "TRUE", ""},
    {"adapters/RYN/import/SupportReasonCode99", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/PMI/ApplicationRefs", ConfigKindString, "ALL", ""},
    {"adapters/RYN/import/HiddenNodes", ConfigKindEnum, "TRUE=1", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/PMI/Containers", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/PMI/IncludeTessellation", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/PMI/Validation", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/import/mapping/Material", ConfigKindString, "Colour", ""},
    {"adapters/RYN/export/Units", ConfigKindEnum, "UNKNOWN=0",
     "UNKNOWN=0,MICROMETERS=1,MILLIMETERS=2,CENTIMETERS=3,DECIMETERS=4,METERS=5,KILOMETERS=6,INCHES=7,FEET=8,"
     "YARDS=9,MILES=10,MILS=11"},
    {"adapters/RYN/export/FileFormat", ConfigKindEnum, "MONOLITHIC=0",
     "MONOLITHIC=0,PER_ASSEMBLY=1,PER_PART=2,PER_NODE=3,USE_FILE_ATTR=15"},
    {"adapters/RYN/export/DirectoryForParts", ConfigKindEnum, "TRUE=1", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/Nodenaming/Method", ConfigKindEnum, "USE_NAME=7",
     "USE_NAME=7,USE_ATTRIBUTE=8,USE_USERDATA=9,USE_HIERARCHYATTRIBUTE=10"},
    {"adapters/RYN/export/Nodenaming/AttributeName", ConfigKindString, "name", ""},
    {"adapters/RYN/export/Nodenaming/UserDataNames", ConfigKindStringList, "", ""},
    {"adapters/RYN/export/Filenaming/Method", ConfigKindEnum, "USE_NODENAME=6",
     "USE_NODENAME=6,USE_NAME=7,USE_ATTRIBUTE=8,USE_USERDATA=9"},
    {"adapters/RYN/export/Filenaming/AttributeName", ConfigKindString, "name", ""},
    {"adapters/RYN/export/Filenaming/UserDataNames", ConfigKindStringList, "", ""},
    {"adapters/RYN/export/Filenaming/AppendType", ConfigKindEnum, "NEVER=11",
     "NEVER=11,IF_REQUIRED=12,ALWAYS=13,PART_ONLY=14"},
    {"adapters/RYN/export/Filenaming/AppendInteger", ConfigKindEnum, "TRUE=1", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/InstanceNumber", ConfigKindStringList, "", ""},
    {"adapters/RYN/export/VersionNumber", ConfigKindStringList, "", ""},
    {"adapters/RYN/export/PMIValuesAsProperties", ConfigKindEnum, "TRUE=1", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/CreatePMIFrame", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/CADSource", ConfigKindString, "", ""},
    {"adapters/RYN/export/TranslatorVersion", ConfigKindString, "", ""},
    {"adapters/RYN/export/FilenameSanitizeSet", ConfigKindString, "<sanitize>", ""},
    {"adapters/RYN/export/Filenaming/CADExtensionAssembly", ConfigKindString, "", ""},
    {"adapters/RYN/export/Filenaming/CADExtensionPart", ConfigKindString, "", ""},
    {"adapters/RYN/export/HonorSaveAsName", ConfigKindEnum, "TRUE=1", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/pmiOption", ConfigKindString, "NONE", ""},
    {"adapters/RYN/export/FilterMetadataKeys", ConfigKindString, "", ""},
    {"adapters/RYN/export/LineWeldFlipBehaviour", ConfigKindString, "mirrorY", ""},
    {"adapters/RYN/export/PartAuthoringMode", ConfigKindEnum, "SINGLE_PART=0",
     "SINGLE_PART=0,PART_PER_REP=1,PART_PER_COMPREP=2"},
    {"adapters/RYN/export/PMITessFrame/UseOriginAnchor", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/PMITessFrame/Dimension/OriginPositionedBy", ConfigKindString, "POLYLINE", ""},
    {"adapters/RYN/export/PMITessFrame/Dimension/ClipAngularDimensions", ConfigKindEnum, "FALSE=0",
     "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/PMITessFrame/FCF/RemoveAdditionalSpacing", ConfigKindEnum, "FALSE=0",
     "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/PMITessFrame/FCF/DrawVersion", ConfigKindString, "", ""},
    {"adapters/RYN/export/DOVSharingOption", ConfigKindEnum, "NONE=16", "NONE=16,CADPART=17"},
    {"adapters/RYN/export/GeometryShareNaming/UserDataNames", ConfigKindStringList, "", ""},
    {"adapters/RYN/export/LineWeldDrawVersion", ConfigKindString, "1", ""},
    {"adapters/RYN/export/PMIAssociativeUpdateTypes", ConfigKindStringList, "", ""},
    {"adapters/RYN/export/PMIParallelToScreenMapping", ConfigKindString, "USER_FLAG", ""},
    {"adapters/RYN/export/ProductViewAsAssembly", ConfigKindString, "ALWAYS", ""},
    {"adapters/RYN/export/PMI/PreventTextReorientation", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/EntityAttributes", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/export/Textures", ConfigKindString, "NAME_ONLY", ""},
    {"adapters/RYN/export/Textures/SurfaceMapping", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/RynTk/importer/DeleteDegenAssem", ConfigKindEnum, "FALSE=0", "FALSE=0,TRUE=1"},
    {"adapters/RYN/RynTk/importer/ShapeLoadOption", ConfigKindEnum, "ALL_LODS=0", "ALL_LODS=0,HIGH_LOD=1"},
    {"adapters/RYN/RynTk/importer/BrepLoadOption", ConfigKindEnum, "TESS_ONLY=0",
     "TESS_ONLY=0,BREP_ONLY=1,TESS_AND_BREP=2,NO_GEOM=4,TESS_XOR_BREP=3"},
    {"adapters/RYN/RynTk/importer/AssemblyOption", ConfigKindEnum, "INSTANCE_ASSEMBLY=0",
     "INSTANCE_ASSEMBLY=0,EXPLODE_ASSEMBLY=1"},
    {"adapters/RYN/RynTk/importer/PartStorageOption", ConfigKindEnum, "USE_PTR_VEC=0",
     "USE_PTR_VEC=0,USE_HASH_TABLE=1"},
    {"adapters/RYN/RynTk/importer/ULPLoadOption", ConfigKindEnum, "ULP_LOAD_ON=1",
     "ULP_LOAD_OFF=0,ULP_LOAD_ON=1,ULP_LOAD_TESSELLATE=2"},
    {"adapters/RYN/RynTk/exporter/TargetType", ConfigKindEnum, "ASSEMBLY_AND_PARTS=3",
     "ASSEMBLY_ONLY=1,PARTS_ONLY=2,ASSEMBLY_AND_PARTS=3"},
    {"adapters/RYN/RynTk/exporter/FileFormat", ConfigKindEnum, "CUSTOM=8",
     "PER_PART=4,HOV_SHATTER=5,FULL_SHATTER=6,MONOLITHIC=7,CUSTOM=8"},
    {"adapters/RYN/RynTk/exporter/GeometryType", ConfigKindEnum, "TESS_AND_BREP=11",
     "TESS_ONLY=9,BREP_ONLY=10,TESS_AND_BREP=11"},
    {"adapters/RYN/RynTk/exporter/IncludeNimbo", ConfigKindEnum, "OFF=63", "ON=64,OFF=63,PASSTHROUGH=65"},
    {"adapters/RYN/RynTk/exporter/IncludeULP", ConfigKindEnum, "PASSTHROUGH=65",
     "ON=64,OFF=63,PASSTHROUGH=65"},
    {"adapters/RYN/RynTk/exporter/RYNVersion", ConfigKindEnum, "95=24",
     "64=12,70=13,80=14,81=16,82=17,90=19,91=20,92=21,93=22,94=23,95=24,100=25,101=26,102=27,103=28,104=29,"
     "AUTO=15"},
    {"adapters/RYN/RynTk/exporter/Precision", ConfigKindEnum, "DOUBLE=32", "SINGLE=31,DOUBLE=32"},
    {"adapters/RYN/RynTk/exporter/Overwrite", ConfigKindEnum, "ALL=33", "ALL=33,UPDATE=34"},
    {"adapters/RYN/RynTk/exporter/ChordalType", ConfigKindEnum, "RELATIVE=35", "RELATIVE=35,ABSOLUTE=36"},
    {"adapters/RYN/RynTk/exporter/SeamSewing", ConfigKindEnum, "OFF=37", "OFF=37,ON=38"},
    {"adapters/RYN/RynTk/exporter/Retristripping", ConfigKindEnum, "OFF=39", "OFF=39,ON=40"},
    {"adapters/RYN/RynTk/exporter/AutoReduce", ConfigKindEnum, "OFF=41", "OFF=41,ON=42"},
    {"adapters/RYN/RynTk/exporter/ARYNWrite", ConfigKindEnum, "OFF=43", "OFF=43,ON=44"},
    {"adapters/RYN/RynTk/exporter/CleanseFilenames", ConfigKindEnum, "OFF=45", "OFF=45,ON=46"},
    {"adapters/RYN/RynTk/exporter/PartSimplify", ConfigKindEnum, "OFF=47", "OFF=47,ON=48"},
    {"adapters/RYN/RynTk/exporter/SmartLODs", ConfigKindEnum, "OFF=49", "OFF=49,ON=50"},
    {"adapters/RYN/RynTk/exporter/AutoLowLODs", ConfigKindEnum, "OFF=51", "OFF=51,ON=52"},
    {"adapters/RYN/RynTk/exporter/DegenOutputSkip", ConfigKindEnum, "OFF=53", "OFF=53,ON=54"},
    {"adapters/RYN/RynTk/exporter/Delete", ConfigKindEnum, "OFF=55", "OFF=55,ON=56"},
    {"adapters/RYN/RynTk/exporter/PartMonitor", ConfigKindEnum, "OFF=57", "OFF=57,ON=58"},
    {"adapters/RYN/RynTk/exporter/TessPerRegion", ConfigKindEnum, "OFF=59", "OFF=59,ON=60"},
    {"adapters/RYN/RynTk/exporter/SeamSewingTol", ConfigKindFloat, "0.001", ""},
    {"adapters/RYN/RynTk/exporter/AdvancedCompressionLevel", ConfigKindFloat, "0.001", ""},
    {"adapters/RYN/RynTk/exporter/NimboPrecision", ConfigKindFloat, "0.001", ""},
    {"adapters/RYN/RynTk/exporter/ULPPrecision", ConfigKindFloat, "0.001", ""},
    {"adapters/RYN/RynTk/exporter/ExportPath", ConfigKindString, "./", ""},
    {"adapters/RYN/RynTk/exporter/CommonPartsPath", ConfigKindString, "", ""},
    {"adapters/RYN/RynTk/exporter/NumLODs", ConfigKindInt, "0", ""},
    {"adapters/RYN/RynTk/exporter/DegenLODOutputSkip", ConfigKindEnum, "OFF=70", "OFF=70,ON=71"},
};

// Writes the rows in the notation of the expected table, such as "FALSE=0,TRUE=1", so a failure
// prints both lists in full.
std::string RowsOf(const ConfigOption& option)
{
    std::string text;
    const ConfigEnumChoice* choice = option.Value().Choice();
    // Only enumerations carry a choice. This text has no NAME=value form, so it cannot match an
    // enumeration's row list by accident.
    if (!choice)
        return "(no choice)";
    // The comma goes in front of each row but the first, which leaves none at the end.
    for (const ConfigOptionEnum& row : choice->rows)
        text += (text.empty() ? "" : ",") + row.name.ToUTF8() + "=" + std::to_string(row.value);
    return text;
}

// Builds the default of FilenameSanitizeSet from ranges, because control characters are hard to
// read in a literal. The result has 66 characters: 47, 7, 4, 1 and 5 from the ASCII ranges and two
// beyond ASCII. The order counts as well, since the test compares the whole string.
std::string SanitizeSet()
{
    std::u16string set;
    auto range = [&set](char16_t from, char16_t to)
    {
        // Both ends are included. The end must stay below 0xFFFF, or c would wrap to 0 and the
        // loop would not finish.
        for (char16_t c = from; c <= to; ++c)
            set += c;
    };
    // Starts at 1 to leave out the zero character and stops just before the digit 0. Space, dot,
    // hyphen and slash all fall inside.
    range(0x01, 0x2F);
    // The characters between the digit 9 and the letter A.
    range(0x3A, 0x40);
    // Ends at 0x5E so that the underscore, 0x5F, stays out of the set; the next range continues
    // behind it with the single character 0x60.
    range(0x5B, 0x5E);
    range(0x60, 0x60);
    // From just after the letter z up to the delete character.
    range(0x7B, 0x7F);
    // This character and the next lie outside ASCII and take two bytes each in UTF-8, so the text
    // is 68 bytes long for 66 characters.
    range(0xB1, 0xB1);
    range(0xB4, 0xB4);
    return String(set).ToUTF8();
}

} // namespace

TEST(OptionSchema, EveryOptionHasItsKindDefaultAndRowsInOrder)
{
    ConfigOptionList options;
    // With no configuration the list holds the plain defaults.
    BuildConfigOptions(options, nullptr);
    const std::size_t expectedCount = sizeof kExpected / sizeof kExpected[0];
    // The number is written out so that a changed table is noticed here, since the later tests
    // repeat 107 in their own checks.
    ASSERT_EQ(expectedCount, 107u);
    // Has to stop the test on a mismatch: the loop reads the list at every position of the table.
    ASSERT_EQ(options.Count(), expectedCount);
    for (std::size_t i = 0; i < expectedCount; ++i)
    {
        const Expected& e = kExpected[i];
        const ConfigOption& option = *options.At(i);
        // Adds the key to each failure message in the loop, which would otherwise show only the
        // differing values.
        SCOPED_TRACE(e.key);
        EXPECT_EQ(option.GetName().ToUTF8(), e.key);
        // The branch below is chosen by the expected kind, so its getters make sense only once the
        // real kind is known to be the same.
        ASSERT_EQ(option.Value().Kind(), e.kind);
        const std::string def = e.defaultValue;
        switch (e.kind)
        {
        case ConfigKindString:
            EXPECT_EQ(option.GetStringValue().ToUTF8(), def == "<sanitize>" ? SanitizeSet() : def);
            break;
        case ConfigKindStringList:
            EXPECT_EQ(option.GetStringValue().ToUTF8(), def);
            // An empty text form must mean an empty list, not a list with one empty string. The
            // non-empty defaults, "ALL" and "NONE" in quotes, hold one item each.
            EXPECT_EQ(option.GetStringArrayValue().Count(), def.empty() ? 0u : 1u);
            break;
        case ConfigKindEnum:
        {
            // Splits name from number: "USE_NAME=7" gives "USE_NAME" for the text form and 7 for
            // the value. For "95=24" the name itself looks like a number, so the two must not be
            // mixed up.
            std::size_t eq = def.find('=');
            EXPECT_EQ(option.GetStringValue().ToUTF8(), def.substr(0, eq));
            EXPECT_EQ(option.GetEnumValue(), std::stoi(def.substr(eq + 1)));
            EXPECT_EQ(RowsOf(option), e.rows);
            break;
        }
        case ConfigKindFloat:
            // Exact comparison works because the same decimal text rounds to the same float on
            // both sides.
            EXPECT_EQ(option.GetFloatValue(), std::stof(def));
            break;
        case ConfigKindInt:
            // The text form is left out of the comparison, as a numeric default has none until a
            // text is configured.
            EXPECT_EQ(option.GetIntValue(), std::stoi(def));
            break;
        default:
            // Makes a table row with a kind the switch does not cover fail instead of passing
            // unchecked.
            ADD_FAILURE() << "unexpected kind";
        }
    }
}

// Also for one option read alone, for every kind, set or not.
TEST(OptionSchema, ConfiguredValuesReplaceDefaults)
{
    // Mixes texts that fit their option with texts that do not, so one build shows both outcomes.
    Configuration config;
    config.Set("adapters/RYN/general/EnableSignalHandler", "TRUE");
    // Enumeration texts are matched against row names; AUTO is the row with value 15.
    config.Set("adapters/RYN/RynTk/exporter/RYNVersion", "AUTO");
    // No Units row is named 96, and digits are not taken as a row's value either, so the choice
    // ends up as -1.
    config.Set("adapters/RYN/export/Units", "96");
    // Neither row is named "yes". The result is -1 and not the default TRUE, so readers of an
    // enumeration must expect a value without a row.
    config.Set("adapters/RYN/import/ModelViews", "yes");
    config.Set("adapters/RYN/import/HiddenNodes", "FALSE");
    config.Set("adapters/RYN/import/IncludeRepresentations", "BREP,LOD0");
    config.Set("adapters/RYN/RynTk/exporter/SeamSewingTol", "0.5");
    config.Set("adapters/RYN/export/CADSource", "CAD 1");
    // A configured key that the schema does not know adds no option, which is why the count below
    // is still 107.
    config.Set("adapters/RYN/unknown/Key", "x");
    ConfigOptionList options;
    BuildConfigOptions(options, &config);

    EXPECT_EQ(options.Count(), 107u);
    EXPECT_EQ(options.Find("adapters/RYN/RynTk/exporter/RYNVersion")->GetEnumValue(), 15);
    EXPECT_EQ(options.Find("adapters/RYN/export/Units")->GetEnumValue(), -1);
    EXPECT_EQ(options.Find("adapters/RYN/import/ModelViews")->GetEnumValue(), -1);
    EXPECT_EQ(options.Find("adapters/RYN/import/HiddenNodes")->GetEnumValue(), 0);
    // The comma splits the text into two items, and these replace the default list rather than
    // extend it.
    Array<String> reps = options.Find("adapters/RYN/import/IncludeRepresentations")->GetStringArrayValue();
    ASSERT_EQ(reps.Count(), 2u);
    EXPECT_EQ(reps[1].ToUTF8(), "LOD0");
    EXPECT_FLOAT_EQ(options.Find("adapters/RYN/RynTk/exporter/SeamSewingTol")->GetFloatValue(), 0.5f);
    // The text form is rebuilt from the number with six decimals, so the configured "0.5" does not
    // come back as typed.
    EXPECT_EQ(options.Find("adapters/RYN/RynTk/exporter/SeamSewingTol")->GetStringValue().ToUTF8(),
              "0.500000");
    EXPECT_EQ(options.Find("adapters/RYN/export/CADSource")->GetStringValue().ToUTF8(), "CAD 1");
    EXPECT_EQ(options.Find("adapters/RYN/unknown/Key"), nullptr);

    // Reads each option a second time through ConfigOptionText, which needs no list, and expects
    // the same text as the full build. This keeps the two ways of reading an option from drifting
    // apart.
    for (std::size_t i = 0; i < options.Count(); ++i)
    {
        // Held in a variable because the c_str() pointer passed below must stay valid during the
        // call.
        const std::string key = options.At(i)->Key().ToUTF8();
        // The starting text would show up if the call returned true without writing, even for
        // numeric defaults, where the right answer is empty.
        String alone("unread");
        // True means that the schema knows the key, not that it is configured: most of these
        // options have only their default.
        EXPECT_TRUE(ConfigOptionText(&config, key.c_str(), alone)) << key;
        EXPECT_EQ(alone.ToUTF8(), options.At(i)->GetStringValue().ToUTF8()) << key;
    }
    String text;
    // This key is in the configuration, but being configured does not make it an option.
    EXPECT_FALSE(ConfigOptionText(&config, "adapters/RYN/unknown/Key", text));
    // Without a configuration the default is returned, just as the full build does with a null
    // pointer.
    EXPECT_TRUE(ConfigOptionText(nullptr, "adapters/RYN/general/EnableSignalHandler", text));
    EXPECT_EQ(text.ToUTF8(), "FALSE");
}

TEST(OptionSchema, LevelOptionsExistOnlyForConfiguredKeysBelowTheCount)
{
    Configuration config;
    // A count of 2 admits levels 0 and 1, so of the four level keys below only the first two
    // become options.
    config.Set("adapters/RYN/RynTk/exporter/NumLODs", "2");
    config.Set("adapters/RYN/RynTk/exporter/LOD/1/Chordal", "0.25");
    config.Set("adapters/RYN/RynTk/exporter/LOD/0/Label", "coarse");
    config.Set("adapters/RYN/RynTk/exporter/LOD/2/Chordal", "0.1");  // beyond the count
    config.Set("adapters/RYN/RynTk/exporter/LOD/01/Angular", "0.1"); // not a key the format makes
    ConfigOptionList options;
    BuildConfigOptions(options, &config);

    EXPECT_EQ(options.Find("adapters/RYN/RynTk/exporter/NumLODs")->GetIntValue(), 2);
    // 107 fixed options and two level options. The test has to stop here if that is wrong, since
    // positions 107 and 108 are read next.
    ASSERT_EQ(options.Count(), 109u);
    // Level 0 comes first although level 1 was configured before it, so the position does not
    // follow the order of the Set calls.
    EXPECT_EQ(options.At(107)->GetName().ToUTF8(), "adapters/RYN/RynTk/exporter/LOD/0/Label");
    EXPECT_EQ(options.At(107)->GetStringValue().ToUTF8(), "coarse");
    EXPECT_EQ(options.At(108)->GetName().ToUTF8(), "adapters/RYN/RynTk/exporter/LOD/1/Chordal");
    // Chordal is read as a number while Label above is a string, so the last part of a level key
    // decides the kind.
    EXPECT_FLOAT_EQ(options.At(108)->GetFloatValue(), 0.25f);
}

TEST(OptionSchema, HugeLevelCountFinishesAtOnce)
{
    Configuration config;
    // The largest 32-bit signed value. Trying each level below it would mean over two billion
    // steps, so the work has to depend on the configured keys instead.
    config.Set("adapters/RYN/RynTk/exporter/NumLODs", "2147483647");
    // Level 2000000000 is below the count and must therefore be found, which rules out simply
    // capping the number of levels.
    config.Set("adapters/RYN/RynTk/exporter/LOD/2000000000/Label", "far");
    ConfigOptionList options;
    BuildConfigOptions(options, &config);
    // The one configured level key adds one option; the other levels below the count add none.
    ASSERT_EQ(options.Count(), 108u);
    EXPECT_EQ(options.At(107)->GetStringValue().ToUTF8(), "far");
}

TEST(OptionSchema, CountsPast32BitsAreNoNumberRatherThanWrapped)
{
    const struct
    {
        // The texts past 32 bits are picked so that wrapping would give a believable count:
        // 4294967298 is 2^32 + 2 and -4294967294 is 2 - 2^32, and both would wrap to 2. They must
        // read as 0, like "x3", which has no leading number. In " 3abc" the space in front and the
        // letters behind are ignored, which gives 3.
        const char* text;
        int count; // also the number of level options: one key is configured per level below 3
    } cases[] = {{"2", 2},          {" 3abc", 3},         {"x3", 0},        {"4294967298", 0},
                 {"-4294967294", 0}, {"99999999999", 0}, {"2147483647", 2147483647}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh configuration for each case, so no count or key carries over from the one
        // before.
        Configuration config;
        config.Set("adapters/RYN/RynTk/exporter/NumLODs", c.text);
        // Three levels are always configured, which lets the number of options show how many of
        // them the count admits.
        for (const char* key : {"adapters/RYN/RynTk/exporter/LOD/0/Label", "adapters/RYN/RynTk/exporter/LOD/1/Label",
                                "adapters/RYN/RynTk/exporter/LOD/2/Label"})
            config.Set(key, "x");
        ConfigOptionList options;
        BuildConfigOptions(options, &config);
        EXPECT_EQ(options.Find("adapters/RYN/RynTk/exporter/NumLODs")->GetIntValue(), c.count);
        // A count of 2 gives 109 options and a count of 0 gives 107. The largest count gives 110,
        // because only three level keys exist.
        EXPECT_EQ(options.Count(), 107u + std::min(c.count, 3));
    }
}

// The general key wins unless it is NONE or FALSE, in which case the export key decides. A general
// TRUE turns into PART_AND_ASM, so the export text PART_ONLY in that row has no effect. Other
// texts pass through unchecked, as "whatever" shows, and the lower-case "true" is returned as it
// is because the comparison is case-sensitive.
TEST(OptionSchema, PMIOptionCombinesTheGeneralAndExportKeys)
{
    const struct
    {
        // Null stands for a key that is not configured, which leaves the schema default NONE in
        // force.
        const char* general;
        const char* exported;
        const char* choice;
    } cases[] = {
        {nullptr, nullptr, "NONE"},          {"TRUE", "PART_ONLY", "PART_AND_ASM"},
        {"PART_ONLY", nullptr, "PART_ONLY"}, {"FALSE", "ASM_ONLY", "ASM_ONLY"},
        {"NONE", "whatever", "whatever"},    {"true", nullptr, "true"},
    };
    for (const auto& c : cases)
    {
        Configuration config;
        // Null is not passed on to Set; the key is left out, so the default applies.
        if (c.general)
            config.Set("adapters/RYN/general/PMIOption", c.general);
        if (c.exported)
            config.Set("adapters/RYN/export/pmiOption", c.exported);
        ConfigOptionList options;
        BuildConfigOptions(options, &config);
        String choice;
        // The replacement "-" is needed because a null C string must not be streamed into the
        // failure message.
        EXPECT_EQ(GetPMIOption(options, choice).ToUTF8(), c.choice) << (c.general ? c.general : "-");
    }
    // Neither key can be found in an empty list, so NONE has to come from GetPMIOption itself and
    // not from a schema default.
    ConfigOptionList empty;
    String choice;
    EXPECT_EQ(GetPMIOption(empty, choice).ToUTF8(), "NONE");
}
