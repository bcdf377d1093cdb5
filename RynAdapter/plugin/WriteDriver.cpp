#include "plugin/RYN.h"

namespace varnel_adapter
{

void RYN::DoWrite(RYN*, varnel_api::PluginProcessData*) {}
void RYN::DoSave(RYN*, varnel_api::PluginProcessData*) {}

} // namespace varnel_adapter
