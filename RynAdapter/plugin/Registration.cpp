#include "plugin/RYN.h"

namespace rynadapter
{
namespace
{
varnel_api::PluginDescriptor* g_descriptor = nullptr;
}

int DescribePlugin(void* descriptor)
{
    if (!descriptor)
        return 0;
    auto* d = static_cast<varnel_api::PluginDescriptor*>(descriptor);
    d->SetType(1);
    d->SetName("RYN");
    d->SetBase(varnel_api::Adapter::GetStaticPluginDescriptor());
    d->SetInstanceFunction(CreateAdapterInstance);
    d->SetPropertiesFunction(SetPluginProperties);
    g_descriptor = d;
    return 1;
}

void SetPluginProperties(varnel_api::PluginDescriptor*, varnel_api::Configuration* properties)
{
    if (!properties)
        return;
    properties->Set("FORMAT", "RYN");
    properties->Set("DESCRIPTION", "RYN Format");
    properties->Set("FILE_EXTENSIONS", "ryn");
    // Fixed text that hosts have always been given.
    properties->Set("BUILD_DATE", "Jan 25 2019");
}

void* CreateAdapterInstance()
{
    // The class's own operator new comes from the host allocator and yields null when it fails.
    return new varnel_adapter::RYN;
}

varnel_api::PluginDescriptor* KeptPluginDescriptor() { return g_descriptor; }

} // namespace rynadapter
