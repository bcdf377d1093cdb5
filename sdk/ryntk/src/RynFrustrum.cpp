/*
 * Serves the kernel's file calls from disk files or from byte strings in memory, chosen by the
 * prefix of the name. An open enters the file in a shared table under a new number, and reads,
 * writes and closes look that number up. Written files begin with a short text header, which an
 * open for reading skips on request. Bytes written to memory go to a registered callback if the
 * key has one, otherwise into the map from which they can be read. FileRolesScope puts these
 * functions into the kernel session and restores the earlier set when it ends.
 */
#include "ryntk/RynFrustrum.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "RynFrustrumMemory.h"
#include "RynkRegularFile.h"
#include "gelmorite/gk.h"

namespace
{
constexpr char kFirstLine[] = "**RYN930 TRANSMIT\n";
constexpr char kEndLine[] = "**END_OF_HEADER\n";
// A header that goes on longer than this is not ours.
constexpr long kMaxHeaderBytes = 4096;
// Names and keys longer than this are refused rather than copied.
constexpr int kMaxName = 4096;
constexpr int kMaxOpen = 64;

struct OpenFile
{
    std::FILE* file = nullptr; // null for a memory file
    std::string name;
    bool writing = false;
    std::size_t position = 0; // memory files
};

const char kMemoryPrefix[] = "\x01ryn930-memory:";

bool isMemoryKey(const std::string& key)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the key is
    // not scanned.
    return key.rfind(kMemoryPrefix, 0) == 0;
}

std::map<std::string, std::string>& memoryFiles()
{
    // The map is allocated once and not deleted, so it can still be used while other static
    // objects are destroyed at exit.
    static auto* held = new std::map<std::string, std::string>;
    return *held;
}

std::map<std::string, FrustrumBytes>& streamedFiles()
{
    static auto* held = new std::map<std::string, FrustrumBytes>;
    return *held;
}

// Written bytes of a memory file: to its stream when it has one, else kept.
bool putMemoryBytes(const std::string& key, const char* bytes, std::size_t size)
{
    // A key with a stream leaves nothing in memoryFiles, so its bytes cannot be opened for reading
    // afterwards.
    auto stream = streamedFiles().find(key);
    if (stream != streamedFiles().end())
        return stream->second(bytes, size);
    memoryFiles()[key].append(bytes, size);
    return true;
}

// Where the data begins after our header; 0 without one, npos when the header does not end.
std::size_t afterHeader(const std::string& data)
{
    if (data.rfind(kFirstLine, 0) != 0)
        return 0;
    // With the part-2 text "abc" the lines take 18, 6 and 16 bytes: the end line is found at 24
    // and the data begins at 40.
    const std::size_t end = data.find(kEndLine);
    if (end == std::string::npos || end > static_cast<std::size_t>(kMaxHeaderBytes))
        return std::string::npos;
    return end + std::strlen(kEndLine);
}

std::map<int, OpenFile>& files()
{
    static auto* open = new std::map<int, OpenFile>;
    return *open;
}

// Numbers start at 1, so the -1 stored by a failed open names no stream.
int g_nextId = 1;
// The transmit file last opened for reading: schema files are looked for beside it.
std::string g_readingFrom;

// The name is given by its length and needs no terminator. One with a zero byte inside is refused,
// since the C file functions would stop there and open another path.
bool nameOf(const char* name, const int* length, std::string& out)
{
    if (!name || !length || *length <= 0 || *length > kMaxName)
        return false;
    out.assign(name, static_cast<std::size_t>(*length));
    return out.find('\0') == std::string::npos;
}

// Key "SCH_12" with "/data/a.txt" last opened gives "/data/sch_12.sch_txt"; with no known
// directory the bare file name is used.
std::string schemaPath(const std::string& key)
{
    std::string file;
    for (char c : key)
        file.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    file += ".sch_txt";
    std::string::size_type slash = g_readingFrom.rfind('/');
    return slash == std::string::npos ? file : g_readingFrom.substr(0, slash + 1) + file;
}

// Positions the file after our header; a file without one is left at its start.
bool skipHeader(std::FILE* file)
{
    char line[256];
    if (!std::fgets(line, sizeof line, file))
        return std::feof(file) != 0; // an empty file has no header to skip
    // The first line was data, so the file goes back to its start for the kernel to read it whole.
    if (std::strcmp(line, kFirstLine) != 0)
        return std::fseek(file, 0, SEEK_SET) == 0;
    // The position is tested before each line, which bounds the search in a file whose end line is
    // absent.
    while (std::ftell(file) <= kMaxHeaderBytes && std::fgets(line, sizeof line, file))
        if (std::strcmp(line, kEndLine) == 0)
            return true;
    return false;
}

