#include "plugin/Toolkit.h"

#include <cstdlib>

#include "gelmorite/GelmorSupt.h"
#include "ryntk/RynkEntityFactory.h"

namespace rynadapter
{
namespace
{
bool g_toolkitStarted = false;
bool g_kernelShared = false;
} // namespace

varnel_api::Result InitialiseToolkit(const varnel_api::Configuration&) { return varnel_api::Result(); }

void StopToolkit()
{
    if (!g_toolkitStarted)
        return;
    try
    {
        if (!g_kernelShared)
            GelmorSupt::fini(false);
        RynkEntityFactory::fini();
    }
    catch (...)
    {
        // Also runs from an exit hook, which may not throw.
        std::abort();
    }
    g_toolkitStarted = false;
    g_kernelShared = false;
}

bool ToolkitStarted() { return g_toolkitStarted; }
bool KernelShared() { return g_kernelShared; }

} // namespace rynadapter
