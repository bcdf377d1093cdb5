/*
 * Carries out the adapter's write and save requests. A write turns the first VARNEL object into a
 * RYN hierarchy and passes it on in a nested Save request; a save settles the file names, checks
 * them and exports. The nested request shares the outer result and configuration, so its errors
 * reach the original caller. Small scope objects undo the process-wide switches on each return
 * path. Surface mappings come after the Save because they need the file name it left on the node.
 */
#include <clocale>
#include <cstring>
#include <string>

#include "common/EntityKeepAliveList.h"
#include "common/RynkEntityRef.h"
#include "common/StringConversions.h"
#include "config/ConfigOption.h"
#include "config/ConfigurationKeys.h"
#include "config/OptionSchema.h"
#include "messages/LoggingSetup.h"
#include "plugin/ProgressCallback.h"
#include "plugin/RYN.h"
#include "plugin/RYNExporterSetup.h"
#include "plugin/SaveRules.h"
#include "plugin/Toolkit.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel/Object.h"
#include "writer/RYNWriter.h"
#include "writer/SurfaceMapping.h"

namespace varnel_adapter
{
using namespace varnel_api;

namespace
{
constexpr int kOption28 = 28;
constexpr int kExportFailed = 2;

// Switches the character-type locale from "C" to the user's for the request, and back on every exit.
class UserCtypeLocale
{
public:
    UserCtypeLocale()
    {
        // A null locale name only queries. A locale other than "C" was chosen by the host and is
        // kept; m_switched then stays false and the destructor does nothing.
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        if (current && std::strcmp(current, "C") == 0)
            m_switched = std::setlocale(LC_CTYPE, "") != nullptr;
    }
    ~UserCtypeLocale()
    {
        if (m_switched)
            std::setlocale(LC_CTYPE, "C");
    }
    UserCtypeLocale(const UserCtypeLocale&) = delete;
    UserCtypeLocale& operator=(const UserCtypeLocale&) = delete;

private:
    bool m_switched = false;
};

// Switches option 28 back on, when the toolkit environment switched it off, on every exit.
class Option28Restore
{
public:
    explicit Option28Restore(bool switchedOff) : m_switchedOff(switchedOff) {}
    ~Option28Restore()
    {
        // During a write the outer object holds true, while the nested Save finds the option
        // already 0 and holds false. So the option returns to 1 only when the whole write ends,
        // not between the Save and the surface mappings.
        if (m_switchedOff)
            RynkEnvironment::setOption(kOption28, 1);
    }
    Option28Restore(const Option28Restore&) = delete;
    Option28Restore& operator=(const Option28Restore&) = delete;

private:
    bool m_switchedOff;
};

String ConfigText(const Configuration* config, const char* key)
{
    // Stays empty without a configuration, so callers' comparisons with "TRUE" simply fail.
    String text;
    if (config)
        config->Get(String(key), text);
    return text;
}

template <typename T> T* Slot(PluginProcessData* request, int index)
{
    // The cast is unchecked: T must be the type the requester put into that slot. Callers test for
    // null.
    void* pointer = nullptr;
    request->Get(index, pointer);
    return static_cast<T*>(pointer);
}

RynkString ToolkitPath(const String& path)
{
    // Paths go over as they are: the replacements made for old file formats belong to texts.
    return RynkString(path.Data(), static_cast<int>(path.Length()));
}
} // namespace

void RYN::DoWrite(RYN* adapter, PluginProcessData* request)
{
    // Declared first, so destroyed last: the user's locale holds until every other local of the
    // request is gone.
    UserCtypeLocale locale;
    Result local;
    Result* resultSlot = Slot<Result>(request, SlotResult);
    // Without a result slot the errors go to a local that is dropped on return, which spares null
    // tests below.
    Result& result = resultSlot ? *resultSlot : local;
    auto* config = Slot<Configuration>(request, SlotConfiguration);
    rynadapter::SetupMessageHandler(config);

    void* progress = nullptr;
    if (config && config->Get(String("adapters/RYN/export/ProgressReportingFunctions"),
                              String("Callback functions"), progress))
    {
        int status = 0;
        rynadapter::SetProgressFunction(rynadapter::GetProgressCallback(), progress, status);
    }

    auto* handles = Slot<Array<Handle>>(request, SlotHandles);
    result.Merge(rynadapter::SetupLogging(config));
    result.Merge(rynadapter::InitialiseToolkit(config));
    // Tests the merged result, so an error from the logging setup, or one the caller's result
    // already held, also ends the write. Option 28 has not been touched yet.
    if (!result.Ok())
        return;
    Option28Restore option28(rynadapter::SetToolkitEnvironment(config));
    rynadapter::ConfigOptionList options;
    rynadapter::BuildConfigOptions(options, config);
    result.Merge(rynadapter::CheckConfigurationKeys(options, config));

    Object* object = handles && !handles->IsEmpty() ? HandleObject((*handles)[0]) : nullptr;
    if (!object)
    {
        result.AddError(kExportFailed, 3, String("Nothing to export: handle 0 holds no VARNEL object"));
        return;
    }
    rynadapter::RYNWriter writer(&options, rynadapter::GetProcessMessageLog());
    RynkUnitHierarchy* made = nullptr;
    result.Merge(writer.Export(object, made));
    // The writer's reference; the keep-alive list holds another one while the Save runs.
    RynkEntityRef root;
    // Taken over before the null test, so that each later return gives the reference back.
    root.reset(made);
    // Decided by the pointer, not by the result: a hierarchy made despite reported errors is still
    // saved.
    if (!made)
    {
        result.AddError(kExportFailed, 3,
                        String("Nothing to save: the export made no RYN hierarchy of the ") +
                            object->GetClassName());
        return;
    }

    Array<Handle> working;
    // The type name must be "RYN", as DoSave refuses a handle of another type.
    working.Append(Handle(made, String("RYN")));
    rynadapter::KeepEntityAlive(made);
    {
        PluginProcessData save(OperationSave);
        save.Set(SlotResult, &result);
        save.Set(SlotConfiguration, config);
        save.Set(SlotHandles, &working);
        adapter->Process(&save);
    }

    if (ConfigText(config, "adapters/RYN/export/Textures/SurfaceMapping") == String("TRUE"))
    {
        Pointer location;
        adapter->ConstructPointer(location);
        const String directory = rynadapter::MappingDirectory(
            location.GetPath(), ConfigText(config, "adapters/RYN/RynTk/exporter/ExportPath"));
        // Read only now, since the Save may have renamed the node.
        RynkString fileName;
        made->getFileName(fileName);
        String name;
        rynadapter::ToVARNELString(fileName, name);
        if (!writer.GetMappingGeometryMap().IsEmpty())
            result.Merge(rynadapter::ApplySurfaceMappings(directory, name, writer.GetMappingGeometryMap()));
    }
    rynadapter::ReleaseEntity(made);
}

void RYN::DoSave(RYN* adapter, PluginProcessData* request)
{
    Result local;
    Result* resultSlot = Slot<Result>(request, SlotResult);
    Result& result = resultSlot ? *resultSlot : local;
    auto* config = Slot<Configuration>(request, SlotConfiguration);
    auto* handles = Slot<Array<Handle>>(request, SlotHandles);

    // Kept apart from the shared result, which in a nested Save may already hold errors of the
    // export; only a failed start stops here.
    Result started = rynadapter::InitialiseToolkit(config);
    Option28Restore option28(rynadapter::SetToolkitEnvironment(config));
    if (!started.Ok())
    {
        result.Merge(started);
        return;
    }

    Pointer location;
    if (adapter)
        adapter->ConstructPointer(location);
    const String fileName = location.GetFileName();
    const String directory = rynadapter::SaveDirectory(location.GetFullPath());
    // Compared in lower case, so "GEAR.RYN" passes too.
    if (!fileName.LowerCase().EndsWith(String(".ryn")))
    {
        result.AddError(kExportFailed, 3,
                        String("Not saved: the file name '") + fileName + String("' does not end with .ryn"));
        return;
    }

    result.Merge(rynadapter::SetupLogging(config));
    rynadapter::ConfigOptionList options;
    rynadapter::BuildConfigOptions(options, config);
    rynadapter::RYNExporterSetup setup(&options, rynadapter::GetProcessMessageLog());
    RynkCADExporter* exporter = setup.GetExporter();
    if (!exporter)
    {
        result.AddError(kExportFailed, 3, String("Failed to export RYN: the toolkit made no exporter"));
        return;
    }
    // With no directory the exporter's own setting stands, and the length check below counts the
    // configured ExportPath instead.
    if (!directory.IsEmpty())
        exporter->setOutputDirectory(ToolkitPath(directory));

    // The type name is tested before the cast, because the handle's pointer carries no type of its
    // own.
    RynkEntity* entity = handles && handles->Count() == 1 && (*handles)[0].GetType() == String("RYN")
                             ? static_cast<RynkEntity*>((*handles)[0].GetPointer())
                             : nullptr;
    if (!entity || !(entity->isOfType(RynkTypeId::Assembly) || entity->isOfType(RynkTypeId::Part)))
    {
        result.AddError(kExportFailed, 3,
                        String("Not saved: Save takes exactly one handle of a RYN assembly or part"));
        return;
    }
    auto* node = static_cast<RynkUnitHierarchy*>(entity);

    RynkString saveName = ToolkitPath(fileName);
    RynkString own;
    const rynadapter::ConfigOption* honour = options.Find(String("adapters/RYN/export/HonorSaveAsName"));
    // The node's own name wins only when the option exists with value 0 and the node has a name;
    // otherwise the requested name is used.
    if (honour && honour->GetEnumValue() == 0 && node->getFileName(own) == 1)
        saveName = own;
    // Must precede the placing of parts, which compares a marked root's name with the directory to
    // leave the root where it is.
    node->setFileName(saveName);

    // An empty setting counts as "TRUE": only another value turns the part directory off.
    const String directoryForParts = ConfigText(config, "adapters/RYN/export/DirectoryForParts");
    if (config && node->isOfType(RynkTypeId::Assembly) &&
        ConfigText(config, "adapters/RYN/export/FileFormat") == String("PER_PART") &&
        (directoryForParts.IsEmpty() || directoryForParts == String("TRUE")) && saveName.length() > 0)
    {
        // Drops the four units of ".ryn": "gear.ryn" gives the directory "gear", and a part
        // "bolt.ryn" becomes "gear/bolt.ryn". A name shorter than four units gives an empty
        // directory.
        const std::u16string& units = saveName.units();
        rynadapter::PlacePartFilesInDirectory(
            node, RynkString(units.substr(0, units.size() >= 4 ? units.size() - 4 : 0)));
    }
    // Placing clears the marks itself, but it runs only for per-part assemblies; this clears the
    // root's mark in the other cases.
    node->removeAttribByName(RynkString("ForceFileCreation::"));

    // Checked after placing, so the part directory counts: "C:/out" (6) and "gear/bolt.ryn" (13)
    // make 19, below 260. With 6 for the directory, a name of 253 passes and one of 254 fails.
    const std::size_t length = rynadapter::DirectoryLengthForCheck(
        directory, ConfigText(config, "adapters/RYN/RynTk/exporter/ExportPath"));
    const Result names = rynadapter::CheckFileNames(length, node);
    if (!names.Ok())
    {
        result.Merge(names);
        return;
    }
    // No return may come between this and the restore, so a failed export only records its error
    // and carries on.
    rynadapter::InstallToolkitFrustrum();
    if (!exporter->exportHierarchy(node))
    {
        String reason;
        rynadapter::ToVARNELString(exporter->lastError(), reason);
        result.AddError(kExportFailed, 3, String("Failed to export RYN: ") + reason);
    }
    rynadapter::RestoreKernelFrustrum();
}

} // namespace varnel_adapter