// The limit of kMaxOpen is not tested here; both opens do that before they call.
int enter(std::FILE* file, const std::string& name, bool writing, std::size_t position = 0)
{
    if (g_nextId <= 0)
        g_nextId = 1;
    int id = g_nextId++;
    files()[id] = OpenFile{file, name, writing, position};
    return id;
}

// Closes the file; a written one that is discarded goes.
bool closeOne(const OpenFile& open, bool discard)
{
    if (!open.file)
    {
        // A memory file closed normally keeps its bytes under the key, ready to be opened for
        // reading.
        if (open.writing && discard)
            memoryFiles().erase(open.name);
        return true;
    }
    // Buffered bytes may reach the disk only now, so a failing fclose means that the written file
    // may be incomplete.
    bool ok = std::fclose(open.file) == 0;
    // The removal stands first in the condition so that it is tried even when closing failed.
    if (open.writing && discard)
        ok = std::remove(open.name.c_str()) == 0 && ok;
    return ok;
}

void closeAll(bool discardWritten)
{
    for (auto& entry : files())
        closeOne(entry.second, discardWritten);
    files().clear();
}

// The pointer leads into the table and is dead once that entry is erased.
OpenFile* find(const int* stream)
{
    if (!stream)
        return nullptr;
    auto it = files().find(*stream);
    return it == files().end() ? nullptr : &it->second;
}
} // namespace

void startFileFrustrum(int* code)
{
    *code = GK_FRU_ok;
}

void abortFileFrustrum(int* code)
{
    // An abort also deletes the files still open for writing, while a stop closes them and keeps
    // them.
    closeAll(true);
    *code = GK_FRU_ok;
}

void stopFileFrustrum(int* code)
{
    closeAll(false);
    *code = GK_FRU_ok;
}

// The stream and code are set to failure first, so a plain return reports a failed open.
void openReadFrustrumFile(const int* guise, const int*, const char* name, const int* nameLength,
                          const int* skip, int* stream, int* code)
{
    *stream = -1;
    *code = GK_FRU_open_failed;
    std::string key;
    if (!nameOf(name, nameLength, key) || files().size() >= static_cast<std::size_t>(kMaxOpen))
        return;
    const bool schema = guise && *guise == GK_GUISE_schema;
    if (isMemoryKey(key))
    {
        // Bodies inside RYN files come with the kernel's own schema.
        auto held = memoryFiles().find(key);
        if (schema || held == memoryFiles().end())
            return;
        const std::size_t start = skip && *skip == 1 ? afterHeader(held->second) : 0;
        if (start == std::string::npos)
        {
            *code = GK_FRU_header;
            return;
        }
        *stream = enter(nullptr, key, false, start);
        *code = GK_FRU_ok;
        return;
    }
    const std::string path = schema ? schemaPath(key) : key;
    std::string reason;
    std::FILE* file = rynk_format::openRegularFile(path, reason);
    if (!file)
        return;
    if (skip && *skip == 1 && !skipHeader(file))
    {
        std::fclose(file);
        *code = GK_FRU_header;
        return;
    }
    // Opening a schema leaves the remembered path alone, as further schemas are looked for beside
    // the transmit file.
    if (!schema)
        g_readingFrom = path;
    *stream = enter(file, path, false);
    *code = GK_FRU_ok;
}

