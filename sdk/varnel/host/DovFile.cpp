/*
 * Moves kernel bodies between a document and a text transmit file, and translates between body
 * tags and names such as "FILE#INDEX". Transmit() fills m_index and m_file, from which Name()
 * answers afterwards; Find() goes the other way and keeps the bodies of each file it has received.
 * Both make their kernel call through WithFileRoles(), which puts the file functions here in place
 * for that call. Those functions share the single g_file, so such calls must not overlap.
 */
#include "DovFile.h"

#include <cstdio>
#include <sys/stat.h>
#include <vector>

#include "gelmorite/gk.h"

using namespace varnel_api;

namespace
{
// The kernel reaches files through the frustrum: these roles write and read plain files for one call.
std::FILE* g_file = nullptr;

void OpenWrite(const int*, const int*, const char* name, const int* length, const char*, const int*, int* stream,
               int* code)
{
    // The name comes with its length, so it is copied into a string that ends in the null fopen
    // needs.
    g_file = std::fopen(std::string(name, static_cast<std::size_t>(*length)).c_str(), "wb");
    *stream = 1;
    *code = g_file ? GK_FRU_ok : GK_FRU_open_failed;
}

void Write(const int*, const int*, const int* n, const char* buffer, int* code)
{
    const std::size_t bytes = static_cast<std::size_t>(*n);
    *code = g_file && std::fwrite(buffer, 1, bytes, g_file) == bytes ? GK_FRU_ok : GK_FRU_write_failed;
}

// Buffered bytes may reach the disk only in fclose, so a full disk can show up here after every
// Write went well.
void Close(const int*, const int*, const int*, int* code)
{
    *code = g_file && std::fclose(g_file) == 0 ? GK_FRU_ok : GK_FRU_close_failed;
    g_file = nullptr;
}

void OpenRead(const int* guise, const int*, const char* name, const int* length, const int*, int* stream, int* code)
{
    // One file at a time: the host keeps no schema files, so the kernel's own schema holds.
    if (*guise != GK_GUISE_transmit)
    {
        *code = GK_FRU_open_failed;
        // Leaves g_file as it is, so a refused request does not disturb a file already open.
        return;
    }
    const std::string path(name, static_cast<std::size_t>(*length));
    struct stat info{};
    // Only regular files: a device or a pipe must not hold the host up.
    g_file = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? std::fopen(path.c_str(), "rb") : nullptr;
    *stream = 1;
    *code = g_file ? GK_FRU_ok : GK_FRU_open_failed;
}

// End of file is reported only when nothing was read: 5000 bytes read with a max of 4096 give
// 4096, then 904, then the end.
void Read(const int*, const int*, const int* max, char* buffer, int* n, int* code)
{
    *n = g_file ? static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(*max), g_file)) : 0;
    *code = !g_file || std::ferror(g_file) ? GK_FRU_read_failed : *n == 0 ? GK_FRU_end_of_file : GK_FRU_ok;
}

// Runs a kernel call with these file roles in place of the session's.
template <typename Call> gk_code_t WithFileRoles(Call call)
{
    gk_frustrum_t saved{};
    GK_SESSION_ask_frustrum(&saved);
    // Starts from the session's own roles, so those not replaced below keep working.
    gk_frustrum_t roles = saved;
    roles.open_read = OpenRead;
    roles.open_write = OpenWrite;
    roles.read = Read;
    roles.write = Write;
    roles.close = Close;
    GK_SESSION_register_frustrum(&roles);
    const gk_code_t code = call();
    GK_SESSION_register_frustrum(&saved);
    // Closes a file the kernel opened but did not close, so that the next call starts with none.
    if (g_file)
    {
        std::fclose(g_file);
        g_file = nullptr;
    }
    return code;
}
} // namespace

bool DovFile::Find(const std::string& directory, const std::string& name, int& tag, std::string& reason)
{
    // The last '#' divides the name, so a file name may hold one itself: "a#b#3" is body 3 of
    // "a#b".
    const std::size_t hash = name.rfind('#');
    const std::string file = hash == std::string::npos ? std::string() : name.substr(0, hash);
    const std::string index = hash == std::string::npos ? std::string() : name.substr(hash + 1);
    // Refusing '/' and ".." keeps the file in the given directory, and at most 9 digits keep the
    // index within what stoul can return.
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos || index.empty() ||
        index.size() > 9 || index.find_first_not_of("0123456789") != std::string::npos)
    {
        reason = "a transmit file name and a body index beside the document expected";
        return false;
    }
    auto found = m_received.find(file);
    if (found == m_received.end())
    {
        const std::string path = directory.empty() ? file : directory + "/" + file;
        // The bodies are read before the adapter has seen a request: the host starts the session then.
        double precision = 0;
        if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
        {
            gk_session_start_o_t start{};
            start.version = 1;
            GK_SESSION_start(&start);
        }
        int n = 0;
        gk_tag_t* parts = nullptr;
        const gk_receive_o_t options{GK_FORMAT_text};
        const gk_code_t code = WithFileRoles([&] { return GK_PART_receive(path.c_str(), &options, &n, &parts); });
        if (code != GK_OK)
        {
            // Nothing is stored for a file that failed, so a later name with the same file tries
            // it again.
            reason = "the kernel bodies of " + path + " cannot be read (code " + std::to_string(code) + ")";
            return false;
        }
        // The tags are copied, since the kernel's array is freed next.
        found = m_received.emplace(file, std::vector<int>(parts, parts + n)).first;
        GK_MEMORY_free(parts);
    }
    const std::size_t i = static_cast<std::size_t>(std::stoul(index));
    // Indexes count from 0: with 3 bodies, 2 is the last one accepted.
    if (i >= found->second.size())
    {
        reason = file + " holds " + std::to_string(found->second.size()) + " bodies";
        return false;
    }
    tag = found->second[i];
    return true;
}

bool DovFile::Transmit(const Object& document, const std::string& path, std::string& error)
{
    std::vector<gk_tag_t> tags;
    // A body met again is not inserted again, so it is transmitted once. Tags 40, 52, 40 give 40
    // position 0 and 52 position 1, the order in which the kernel gets them.
    for (const Handle& h : CollectRunTimeHandles(document))
        if (h.GetType() == String("DOV") && m_index.emplace(h.GetTag(), static_cast<int>(tags.size())).second)
            tags.push_back(h.GetTag());
    if (tags.empty())
        return true;
    const std::size_t slash = path.rfind('/');
    m_file = slash == std::string::npos ? path : path.substr(slash + 1);

    const gk_transmit_o_t options{GK_FORMAT_text};
    const gk_code_t code = WithFileRoles(
        [&] { return GK_PART_transmit(static_cast<int>(tags.size()), tags.data(), path.c_str(), &options); });
    if (code != GK_OK)
    {
        // Without this, Name() would give names for bodies that are in no file.
        m_index.clear();
        error = "the kernel bodies cannot be written to " + path + " (code " + std::to_string(code) + ")";
        return false;
    }
    return true;
}

std::string DovFile::Name(const Handle& handle) const
{
    if (handle.GetType() != String("DOV"))
        return std::string();
    auto it = m_index.find(handle.GetTag());
    return it == m_index.end() ? std::string() : m_file + "#" + std::to_string(it->second);
}
