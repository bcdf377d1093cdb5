#pragma once
#include "gelmorite/gk.h"
#include "kernel/StreamInfo.h"
#include "varnel/Containers.h"

namespace rynadapter
{

// Keeps a kernel session running for a request and routes the kernel's files through host streams.
// The first guard of the process starts the session; none stops it. Only the outermost guard of a
// request does anything: the kernel's callbacks reach it through Outermost().
class KernelSessionGuard
{
public:
    // Raises varnel_api::Exception (code 2) when the kernel refuses a registration or the start.
    KernelSessionGuard();
    ~KernelSessionGuard();
    KernelSessionGuard(const KernelSessionGuard&) = delete;
    KernelSessionGuard& operator=(const KernelSessionGuard&) = delete;

    static KernelSessionGuard* Outermost();
    // From the exit hook: gives the kernel back what an outermost guard still holds registered, and
    // frees the delta store, which goes with the library.
    static void ReleaseAtExit();

    // The registered stream of that name, or (unless lookOnly) a newly opened FileStream; -1 when none.
    int FindOrOpenStream(const varnel_api::String& name, int mode, varnel_api::Stream*& out, bool lookOnly);
    // An empty name is replaced, in the caller's string too, by the stream's address.
    int RegisterStream(varnel_api::Stream* stream, varnel_api::String& name);
    StreamInfo* FindStream(int id);
    // Removes the entry without deleting its stream, which the caller then owns.
    void ForgetStream(int id);
    void CloseAllStreams();

    const gk_frustrum_t& SavedFrustrum() const { return m_savedFrustrum; }
    bool JoinedRunningSession() const { return m_joinedRunningSession != 0; }
    std::size_t NumberOfStreams() const { return m_streams.Count(); }

private:
    void Restore();

    gk_error_cbs_t m_savedErrorCallbacks{};
    gk_frustrum_t m_savedFrustrum{};
    int m_joinedRunningSession = 0;
    varnel_api::Map<int, StreamInfo> m_streams;
    int m_lastStreamId = 0;
};

// A static object whose destructor runs ReleaseAtExit at unload.
struct KernelSessionExitHook
{
    ~KernelSessionExitHook() { KernelSessionGuard::ReleaseAtExit(); }
};

} // namespace rynadapter
