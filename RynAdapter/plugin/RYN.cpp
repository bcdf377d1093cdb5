/*
 * Dispatches the host's requests: Process reads the operation code, opens a kernel session and
 * calls the driver for that code, while unknown codes go to the base adapter. The drivers fetch
 * their inputs and outputs from numbered slots as untyped pointers and cast them, so each slot
 * must hold the type its driver expects. Release, Init and NewInstance are carried out here.
 */
#include "plugin/RYN.h"

#include "common/EntityKeepAliveList.h"
#include "kernel/KernelSessionGuard.h"
#include "plugin/Toolkit.h"
#include "ryntk/RynkEntityFactory.h"

namespace varnel_adapter
{
using namespace varnel_api;

PluginDescriptor* RYN::GetPluginDescriptor() { return rynadapter::KeptPluginDescriptor(); }

RYN::~RYN()
{
    // The descriptor is null until the host has had the plug-in described; an adapter destroyed
    // before that has nothing to sign off from.
    if (PluginDescriptor* d = rynadapter::KeptPluginDescriptor())
        d->RemoveInstance(this);
}

void RYN::Process(PluginProcessData* request)
{
    if (!request)
        return;
    const int operation = request->GetOperation();
    // Handled ahead of the guard, so that no kernel session is opened around the stopping of the
    // toolkit.
    if (operation == OperationShutdown)
    {
        rynadapter::StopToolkit();
        return;
    }

    // Every other request runs inside a kernel session; the guard closes on every way out.
    rynadapter::KernelSessionGuard guard;
    switch (operation)
    {
    case OperationRelease:
        DoRelease(request);
        break;
    case OperationAcknowledge:
    {
        void* unused = nullptr;
        request->Get(SlotResult, unused);
        request->Get(SlotConfiguration, unused);
        request->Get(SlotAcknowledge, unused);
        break;
    }
    case OperationRead:
        DoRead(this, request);
        break;
    case OperationWrite:
        DoWrite(this, request);
        break;
    case OperationLoad:
        DoLoad(this, request);
        break;
    case OperationSave:
        DoSave(this, request);
        break;
    case OperationResolve:
        DoResolve(this, request);
        break;
    case OperationIgnore:
        break;
    case OperationNewInstance:
        DoNewInstance(request);
        break;
    case OperationInit:
        DoInit(request);
        break;
    default:
        Adapter::Process(request);
        break;
    }
}

void RYN::DoRelease(PluginProcessData* request)
{
    void* slot = nullptr;
    request->Get(SlotResult, slot);
    request->Get(SlotConfiguration, slot);
    request->Get(SlotHandles, slot);
    auto* handles = static_cast<Array<Handle>*>(slot);
    if (!handles)
        return;
    for (std::size_t i = 0; i < handles->Count(); ++i)
    {
        void* pointer = (*handles)[i];
        if (!pointer)
            continue;
        try
        {
            rynadapter::ReleaseEntity(static_cast<RynkEntity*>(pointer));
        }
        catch (const Exception&)
        {
            // One bad handle does not stop the others.
        }
    }
}

void RYN::DoInit(PluginProcessData* request)
{
    void* resultSlot = nullptr;
    void* configSlot = nullptr;
    request->Get(SlotResult, resultSlot);
    request->Get(SlotConfiguration, configSlot);
    auto* config = static_cast<Configuration*>(configSlot);
    // A count other than 0 means the toolkit was already initialised, so a repeated Init changes
    // nothing and leaves the host's result untouched.
    if (!config || RynkEntityFactory::initCount() != 0)
        return;
    Result started = rynadapter::InitialiseToolkit(config);
    // The toolkit is started even when the host gave no result slot; only the report is lost then.
    if (auto* result = static_cast<Result*>(resultSlot))
        result->Merge(started);
}

void RYN::DoNewInstance(PluginProcessData* request)
{
    void* slot = nullptr;
    request->Get(SlotNewInstance, slot);
    // The slot holds the address of the host's own pointer, and the new adapter is handed over by
    // writing through it.
    auto* out = static_cast<void**>(slot);
    if (!out)
        return;
    *out = new RYN;
}

} // namespace varnel_adapter
