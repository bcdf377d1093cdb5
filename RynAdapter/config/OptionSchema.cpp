/*
 * Holds the adapter's options as constant tables and turns them into a ConfigOptionList.
 * DefaultValue makes a typed value from each row's kind and default text, AddOption puts it into
 * the list, and the configured values are loaded over the defaults at the end. Options for single
 * levels of detail come from a second table and are made only for levels that the configuration
 * both counts and names. ConfigOptionText takes the same steps for one key without a list, and
 * GetPMIOption merges two options of a finished list into one choice.
 */
#include "config/OptionSchema.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <set>

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::String;

namespace
{

// The kind decides how the two texts are read. An enumeration must have rows, and its default must
// be the name of one of them; the other kinds leave rows null, because DefaultValue does not look
// at it for them.
struct OptionDefinition
{
    ConfigValueKind kind;
    // The full key, compared as a whole. It has to be unique in the table, since ConfigOptionText
    // stops at the first match.
    const char* key;
    // Text of the default: a string, a number, the name of the default row, or the one element of a
    // string list (empty: no element).
    const char* defaultText;
    // Enumeration rows as NAME=value pairs joined by commas.
    const char* rows;
};

// Shared by all the plain switches, so that their selected value is 0 or 1.
constexpr const char* kFalseTrue = "FALSE=0,TRUE=1";

// Characters replaced in exported file names: controls, blank, punctuation except the low line,
// delete, plus-minus and acute accent (UTF-8).
constexpr const char* kSanitizeSet = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
                                     "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"
                                     " !\"#$%&'()*+,-./"
                                     ":;<=>?@"
                                     "[\\]^"
                                     "`"
                                     "{|}~\x7F"
                                     "\xC2\xB1\xC2\xB4";

// In this order: general and toolkit switches, import, export, toolkit importer, toolkit exporter.
constexpr OptionDefinition kSchema[] = {
    {ConfigKindString, "adapters/RYN/general/HiddenPropertyString", "Hidden_Metadata", nullptr},
    {ConfigKindString, "adapters/RYN/general/EnableSignalHandler", "FALSE", nullptr},
    {ConfigKindString, "adapters/RYN/general/WenxPMIFontsPath", "./", nullptr},
    {ConfigKindString, "adapters/RYN/general/PMIOption", "NONE", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/InfoStreams/All", "", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/InfoStreams/Error", "", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/InfoStreams/Message", "", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/InfoStreams/Warning", "", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/InfoStreams/Debug", "", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/CadPropertiesEnabled", "TRUE", nullptr},
    {ConfigKindString, "adapters/RYN/general/FilterMetadata", "EXCLUDE", nullptr},
    {ConfigKindString, "adapters/RYN/general/Features", "FALSE", nullptr},
    {ConfigKindStringList, "adapters/RYN/import/IncludeRepresentations", "ALL", nullptr},
    {ConfigKindStringList, "adapters/RYN/import/ConvertRepresentations", "NONE", nullptr},
    {ConfigKindEnum, "adapters/RYN/import/SanitizeUserData", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/import/GenerateTopomesh", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/import/IncludeTopoMesh", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/import/ModelViews", "TRUE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/import/ProductStructure", "SHATTERED", nullptr},
    {ConfigKindEnum, "adapters/RYN/import/adjustRYNUnits", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/import/unknownRYNUnits", "defaultUnits", nullptr},
    {ConfigKindEnum, "adapters/RYN/import/removeUnitaryScaling", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/import/ensureUniqueNames", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/import/SubNodeHierarchy", "RETAIN", nullptr},
    {ConfigKindString, "adapters/RYN/import/SeparateCompositeFeatureControlFrames", "TRUE", nullptr},
    {ConfigKindEnum, "adapters/RYN/import/SupportReasonCode99", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/import/PMI/ApplicationRefs", "ALL", nullptr},
    {ConfigKindEnum, "adapters/RYN/import/HiddenNodes", "TRUE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/import/PMI/Containers", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/import/PMI/IncludeTessellation", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/import/PMI/Validation", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/import/mapping/Material", "Colour", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/Units", "UNKNOWN",
     "UNKNOWN=0,MICROMETERS=1,MILLIMETERS=2,CENTIMETERS=3,DECIMETERS=4,METERS=5,KILOMETERS=6,INCHES=7,FEET=8,"
     "YARDS=9,MILES=10,MILS=11"},
    {ConfigKindEnum, "adapters/RYN/export/FileFormat", "MONOLITHIC",
     "MONOLITHIC=0,PER_ASSEMBLY=1,PER_PART=2,PER_NODE=3,USE_FILE_ATTR=15"},
    {ConfigKindEnum, "adapters/RYN/export/DirectoryForParts", "TRUE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/export/Nodenaming/Method", "USE_NAME",
     "USE_NAME=7,USE_ATTRIBUTE=8,USE_USERDATA=9,USE_HIERARCHYATTRIBUTE=10"},
    {ConfigKindString, "adapters/RYN/export/Nodenaming/AttributeName", "name", nullptr},
    {ConfigKindStringList, "adapters/RYN/export/Nodenaming/UserDataNames", "", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/Filenaming/Method", "USE_NODENAME",
     "USE_NODENAME=6,USE_NAME=7,USE_ATTRIBUTE=8,USE_USERDATA=9"},
    {ConfigKindString, "adapters/RYN/export/Filenaming/AttributeName", "name", nullptr},
    {ConfigKindStringList, "adapters/RYN/export/Filenaming/UserDataNames", "", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/Filenaming/AppendType", "NEVER",
     "NEVER=11,IF_REQUIRED=12,ALWAYS=13,PART_ONLY=14"},
    {ConfigKindEnum, "adapters/RYN/export/Filenaming/AppendInteger", "TRUE", kFalseTrue},
    {ConfigKindStringList, "adapters/RYN/export/InstanceNumber", "", nullptr},
    {ConfigKindStringList, "adapters/RYN/export/VersionNumber", "", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/PMIValuesAsProperties", "TRUE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/export/CreatePMIFrame", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/export/CADSource", "", nullptr},
    {ConfigKindString, "adapters/RYN/export/TranslatorVersion", "", nullptr},
    {ConfigKindString, "adapters/RYN/export/FilenameSanitizeSet", kSanitizeSet, nullptr},
    {ConfigKindString, "adapters/RYN/export/Filenaming/CADExtensionAssembly", "", nullptr},
    {ConfigKindString, "adapters/RYN/export/Filenaming/CADExtensionPart", "", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/HonorSaveAsName", "TRUE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/export/pmiOption", "NONE", nullptr},
    {ConfigKindString, "adapters/RYN/export/FilterMetadataKeys", "", nullptr},
    {ConfigKindString, "adapters/RYN/export/LineWeldFlipBehaviour", "mirrorY", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/PartAuthoringMode", "SINGLE_PART",
     "SINGLE_PART=0,PART_PER_REP=1,PART_PER_COMPREP=2"},
    {ConfigKindEnum, "adapters/RYN/export/PMITessFrame/UseOriginAnchor", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/export/PMITessFrame/Dimension/OriginPositionedBy", "POLYLINE", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/PMITessFrame/Dimension/ClipAngularDimensions", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/export/PMITessFrame/FCF/RemoveAdditionalSpacing", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/export/PMITessFrame/FCF/DrawVersion", "", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/DOVSharingOption", "NONE", "NONE=16,CADPART=17"},
    {ConfigKindStringList, "adapters/RYN/export/GeometryShareNaming/UserDataNames", "", nullptr},
    {ConfigKindString, "adapters/RYN/export/LineWeldDrawVersion", "1", nullptr},
    {ConfigKindStringList, "adapters/RYN/export/PMIAssociativeUpdateTypes", "", nullptr},
    {ConfigKindString, "adapters/RYN/export/PMIParallelToScreenMapping", "USER_FLAG", nullptr},
    {ConfigKindString, "adapters/RYN/export/ProductViewAsAssembly", "ALWAYS", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/PMI/PreventTextReorientation", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/export/EntityAttributes", "FALSE", kFalseTrue},
    {ConfigKindString, "adapters/RYN/export/Textures", "NAME_ONLY", nullptr},
    {ConfigKindEnum, "adapters/RYN/export/Textures/SurfaceMapping", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/RynTk/importer/DeleteDegenAssem", "FALSE", kFalseTrue},
    {ConfigKindEnum, "adapters/RYN/RynTk/importer/ShapeLoadOption", "ALL_LODS", "ALL_LODS=0,HIGH_LOD=1"},
    {ConfigKindEnum, "adapters/RYN/RynTk/importer/BrepLoadOption", "TESS_ONLY",
     "TESS_ONLY=0,BREP_ONLY=1,TESS_AND_BREP=2,NO_GEOM=4,TESS_XOR_BREP=3"},
    {ConfigKindEnum, "adapters/RYN/RynTk/importer/AssemblyOption", "INSTANCE_ASSEMBLY",
     "INSTANCE_ASSEMBLY=0,EXPLODE_ASSEMBLY=1"},
    {ConfigKindEnum, "adapters/RYN/RynTk/importer/PartStorageOption", "USE_PTR_VEC",
     "USE_PTR_VEC=0,USE_HASH_TABLE=1"},
    {ConfigKindEnum, "adapters/RYN/RynTk/importer/ULPLoadOption", "ULP_LOAD_ON",
     "ULP_LOAD_OFF=0,ULP_LOAD_ON=1,ULP_LOAD_TESSELLATE=2"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/TargetType", "ASSEMBLY_AND_PARTS",
     "ASSEMBLY_ONLY=1,PARTS_ONLY=2,ASSEMBLY_AND_PARTS=3"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/FileFormat", "CUSTOM",
     "PER_PART=4,HOV_SHATTER=5,FULL_SHATTER=6,MONOLITHIC=7,CUSTOM=8"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/GeometryType", "TESS_AND_BREP",
     "TESS_ONLY=9,BREP_ONLY=10,TESS_AND_BREP=11"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/IncludeNimbo", "OFF", "ON=64,OFF=63,PASSTHROUGH=65"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/IncludeULP", "PASSTHROUGH", "ON=64,OFF=63,PASSTHROUGH=65"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/RYNVersion", "95",
     "64=12,70=13,80=14,81=16,82=17,90=19,91=20,92=21,93=22,94=23,95=24,100=25,101=26,102=27,103=28,104=29,"
     "AUTO=15"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/Precision", "DOUBLE", "SINGLE=31,DOUBLE=32"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/Overwrite", "ALL", "ALL=33,UPDATE=34"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/ChordalType", "RELATIVE", "RELATIVE=35,ABSOLUTE=36"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/SeamSewing", "OFF", "OFF=37,ON=38"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/Retristripping", "OFF", "OFF=39,ON=40"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/AutoReduce", "OFF", "OFF=41,ON=42"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/ARYNWrite", "OFF", "OFF=43,ON=44"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/CleanseFilenames", "OFF", "OFF=45,ON=46"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/PartSimplify", "OFF", "OFF=47,ON=48"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/SmartLODs", "OFF", "OFF=49,ON=50"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/AutoLowLODs", "OFF", "OFF=51,ON=52"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/DegenOutputSkip", "OFF", "OFF=53,ON=54"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/Delete", "OFF", "OFF=55,ON=56"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/PartMonitor", "OFF", "OFF=57,ON=58"},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/TessPerRegion", "OFF", "OFF=59,ON=60"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/SeamSewingTol", "0.001", nullptr},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/AdvancedCompressionLevel", "0.001", nullptr},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/NimboPrecision", "0.001", nullptr},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/ULPPrecision", "0.001", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/exporter/ExportPath", "./", nullptr},
    {ConfigKindString, "adapters/RYN/RynTk/exporter/CommonPartsPath", "", nullptr},
    {ConfigKindInt, "adapters/RYN/RynTk/exporter/NumLODs", "0", nullptr},
    {ConfigKindEnum, "adapters/RYN/RynTk/exporter/DegenLODOutputSkip", "OFF", "OFF=70,ON=71"},
};

// Made only for the levels of detail the configuration counts, and only when it holds the key.
struct LevelOptionDefinition
{
    // There is no field for rows, so an enumeration cannot be described here: BuildConfigOptions
    // passes null rows for these entries, and ParseRows needs a text.
    ConfigValueKind kind;
    // Must hold exactly one "%d", which String::Format fills with the level index: level 2 turns
    // "LOD/%d/Chordal" into "LOD/2/Chordal".
    const char* keyFormat;
    const char* defaultText;
};
constexpr LevelOptionDefinition kLevelSchema[] = {
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/Chordal", "0.0"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/Angular", "0.0"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/Length", "0.0"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/MinAngle", "0.0"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/MaxAspect", "0.0"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/Simplify", "0.0"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/BrepSimplify", "0.0"},
    {ConfigKindFloat, "adapters/RYN/RynTk/exporter/LOD/%d/MixedCompressionLevel", "0.0"},
    {ConfigKindString, "adapters/RYN/RynTk/exporter/LOD/%d/Label", ""},
};

// Splits at the commas, then each pair at its "=": "ON=64,OFF=63" gives the rows {64, "ON"} and
// {63, "OFF"}. The order of the text is kept, which matters because ConfigEnumChoice answers with
// the first row that matches. Every pair must contain an "=", and blanks around a name would
// become part of it.
Array<ConfigOptionEnum> ParseRows(const char* rows)
{
    Array<ConfigOptionEnum> parsed;
    for (const String& pair : String(rows).Split(String(",")))
    {
        long eq = pair.Find(u'=');
        int value = 0;
        // Reads the number behind the "=". In "95=24" the sign is at index 2, so the value is read
        // from index 3 and is 24, while "95" is only the name. The value stays 0 if no number
        // follows.
        std::sscanf(pair.Substring(static_cast<std::size_t>(eq) + 1).ToUTF8().c_str(), "%d", &value);
        parsed.Append(ConfigOptionEnum{value, pair.Substring(0, static_cast<std::size_t>(eq))});
    }
    return parsed;
}

// Makes the value that an option has before any configuration is applied. The rows are used for
// enumerations only and may be null for the other kinds.
ConfigValue DefaultValue(ConfigValueKind kind, const char* text, const char* rows)
{
    switch (kind)
    {
    case ConfigKindInt:
    {
        int v = 0;
        std::sscanf(text, "%d", &v);
        return ConfigValue(v);
    }
    case ConfigKindFloat:
    {
        float v = 0.0f;
        std::sscanf(text, "%f", &v);
        return ConfigValue(v);
    }
    // The choice is built with nothing selected, because the rows must be in place before the
    // default's name can be looked up in them. For RYNVersion the default "95" is such a name and
    // selects 24, not 95. A default that names no row would leave -1, which CheckConfigurationKeys
    // reports for a configured key.
    case ConfigKindEnum:
    {
        ConfigEnumChoice choice(ParseRows(rows), -1);
        choice.selectedValue = choice.ValueOfName(String(text));
        return ConfigValue(choice);
    }
    case ConfigKindStringList:
    {
        Array<String> items;
        // An empty default must give a list without elements, not a list with one empty string.
        // Any other text becomes a single element and is not split: "ALL" gives a list of one.
        if (*text)
            items.Append(String(text));
        return ConfigValue(items);
    }
    // Strings end up here, and so would every kind without a case of its own, such as a double or
    // a list of numbers. The tables use none of those; an entry of such a kind needs a new case
    // first, or its option would be a string.
    default:
        return ConfigValue(String(text));
    }
}

// The level indices below the count that some configured key names, ascending. Walking the
// configuration rather than every index keeps a huge count from taking forever.
std::set<int> ConfiguredLevels(const varnel_api::Configuration& config, int levels)
{
    static const String prefix("adapters/RYN/RynTk/exporter/LOD/");
    // A set, because several keys usually name the same level: LOD/0/Chordal and LOD/0/Angular
    // must yield level 0 once, or its options would be added twice.
    std::set<int> found;
    for (std::size_t i = 0; i < config.NumberOfEntries(); ++i)
    {
        const String& key = config.KeyAt(i);
        int level = -1;
        // What follows the prefix starts with the index: for ".../LOD/2/Chordal" ScanInt gets
        // "2/Chordal" and reads 2, which is kept if the count is 3 or more. A loose spelling such
        // as "02/Chordal" also reads as 2, but that adds no option by itself, since the caller
        // asks the configuration for the exact key again.
        if (key.BeginsWith(prefix) && ScanInt(key.Substring(prefix.Length()), level) && level >= 0 &&
            level < levels)
            found.insert(level);
    }
    return found;
}

// The option is handed to the list and not deleted here. With nothrow, a failed allocation of the
// option reaches Add as a null pointer, not as an exception.
void AddOption(ConfigOptionList& options, const String& key, const ConfigValue& value)
{
    options.Add(new (std::nothrow) ConfigOption(key, value));
}

} // namespace

// The same text is the default of the FilenameSanitizeSet option. It is a constant of the library,
// so the caller must not free it.
const char* BuiltInFileNameCleansingSet()
{
    return kSanitizeSet;
}

// The order matters: the list is emptied, so that a second call starts from the defaults again,
// then gets the fixed options, then those of the levels, and only then the configured values.
void BuildConfigOptions(ConfigOptionList& options, const varnel_api::Configuration* config)
{
    options.Clear();
    for (const OptionDefinition& d : kSchema)
        AddOption(options, String(d.key), DefaultValue(d.kind, d.defaultText, d.rows));

    String text;
    // The count is read from the configuration itself, because the list holds only the default of
    // NumLODs at this point.
    if (config && config->Get(String("adapters/RYN/RynTk/exporter/NumLODs"), text))
    {
        int levels = 0;
        // A count that is no number, or does not fit an int, is taken as 0. No index is below 0,
        // so no level options are made then.
        if (!ScanInt(text, levels))
            levels = 0;
        for (int level : ConfiguredLevels(*config, levels))
            for (const LevelOptionDefinition& d : kLevelSchema)
            {
                String key = String::Format(d.keyFormat, level);
                // Only the presence of the key counts here; the text read is not used, and the
                // option starts with its default. With NumLODs 2 and the keys LOD/1/Chordal and
                // LOD/5/Angular, only the first becomes an option. CheckConfigurationKeys then
                // reports the second as unknown.
                if (config->Get(key, text))
                    AddOption(options, key, DefaultValue(d.kind, d.defaultText, nullptr));
            }
    }
    // Has to come last, so that the options of the levels are in the list when the configured
    // values are applied.
    options.LoadFromConfiguration(config);
}

// Searches the fixed table only, so a key of a single level of detail gives false here. The
// caller's text is left as it was in that case.
bool ConfigOptionText(const varnel_api::Configuration* config, const char* key, String& text)
{
    for (const OptionDefinition& d : kSchema)
        if (std::strcmp(d.key, key) == 0)
        {
            // Made as the list makes it: held in an option, a number's default has no text.
            ConfigOption option(String(key), DefaultValue(d.kind, d.defaultText, d.rows));
            String configured;
            // The configured text goes through the option instead of being returned directly, so
            // the caller gets it in the form the option gives it. Without a configuration, or
            // without the key in it, the default's text is returned.
            if (config && config->Get(option.Key(), configured))
                option.SetValue(configured);
            text = option.GetStringValue();
            return true;
        }
    return false;
}

// The general option wins unless it is "NONE" or "FALSE"; then the export option decides. The
// result is written into the caller's string and returned as a reference to it, so it lives only
// as long as that string.
String& GetPMIOption(const ConfigOptionList& options, String& choice)
{
    if (const ConfigOption* general = options.Find(String("adapters/RYN/general/PMIOption")))
    {
        String text = general->GetStringValue();
        if (text != String("NONE") && text != String("FALSE"))
        {
            // "TRUE" is only a switch and names no parts or assemblies, so it is turned into
            // "PART_AND_ASM". Other texts pass unchanged: "PART_ONLY" stays "PART_ONLY".
            choice = text == String("TRUE") ? String("PART_AND_ASM") : text;
            return choice;
        }
    }
    // This text is taken as it stands, without the translation of "TRUE" above. "NONE" covers a
    // list that lacks the option.
    const ConfigOption* exportOption = options.Find(String("adapters/RYN/export/pmiOption"));
    choice = exportOption ? exportOption->GetStringValue() : String("NONE");
    return choice;
}

} // namespace rynadapter
