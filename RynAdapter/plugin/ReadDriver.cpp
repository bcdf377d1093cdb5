#include "config/ConfigOption.h"
#include "config/ConfigurationKeys.h"
#include "config/OptionSchema.h"
#include "common/EntityKeepAliveList.h"
#include "common/StringConversions.h"
#include "messages/LoggingSetup.h"
#include "plugin/RYN.h"
#include "plugin/RYNImporterSetup.h"
#include "plugin/Toolkit.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
bool NestedLoad = false;
} // namespace rynadapter

namespace varnel_adapter
{
using namespace varnel_api;

void RYN::DoLoad(RYN* adapter, PluginProcessData* request)
{
    void* resultSlot = nullptr;
    void* configSlot = nullptr;
    void* handlesSlot = nullptr;
    request->Get(SlotResult, resultSlot);
    request->Get(SlotConfiguration, configSlot);
    request->Get(SlotHandles, handlesSlot);
    auto* config = static_cast<Configuration*>(configSlot);
    auto* handles = static_cast<Array<Handle>*>(handlesSlot);

    Pointer location;
    if (adapter)
        adapter->ConstructPointer(location);
    const String path = location.GetFullPath();
    if (path.IsEmpty())
        return;

    Result local;
    Result& result = resultSlot ? *static_cast<Result*>(resultSlot) : local;
    result.Merge(rynadapter::SetupLogging(config));
    result.Merge(rynadapter::InitialiseToolkit(config));
    const bool option28Off = rynadapter::SetToolkitEnvironment(config);
    // A file path is handed over as it is: the replacements made for old file formats belong to texts,
    // and would open another file.
    const RynkString rynkPath(path.Data(), static_cast<int>(path.Length()));
    if (!result.Ok())
    {
        if (option28Off)
            RynkEnvironment::setOption(28, 1);
        return;
    }

    rynadapter::ConfigOptionList options;
    rynadapter::BuildConfigOptions(options, config);
    if (!rynadapter::NestedLoad)
        result.Merge(rynadapter::CheckConfigurationKeys(options, config));
    RynkHierarchy* root = nullptr;
    String reason;
    {
        rynadapter::RYNImporterSetup setup(&options, rynadapter::GetProcessMessageLog());
        rynadapter::InstallToolkitFrustrum();
        if (RynkCADImporter* importer = setup.GetImporter())
        {
            root = importer->importFile(rynkPath);
            if (!root)
                rynadapter::ToVARNELString(importer->lastError(), reason);
        }
        if (root)
            rynadapter::KeepEntityAlive(root);
        rynadapter::RestoreKernelFrustrum();
        if (option28Off)
            RynkEnvironment::setOption(28, 1);
    }

    if (!root)
    {
        // Reported for the host's own Load too: a failure must not look like success without a handle.
        result.AddError(2, 3,
                        String("Failed to import RYN ") + path + (reason.IsEmpty() ? String() : String(": ") + reason));
        return;
    }
    if (handles)
        handles->Append(Handle(root, "RYN"));
    else
        rynadapter::ReleaseEntity(root);
    // The keep-alive list holds the reference that the host's handle stands for.
    root->unref();
}

} // namespace varnel_adapter
