#include "messages/LoggingSetup.h"
#include "plugin/RYN.h"

namespace varnel_adapter
{
using namespace varnel_api;

// TODO(load driver): toolkit start, environment and the import still to come; only the logging set-up
// for a request with a location is in place.
void RYN::DoLoad(RYN* adapter, PluginProcessData* request)
{
    Pointer location;
    if (adapter)
        adapter->ConstructPointer(location);
    if (location.GetFullPath().IsEmpty())
        return;
    void* config = nullptr;
    request->Get(SlotConfiguration, config);
    rynadapter::SetupLogging(static_cast<Configuration*>(config));
}

} // namespace varnel_adapter
