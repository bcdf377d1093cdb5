#include "kernel/KernelSessionGuard.h"

#include <cstdint>

#include "kernel/DeltaStore.h"
#include "kernel/FrustrumCallbacks.h"
#include "varnel/Result.h"

namespace rynadapter
{
namespace
{
// Set for exactly the life of the outermost guard of a request.
KernelSessionGuard* g_outermost = nullptr;

template <typename F> void FillEmpty(F& role, F own)
{
    if (!role)
        role = own;
}
} // namespace

KernelSessionGuard* KernelSessionGuard::Outermost()
{
    return g_outermost;
}

KernelSessionGuard::KernelSessionGuard()
{
    if (g_outermost)
        return; // nested request: the outer guard serves the kernel
    g_outermost = this;
    m_lastStreamId = static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));

    GK_SESSION_ask_frustrum(&m_savedFrustrum);
    GK_ERROR_ask_callbacks(&m_savedErrorCallbacks);
    double precision = 0;
    m_joinedRunningSession = GK_SESSION_ask_precision(&precision) == GK_ERR_not_started ? 0 : 1;

    gk_frustrum_t frustrum = OwnFrustrum();
    gk_error_cbs_t errors{};
    errors.handler = KernelErrorHandler;
    if (m_joinedRunningSession)
    {
        // Whatever the host registered stays; only empty roles get ours.
        const gk_frustrum_t own = frustrum;
        frustrum = m_savedFrustrum;
        FillEmpty(frustrum.start, own.start);
        FillEmpty(frustrum.abort, own.abort);
        FillEmpty(frustrum.stop, own.stop);
        FillEmpty(frustrum.alloc, own.alloc);
        FillEmpty(frustrum.free, own.free);
        FillEmpty(frustrum.open_read, own.open_read);
        FillEmpty(frustrum.open_write, own.open_write);
        FillEmpty(frustrum.close, own.close);
        FillEmpty(frustrum.read, own.read);
        FillEmpty(frustrum.write, own.write);
        if (m_savedErrorCallbacks.handler)
            errors = m_savedErrorCallbacks;
    }

    const char* failure = nullptr;
    if (GK_SESSION_register_frustrum(&frustrum) != GK_OK)
        failure = "GK_SESSION_register_frustrum failed";
    else if (GK_ERROR_register_callbacks(&errors) != GK_OK)
        failure = "GK_ERROR_register_callbacks failed";
    else if (!m_joinedRunningSession)
    {
        DeltaStoreInit(1);
        const gk_delta_cbs_t deltas{DeltaOpenForWrite, DeltaOpenForRead, DeltaClose,
                                    DeltaWrite,        DeltaRead,        DeltaDelete};
        GK_DELTA_register_callbacks(&deltas);
        gk_session_start_o_t options{};
        options.version = 1;
        options.journal = nullptr;
        options.user_fields = 0;
        options.rollback = 1;
        if (GK_SESSION_start(&options) != GK_OK)
            failure = "GK_SESSION_start failed";
    }
    if (failure)
    {
        // No kernel callback may reach a guard that never came to be; the next request tries again.
        Restore();
        throw varnel_api::Exception(2, failure);
    }
}

KernelSessionGuard::~KernelSessionGuard()
{
    if (g_outermost != this)
        return;
    // Files the kernel left open are closed, so that what was written reaches the disk.
    CloseAllStreams();
    Restore();
}

void KernelSessionGuard::Restore()
{
    g_outermost = nullptr;
    GK_SESSION_register_frustrum(&m_savedFrustrum);
    GK_ERROR_register_callbacks(&m_savedErrorCallbacks);
}

void KernelSessionGuard::ReleaseAtExit()
{
    // The guard belongs to the stack of its request: it is given up, not freed.
    if (g_outermost)
        g_outermost->Restore();
    DeltaStoreRelease();
}

} // namespace rynadapter
