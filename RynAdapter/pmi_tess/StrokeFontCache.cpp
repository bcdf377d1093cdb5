/*
 * Finds the stroke font of a code page in the font file and keeps it in memory for later calls.
 * GetStrokeFileFont picks the cache slot of the page and, while that slot is not loaded, has
 * LoadStrokeFont open the file, look up the page in the directory and read its chunk. The bytes
 * then go to ParseStrokeFontChunk, which checks and converts them. The returned pointer refers to
 * the slot itself, so the cache owns the font.
 */
#include "pmi_tess/StrokeFontCache.h"

#include <cstdio>
#include <memory>
#include <new>

#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "pmi_tess/PMITessFrame.h"
#include "varnel/Stream.h"

namespace rynadapter
{
namespace
{

constexpr int FirstCodePage = 101;
constexpr int CodePageCount = 5;
constexpr std::int32_t DirectoryEntries = 5;
constexpr std::int32_t StrokeFontKind = 1;

// The font may be handed out only while loaded is true; a failed load leaves it false and the font
// empty.
struct CachedFont
{
    bool loaded = false;
    StrokeFont font;
};

// Made on first use, so that loading the library runs nothing here.
CachedFont* Caches()
{
    static CachedFont caches[CodePageCount];
    return caches;
}

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The value is put together byte by byte, lowest first, so the result does not depend on the byte
// order of the machine.
bool ReadInt32(std::FILE* f, std::int32_t& value)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    const std::uint32_t u = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[3]) << 24;
    value = static_cast<std::int32_t>(u);
    return true;
}

// Rewinds after measuring, because the directory is read from the start of the file.
bool FileSize(std::FILE* f, long& size)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    size = std::ftell(f);
    return size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
}

void ReportCount(const char* field, int value)
{
    if (MessageHandler* handler = GetMessageHandler())
        handler->Debug(DBG_VARIABLE_DVALUE, field, value);
}

} // namespace

std::string StrokeFontFilePath(const varnel_api::String& directory)
{
    std::string path = directory.ToUTF8();
    if (path.empty())
        path = "./";
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path + "/WenxPMIFonts.bin";
}

bool LoadStrokeFont(const std::string& path, int codePage, StrokeFont& font, StrokeFontCountReport report)
{
    font = StrokeFont();
    // The directory comes from the configuration: a FIFO or device there must not hold the export up.
    std::string reason;
    File file(varnel_api::OpenRegularFile(path, reason));
    long fileSize = 0;
    std::int32_t entries = 0;
    if (!file || !FileSize(file.get(), fileSize) || !ReadInt32(file.get(), entries) || entries != DirectoryEntries)
        return false;
    std::int32_t offset = -1, size = -1;
    for (std::int32_t i = 0; i < entries; ++i)
    {
        std::int32_t page, kind, at, length;
        if (!ReadInt32(file.get(), page) || !ReadInt32(file.get(), kind) || !ReadInt32(file.get(), at) ||
            !ReadInt32(file.get(), length))
            return false;
        if (page == codePage && kind == StrokeFontKind)
        {
            offset = at;
            size = length;
            break;
        }
    }
    // The sum is taken in 64 bits: offset and size can each be near the 32-bit limit, and their
    // sum must not wrap past the comparison. The initial -1 values also end here when no entry
    // matched.
    if (offset < 0 || size < 0 || std::int64_t(offset) + size > fileSize ||
        std::fseek(file.get(), offset, SEEK_SET) != 0)
        return false;
    // The size comes from the file, so a failed allocation is turned into false instead of an
    // exception.
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[std::size_t(size) + 1]);
    if (!chunk || std::fread(chunk.get(), 1, std::size_t(size), file.get()) != std::size_t(size))
        return false;
    file.reset();
    return ParseStrokeFontChunk(chunk.get(), std::size_t(size), font, report);
}

const StrokeFont* GetStrokeFileFont(int codePage)
{
    if (codePage < FirstCodePage || codePage >= FirstCodePage + CodePageCount)
        return nullptr;
    CachedFont& cache = Caches()[codePage - FirstCodePage];
    if (!cache.loaded)
        cache.loaded =
            LoadStrokeFont(StrokeFontFilePath(PMITessFrame::GetFontsPath()), codePage, cache.font, ReportCount);
    return cache.loaded ? &cache.font : nullptr;
}

// Pointers handed out earlier still point at these slots, whose fonts are now empty, so callers
// must fetch the font again.
void ForgetStrokeFileFonts()
{
    for (int i = 0; i < CodePageCount; ++i)
        Caches()[i] = CachedFont();
}

} // namespace rynadapter
