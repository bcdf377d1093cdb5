#pragma once
#include "varnel/Plugin.h"

namespace varnel_adapter
{

// The request codes of Process.
enum ProcessOperation
{
    OperationRead = 1,
    OperationWrite = 2,
    OperationAcknowledge = 3,
    OperationLoad = 4,
    OperationSave = 5,
    OperationResolve = 6,
    OperationRelease = 7,
    OperationIgnore = 8,
    OperationNewInstance = 9,
    OperationInit = 10,
    OperationShutdown = 11
};

// The adapter. It carries no state of its own: every object shares the process-wide state.
class RYN : public varnel_api::Adapter
{
public:
    RYN() = default;
    varnel_api::PluginDescriptor* GetPluginDescriptor() override;
    ~RYN() override;
    void Process(varnel_api::PluginProcessData* request) override;

    // The drivers; each takes the adapter object the request came through and the request.
    static void DoRead(RYN* adapter, varnel_api::PluginProcessData* request);
    static void DoWrite(RYN* adapter, varnel_api::PluginProcessData* request);
    static void DoLoad(RYN* adapter, varnel_api::PluginProcessData* request);
    static void DoSave(RYN* adapter, varnel_api::PluginProcessData* request);
    static void DoResolve(RYN* adapter, varnel_api::PluginProcessData* request);
    static void DoRelease(varnel_api::PluginProcessData* request);
    static void DoInit(varnel_api::PluginProcessData* request);
    static void DoNewInstance(varnel_api::PluginProcessData* request);
};

} // namespace varnel_adapter

namespace rynadapter
{
// Registration with the host: the link node's describe function, the properties and instance
// functions it hands over, and the descriptor the host described the plug-in with.
int DescribePlugin(void* descriptor);
void SetPluginProperties(varnel_api::PluginDescriptor* descriptor, varnel_api::Configuration* properties);
void* CreateAdapterInstance();
varnel_api::PluginDescriptor* KeptPluginDescriptor();

// Set by Read for the duration of the Load it nests.
extern bool NestedLoad;
} // namespace rynadapter
