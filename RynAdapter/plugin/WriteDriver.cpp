#include "messages/LoggingSetup.h"
#include "plugin/RYN.h"

namespace varnel_adapter
{
using namespace varnel_api;

// TODO(export driver): locale switch, progress callback, toolkit start, the writer, the nested Save
// and the texture pass still to come; only the message handler and logging set-ups are in place.
void RYN::DoWrite(RYN*, PluginProcessData* request)
{
    void* slot = nullptr;
    request->Get(SlotConfiguration, slot);
    auto* config = static_cast<Configuration*>(slot);
    rynadapter::SetupMessageHandler(config);
    rynadapter::SetupLogging(config);
}

// TODO(save driver): toolkit start before the logging set-up, the directory and file-name rules and
// the export still to come; only the logging set-up for a ".ryn" location is in place.
void RYN::DoSave(RYN* adapter, PluginProcessData* request)
{
    Pointer location;
    if (adapter)
        adapter->ConstructPointer(location);
    if (!location.GetFileName().LowerCase().EndsWith(String(".ryn")))
        return;
    void* slot = nullptr;
    request->Get(SlotConfiguration, slot);
    rynadapter::SetupLogging(static_cast<Configuration*>(slot));
}

} // namespace varnel_adapter
