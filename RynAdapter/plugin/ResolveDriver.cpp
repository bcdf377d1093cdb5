#include "plugin/RYN.h"

namespace varnel_adapter
{

void RYN::DoResolve(RYN*, varnel_api::PluginProcessData*) {}

} // namespace varnel_adapter
