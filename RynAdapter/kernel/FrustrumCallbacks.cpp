// The kernel's file and memory roles over the outermost guard's host streams.
#include "kernel/FrustrumCallbacks.h"

#include <cstdio>
#include <cstring>

#include "kernel/KernelSessionGuard.h"
#include "kernel/SchemaDirectory.h"
#include "kernel/TransmitHeader.h"
#include "varnel/Allocator.h"

namespace rynadapter
{
using varnel_api::Stream;
using varnel_api::String;

namespace
{
// The kernel passes a length with the name, so no terminating zero is relied on. A missing name or
// a length of 0 or less gives an empty text.
String KernelName(const char* name, const int* length)
{
    if (!name || !length || *length <= 0)
        return String();
    return String::FromUTF8(name, static_cast<std::size_t>(*length));
}

// The earlier role function a call for a file unknown to the registry goes to; null when there is
// none or it is our own.
template <typename F> F EarlierRole(F gk_frustrum_t::*role, F own)
{
    // Only a guard that joined a running session has earlier roles to offer. A role returned from
    // here therefore also tells the caller that the outermost guard exists.
    KernelSessionGuard* guard = KernelSessionGuard::Outermost();
    if (!guard || !guard->JoinedRunningSession())
        return nullptr;
    F earlier = guard->SavedFrustrum().*role;
    // Calling our own function as the earlier one would recurse without end.
    return earlier == own ? nullptr : earlier;
}
} // namespace

gk_frustrum_t OwnFrustrum()
{
    // Roles not set below stay null.
    gk_frustrum_t f{};
    f.start = FrustrumStart;
    f.abort = FrustrumAbort;
    f.stop = FrustrumStop;
    f.alloc = FrustrumAlloc;
    f.free = FrustrumFree;
    f.open_read = FrustrumOpenRead;
    f.open_write = FrustrumOpenWrite;
    f.close = FrustrumClose;
    f.read = FrustrumRead;
    f.write = FrustrumWrite;
    return f;
}

void FrustrumStart(int* code)
{
    *code = GK_FRU_ok;
}

void FrustrumAbort(int* code)
{
    *code = GK_FRU_ok;
}

void FrustrumStop(int* code)
{
    *code = GK_FRU_pending;
    // Streams the kernel has left open are closed here.
    if (KernelSessionGuard* guard = KernelSessionGuard::Outermost())
        guard->CloseAllStreams();
    *code = GK_FRU_ok;
}

void FrustrumAlloc(const int* nBytes, void** block, int* code)
{
    *block = *nBytes < 0 ? nullptr : varnel_api::Allocator::allocate(static_cast<std::size_t>(*nBytes));
    *code = *block ? GK_FRU_ok : GK_FRU_no_memory;
}

void FrustrumFree(const int*, void** block, int* code)
{
    // The block must come from FrustrumAlloc, which uses the same allocator.
    varnel_api::Allocator::deallocate(*block);
    *code = GK_FRU_ok;
}

void FrustrumOpenRead(const int* guise, const int* format, const char* name, const int* nameLength,
                      const int* skipHeader, int* streamId, int* code)
{
    *code = GK_FRU_pending;
    *streamId = -1;
    KernelSessionGuard* guard = KernelSessionGuard::Outermost();
    String fileName = KernelName(name, nameLength);
    Stream* stream = nullptr;
    if (auto earlier = EarlierRole(&gk_frustrum_t::open_read, &FrustrumOpenRead))
    {
        // The guard needs no null check, as EarlierRole has found a role through it. A result
        // below 0 means the file is not one of ours, and the whole call goes to the earlier role
        // with its arguments unchanged.
        if (guard->FindOrOpenStream(fileName, Stream::ModeRead, stream, true) < 0)
            return earlier(guise, format, name, nameLength, skipHeader, streamId, code);
    }
    // Done after the hand-over above, so an earlier role sees the kernel's own name. Only the name
    // and its ending are put in lower case, not the directory: "SCH_A" becomes "sch_a.sch_txt"
    // behind SchemaDirectory.
    if (*guise == GK_GUISE_schema)
        fileName = SchemaDirectory + (fileName + String(".sch_txt")).LowerCase();
    if (guard)
        *streamId = guard->FindOrOpenStream(fileName, Stream::ModeRead, stream, false);
    if (!stream)
    {
        *code = GK_FRU_open_failed;
        return;
    }
    // A stream that cannot be positioned stays registered under the id given.
    *code = (*skipHeader == 1 && !SkipTransmitHeader(*stream)) ? GK_FRU_header : GK_FRU_ok;
}

void FrustrumOpenWrite(const int* guise, const int* format, const char* name, const int* nameLength,
                       const char* part2, const int* part2Length, int* streamId, int* code)
{
    *code = GK_FRU_pending;
    *streamId = -1;
    // FrustrumWrite makes the same test, so the data that follows for such a file is also accepted
    // and dropped.
    if (*guise != GK_GUISE_transmit)
    {
        // Only transmit files are kept; what comes for the others is dropped.
        *code = GK_FRU_ok;
        return;
    }
    KernelSessionGuard* guard = KernelSessionGuard::Outermost();
    const String fileName = KernelName(name, nameLength);
    Stream* stream = nullptr;
    if (auto earlier = EarlierRole(&gk_frustrum_t::open_write, &FrustrumOpenWrite))
    {
        if (guard->FindOrOpenStream(fileName, Stream::ModeWrite, stream, true) < 0)
            return earlier(guise, format, name, nameLength, part2, part2Length, streamId, code);
    }
    if (guard)
        *streamId = guard->FindOrOpenStream(fileName, Stream::ModeWrite, stream, false);
    if (!stream)
    {
        *code = GK_FRU_header;
        return;
    }
    // The header goes in before the kernel writes anything. Its text belongs to this function and
    // has to go back to the adapter's allocator.
    if (char* header = FormatTransmitHeader(*format, *guise, part2, *part2Length))
    {
        stream->Write(header, std::strlen(header), 1, 0);
        varnel_api::Allocator::deallocate(header);
    }
    *code = GK_FRU_ok;
}

void FrustrumClose(const int* guise, const int* streamId, const int* action, int* code)
{
    KernelSessionGuard* guard = KernelSessionGuard::Outermost();
    StreamInfo* info = guard ? guard->FindStream(*streamId) : nullptr;
    if (!info)
    {
        if (auto earlier = EarlierRole(&gk_frustrum_t::close, &FrustrumClose))
            return earlier(guise, streamId, action, code);
        *code = GK_FRU_close_failed;
        return;
    }
    *code = GK_FRU_ok;
    Stream* stream = info->stream;
    const String name = info->name;
    // A file is removed only if it is a transmit file, the kernel asks to discard it, the stream
    // was open for writing and the name is known. A file that was merely read is thus never
    // deleted.
    const bool discard = *guise == GK_GUISE_transmit && *action == GK_CLOSE_discard &&
                         (stream->GetMode() & Stream::ModeWrite) && !name.IsEmpty();
    // The stream, its name and the decision are taken from the entry before it is forgotten, as
    // info must not be used afterwards. The registry lets go of the stream before it is deleted,
    // so that it does not keep a dangling pointer.
    guard->ForgetStream(*streamId);
    // Closed before it is removed, so that nothing is flushed into a file that should be gone.
    delete stream;
    // A file that cannot be removed turns the success set above into a failure.
    if (discard && std::remove(name.ToUTF8().c_str()) != 0)
        *code = GK_FRU_close_failed;
}

void FrustrumRead(const int* guise, const int* streamId, const int* maxBytes, char* buffer, int* nRead,
                  int* code)
{
    *code = GK_FRU_pending;
    *nRead = 0;
    KernelSessionGuard* guard = KernelSessionGuard::Outermost();
    StreamInfo* info = guard ? guard->FindStream(*streamId) : nullptr;
    if (!info)
    {
        if (auto earlier = EarlierRole(&gk_frustrum_t::read, &FrustrumRead))
            return earlier(guise, streamId, maxBytes, buffer, nRead, code);
        *code = GK_FRU_read_failed;
        return;
    }
    // Fewer bytes than asked for still count as success. Only a count of 0 is reported as the end
    // of the file, and that includes a request for 0 bytes.
    if (*maxBytes > 0)
        *nRead = static_cast<int>(info->stream->Read(buffer, static_cast<std::size_t>(*maxBytes), 1, 0));
    *code = *nRead != 0 ? GK_FRU_ok : GK_FRU_end_of_file;
}

void FrustrumWrite(const int* guise, const int* streamId, const int* nBytes, const char* buffer, int* code)
{
    *code = GK_FRU_pending;
    // Tested before the stream is looked up, because FrustrumOpenWrite gives these files no stream
    // and their id is -1.
    if (*guise != GK_GUISE_transmit)
    {
        *code = GK_FRU_ok;
        return;
    }
    KernelSessionGuard* guard = KernelSessionGuard::Outermost();
    StreamInfo* info = guard ? guard->FindStream(*streamId) : nullptr;
    if (!info)
    {
        if (auto earlier = EarlierRole(&gk_frustrum_t::write, &FrustrumWrite))
            return earlier(guise, streamId, nBytes, buffer, code);
        *code = GK_FRU_write_failed;
        return;
    }
    // A count of 0 or less never reaches the stream and is answered with GK_FRU_write_failed.
    const bool written =
        *nBytes > 0 && info->stream->Write(buffer, static_cast<std::size_t>(*nBytes), 1, 0) != 0;
    *code = written ? GK_FRU_ok : GK_FRU_write_failed;
}

} // namespace rynadapter
