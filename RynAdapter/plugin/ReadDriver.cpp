#include "plugin/RYN.h"

namespace varnel_adapter
{

void RYN::DoRead(RYN*, varnel_api::PluginProcessData*) {}
void RYN::DoLoad(RYN*, varnel_api::PluginProcessData*) {}

} // namespace varnel_adapter