void openWriteFrustrumFile(const int*, const int*, const char* name, const int* nameLength, const char* part2,
                           const int* part2Length, int* stream, int* code)
{
    *stream = -1;
    *code = GK_FRU_open_failed;
    std::string path;
    if (!nameOf(name, nameLength, path) || files().size() >= static_cast<std::size_t>(kMaxOpen))
        return;
    std::string extra;
    if (part2 && part2Length && *part2Length > 0 && *part2Length <= kMaxName)
        extra.assign(part2, static_cast<std::size_t>(*part2Length));
    // The part-2 data is one line of the header: line ends in it would end the header early.
    for (char& c : extra)
        if (c == '\n' || c == '\r')
            c = ' ';
    // Part-2 text "abc" makes the second line "**abc". Both ways of skipping the header look for
    // these exact first and last lines, so the three must change together.
    const std::string header = std::string(kFirstLine) + "**" + extra + "\n" + kEndLine;
    if (isMemoryKey(path))
    {
        // Written bytes are appended, so the old content has to go before the new header is put.
        memoryFiles().erase(path);
        if (!putMemoryBytes(path, header.data(), header.size()))
        {
            *code = GK_FRU_write_failed;
            return;
        }
        *stream = enter(nullptr, path, true);
        *code = GK_FRU_ok;
        return;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
    {
        std::fclose(file);
        // A file with half a header is not left behind.
        std::remove(path.c_str());
        *code = GK_FRU_write_failed;
        return;
    }
    *stream = enter(file, path, true);
    *code = GK_FRU_ok;
}

void closeFrustrumFile(const int*, const int* stream, const int* action, int* code)
{
    OpenFile* open = find(stream);
    if (!open)
    {
        *code = GK_FRU_close_failed;
        return;
    }
    // The entry is copied because erasing it from the table destroys what `open` points to, and
    // the close still needs the handle and name.
    const OpenFile closing = *open;
    files().erase(*stream);
    const bool ok = closeOne(closing, action && *action == GK_CLOSE_discard);
    // Once the transmit file is closed, schema names no longer resolve to its directory.
    if (!closing.writing && closing.name == g_readingFrom)
        g_readingFrom.clear();
    *code = ok ? GK_FRU_ok : GK_FRU_close_failed;
}

void readFromFrustrumFile(const int*, const int* stream, const int* maxBytes, char* buffer, int* nRead, int* code)
{
    *nRead = 0;
    OpenFile* open = find(stream);
    if (!open || open->writing || !buffer || !maxBytes || *maxBytes < 0)
    {
        *code = GK_FRU_read_failed;
        return;
    }
    if (!open->file)
    {
        const std::string& data = memoryFiles()[open->name];
        // With 100 bytes held, position 90 and room for 64, this gives 10. The next call gives 0
        // and reports the end of the file.
        const std::size_t n =
            std::min(static_cast<std::size_t>(*maxBytes), data.size() - std::min(data.size(), open->position));
        data.copy(buffer, n, open->position);
        open->position += n;
        *nRead = static_cast<int>(n);
        *code = n == 0 && *maxBytes > 0 ? GK_FRU_end_of_file : GK_FRU_ok;
        return;
    }
    std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(*maxBytes), open->file);
    *nRead = static_cast<int>(n);
    if (n == 0 && std::ferror(open->file))
        *code = GK_FRU_read_failed;
    else
        *code = n == 0 && *maxBytes > 0 ? GK_FRU_end_of_file : GK_FRU_ok;
}

void writeToFrustrumFile(const int*, const int* stream, const int* nBytes, const char* buffer, int* code)
{
    OpenFile* open = find(stream);
    // A write of zero bytes is accepted even without a buffer.
    if (!open || !open->writing || !nBytes || *nBytes < 0 || (*nBytes > 0 && !buffer))
    {
        *code = GK_FRU_write_failed;
        return;
    }
    const std::size_t n = static_cast<std::size_t>(*nBytes);
    if (!open->file)
    {
        *code = putMemoryBytes(open->name, buffer, n) ? GK_FRU_ok : GK_FRU_write_failed;
        return;
    }
    *code = std::fwrite(buffer, 1, n, open->file) == n ? GK_FRU_ok : GK_FRU_write_failed;
}

std::string frustrumMemoryKey()
{
    static unsigned long next = 0;
    return kMemoryPrefix + std::to_string(++next);
}

void putFrustrumMemoryFile(const std::string& key, const std::string& bytes)
{
    // Earlier bytes under the key are replaced, unlike those of a write, which are appended.
    memoryFiles()[key] = bytes;
}

void dropFrustrumMemoryFile(const std::string& key)
{
    memoryFiles().erase(key);
    streamedFiles().erase(key);
}

void streamFrustrumMemoryFile(const std::string& key, FrustrumBytes take)
{
    // Register the callback before the key is opened for writing, because the open itself already
    // sends the header.
    streamedFiles()[key] = std::move(take);
}

FileRolesScope::FileRolesScope()
{
    GK_SESSION_ask_frustrum(&m_saved);
    // Starting from the frustrum found keeps the entries that are not replaced below.
    gk_frustrum_t roles = m_saved;
    roles.start = startFileFrustrum;
    roles.abort = abortFileFrustrum;
    roles.stop = stopFileFrustrum;
    roles.open_read = openReadFrustrumFile;
    roles.open_write = openWriteFrustrumFile;
    roles.close = closeFrustrumFile;
    roles.read = readFromFrustrumFile;
    roles.write = writeToFrustrumFile;
    GK_SESSION_register_frustrum(&roles);
}

FileRolesScope::~FileRolesScope()
{
    // Nested scopes have to end in reverse order, or an outer one's frustrum would be replaced by
    // a stale copy.
    GK_SESSION_register_frustrum(&m_saved);
}

int openFrustrumFiles()
{
    return static_cast<int>(files().size());
}
