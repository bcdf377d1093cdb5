// The host streams a guard holds open for the kernel, by stream id.
#include <cstdint>

#include "kernel/KernelSessionGuard.h"

namespace rynadapter
{
using varnel_api::FileStream;
using varnel_api::Stream;
using varnel_api::String;

// Lookup goes by exact name, so opening a name again while it is registered returns the first
// stream and its id, and mode is not looked at.
int KernelSessionGuard::FindOrOpenStream(const String& name, int mode, Stream*& out, bool lookOnly)
{
    for (auto& entry : m_streams)
    {
        if (entry.second.name == name)
        {
            out = entry.second.stream;
            return entry.first;
        }
    }
    // A failed look-up leaves out untouched, whereas a failed open sets it to null.
    if (lookOnly)
        return -1;
    auto* file = new FileStream;
    if (!file || !file->Open(name, mode))
    {
        delete file;
        out = nullptr;
        return -1;
    }
    out = file;
    // RegisterStream may rewrite the name it is given, so it gets a copy.
    String registered = name;
    return RegisterStream(file, registered);
}

int KernelSessionGuard::RegisterStream(Stream* stream, String& name)
{
    // Ids run on from the guard's seed; -1 is what callers read as "no stream".
    std::uint32_t next = static_cast<std::uint32_t>(m_lastStreamId) + 1u;
    // Unsigned arithmetic lets the id wrap: after 0xFFFFFFFE comes 0xFFFFFFFF, which is -1 as an
    // int, so it is stepped over to 0.
    if (next == 0xFFFFFFFFu)
        ++next;
    m_lastStreamId = static_cast<int>(next);
    if (name.IsEmpty())
        name = String::Format("0x%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(stream)));
    StreamInfo info;
    info.stream = stream;
    info.name = name;
    m_streams.Add(m_lastStreamId, info);
    return m_lastStreamId;
}

StreamInfo* KernelSessionGuard::FindStream(int id)
{
    return m_streams.Find(id);
}

void KernelSessionGuard::ForgetStream(int id)
{
    m_streams.Remove(id);
}

void KernelSessionGuard::CloseAllStreams()
{
    // StreamInfo has no destructor to free its stream, so this must come before the entries are
    // dropped.
    for (auto& entry : m_streams)
        delete entry.second.stream;
    m_streams.Clear();
}

} // namespace rynadapter
