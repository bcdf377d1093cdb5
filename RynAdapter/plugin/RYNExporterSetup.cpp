/*
 * Creates a toolkit exporter and configures it in the constructor, so that callers only fetch the
 * finished object with GetExporter. Apart from a few fixed settings, an option missing from the
 * list is not passed on, which leaves the exporter's own setting in place. Plain enumeration
 * options go first, then the sharing constant derived from several of them, then tolerances,
 * directories and the levels of detail. The option list is borrowed, not copied, and the exporter
 * stays held by the setup object.
 */
#include "plugin/RYNExporterSetup.h"

#include "config/ConfigOption.h"
#include "plugin/ProgressCallback.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"

namespace rynadapter
{
using varnel_api::String;

namespace
{
// Handed to the exporter as their enumeration values, in this order.
constexpr const char* kOptionKeys[] = {
    "adapters/RYN/RynTk/exporter/TargetType",      "adapters/RYN/RynTk/exporter/FileFormat",
    "adapters/RYN/RynTk/exporter/GeometryType",    "adapters/RYN/RynTk/exporter/IncludeNimbo",
    "adapters/RYN/RynTk/exporter/IncludeULP",      "adapters/RYN/RynTk/exporter/RYNVersion",
    "adapters/RYN/RynTk/exporter/Precision",       "adapters/RYN/RynTk/exporter/Overwrite",
    "adapters/RYN/RynTk/exporter/ChordalType",     "adapters/RYN/RynTk/exporter/SeamSewing",
    "adapters/RYN/RynTk/exporter/Retristripping",  "adapters/RYN/RynTk/exporter/AutoReduce",
    "adapters/RYN/RynTk/exporter/ARYNWrite",       "adapters/RYN/RynTk/exporter/CleanseFilenames",
    "adapters/RYN/RynTk/exporter/PartSimplify",    "adapters/RYN/RynTk/exporter/SmartLODs",
    "adapters/RYN/RynTk/exporter/AutoLowLODs",     "adapters/RYN/RynTk/exporter/DegenOutputSkip",
    "adapters/RYN/RynTk/exporter/Delete",          "adapters/RYN/RynTk/exporter/PartMonitor",
    "adapters/RYN/RynTk/exporter/TessPerRegion",   "adapters/RYN/RynTk/exporter/DegenLODOutputSkip",
};

// The per-level keys and the tessellation parameter each sets; angles come in degrees.
struct LevelKey
{
    // The last part of the option key: "Chordal" for level 0 is looked up as
    // adapters/RYN/RynTk/exporter/LOD/0/Chordal.
    const char* suffix;
    int parameter;
    bool degrees;
};
constexpr LevelKey kLevelKeys[] = {
    {"Chordal", 1, false}, {"Angular", 2, true},   {"Length", 3, false},       {"MinAngle", 5, true},
    {"MaxAspect", 4, false}, {"Simplify", 11, false}, {"BrepSimplify", 6, false}, {"MixedCompressionLevel", 10, false},
};
constexpr double kRadiansPerDegree = 0.017453292519943295;

constexpr int kDOVShareCADPart = 17;
constexpr int kPerPart = 4, kFullShatter = 6, kMonolithic = 7, kCustom = 8;
constexpr int kUseUserData = 9;
constexpr int kSharePerPart = 67, kShareMonolithic = 68;
constexpr int kNodeFileNamesDirect = 8;

const ConfigOption* Find(const ConfigOptionList& options, const char* key)
{
    return options.Find(String(key));
}

String TextOf(const ConfigOptionList& options, const char* key)
{
    const ConfigOption* o = Find(options, key);
    return o ? o->GetStringValue() : String();
}

// An absent option gives -1, which equals none of the constants it is compared with, so it ends in
// the same branch as an unsupported value.
int EnumOf(const ConfigOptionList& options, const char* key)
{
    const ConfigOption* o = Find(options, key);
    return o ? o->GetEnumValue() : -1;
}

// The sharing constant for the file format, or 0 for none.
int SharingConstant(const ConfigOptionList& options)
{
    // Sharing needs all three at once: the CAD-part sharing option, a sharing manager in the
    // toolkit and a file format among the options.
    if (EnumOf(options, "adapters/RYN/export/DOVSharingOption") != kDOVShareCADPart ||
        !RynkDOVEntityFactory::getDOVSharingManager() ||
        TextOf(options, "adapters/RYN/RynTk/exporter/FileFormat").IsEmpty())
        return 0;
    switch (EnumOf(options, "adapters/RYN/RynTk/exporter/FileFormat"))
    {
    case kPerPart:
    case kFullShatter:
        return kSharePerPart;
    case kMonolithic:
        return kShareMonolithic;
    case kCustom:
        // With custom file naming the sharing depends on user data names: if files and shared
        // geometry are named by the same ones, sharing is per part (67), otherwise monolithic
        // (68). Two absent name options count as the same.
        if (EnumOf(options, "adapters/RYN/export/Filenaming/Method") != kUseUserData)
            return 0;
        return TextOf(options, "adapters/RYN/export/Filenaming/UserDataNames") ==
                       TextOf(options, "adapters/RYN/export/GeometryShareNaming/UserDataNames")
                   ? kSharePerPart
                   : kShareMonolithic;
    default:
        return 0;
    }
}
} // namespace

RYNExporterSetup::RYNExporterSetup(ConfigOptionList* options, MessageLog* log)
    : RYNBase(options, log), m_setupOptions(options)
{
    m_exporter.reset(RynkEntityFactory::createCADExporter());
    RynkCADExporter* exporter = GetExporter();
    // Without options the exporter still exists but stays unconfigured; without an exporter
    // GetExporter gives null, which callers must check.
    if (!exporter || !options)
        return;

    // setOption receives the bare value without its key, so the number alone has to tell the
    // toolkit which setting is meant.
    for (const char* key : kOptionKeys)
        if (const ConfigOption* o = Find(*options, key))
            exporter->setOption(o->GetEnumValue());
    // 0 means no sharing constant applies and must not reach the exporter as if it were an option.
    if (const int sharing = SharingConstant(*options))
        exporter->setOption(sharing);
    exporter->setOption(kNodeFileNamesDirect);

    if (const ConfigOption* o = Find(*options, "adapters/RYN/RynTk/exporter/SeamSewingTol"))
        exporter->setSeamSewingTolerance(o->GetFloatValue());
    if (const ConfigOption* o = Find(*options, "adapters/RYN/RynTk/exporter/AdvancedCompressionLevel"))
        exporter->setAdvancedCompressionLevel(o->GetFloatValue());
    // ULPPrecision takes precedence: NimboPrecision is read only when the former is absent, since
    // the exporter has a single precision for both.
    const ConfigOption* precision = Find(*options, "adapters/RYN/RynTk/exporter/ULPPrecision");
    if (!precision)
        precision = Find(*options, "adapters/RYN/RynTk/exporter/NimboPrecision");
    if (precision)
        exporter->setPrecision(precision->GetFloatValue());

    const String exportPath = TextOf(*options, "adapters/RYN/RynTk/exporter/ExportPath");
    // An empty path is treated like a missing one, so it does not replace the exporter's own
    // directory.
    if (!exportPath.IsEmpty())
        exporter->setOutputDirectory(RynkString(exportPath.Data(), static_cast<int>(exportPath.Length())));
    const String commonParts = TextOf(*options, "adapters/RYN/RynTk/exporter/CommonPartsPath");
    if (!commonParts.IsEmpty())
        exporter->setCommonPartsDirectory(RynkString(commonParts.Data(), static_cast<int>(commonParts.Length())));

    const ConfigOption* levels = Find(*options, "adapters/RYN/RynTk/exporter/NumLODs");
    if (!levels)
        return;
    ApplyLevelsOfDetail(*exporter, levels->GetIntValue());

    RYNCallback* progress = GetProgressCallback();
    // The function may come from an earlier export, as the holder is shared by the process. It is
    // kept untyped and the cast checks nothing, so the host must have supplied one with the
    // StatusCallback signature. `this` goes along as an argument, so the setup object should
    // outlive the export.
    if (progress && progress->function)
        exporter->setStatusCallback(reinterpret_cast<RynkCADExporter::StatusCallback>(progress->function), this);
}

void RYNExporterSetup::ApplyLevelsOfDetail(RynkCADExporter& exporter, int levels)
{
    // A count of 0 leaves the exporter's own levels untouched instead of setting it to none.
    if (levels == 0)
        return;
    exporter.setNumLevelsOfDetail(levels);
    // Not beyond what the toolkit keeps: a mistyped count would otherwise run for ever.
    for (int level = 0; level < levels && level < RynkCADExporter::maxLevelsOfDetail; ++level)
    {
        RynkEntityRef held;
        held.reset(RynkEntityFactory::createTessParams(0, 0, 0, 0, 0, 0, 0, 0, RynkString()));
        auto* params = static_cast<RynkTessParams*>(held.get());
        // A level whose parameters cannot be created is passed over, and the following levels are
        // still set up.
        if (!params)
            continue;
        // 11 is also the number that "Simplify" sets, so the flag is reset before the keys are
        // applied; a configured value then comes after it.
        params->setFlagParameter(11, 0);
        for (const LevelKey& key : kLevelKeys)
        {
            const String name = String::Format("adapters/RYN/RynTk/exporter/LOD/%d/%s", level, key.suffix);
            // The list cannot be null here, because the constructor returns before this call when
            // it has no options. A missing key keeps the value the parameters were created with.
            if (const ConfigOption* o = m_setupOptions->Find(name))
            {
                const double value = o->GetFloatValue();
                // An "Angular" value of 30 is handed over as about 0.5236 radians, while a
                // "Chordal" value goes over unscaled.
                params->setParameter(key.parameter, static_cast<float>(key.degrees ? value * kRadiansPerDegree : value));
            }
        }
        exporter.setTessParams(level, params);
    }
}

RynkCADExporter* RYNExporterSetup::GetExporter() const
{
    return static_cast<RynkCADExporter*>(m_exporter.get());
}

} // namespace rynadapter
