#include "DovFile.h"

#include <cstdio>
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
    g_file = std::fopen(std::string(name, static_cast<std::size_t>(*length)).c_str(), "wb");
    *stream = 1;
    *code = g_file ? GK_FRU_ok : GK_FRU_open_failed;
}

void Write(const int*, const int*, const int* n, const char* buffer, int* code)
{
    const std::size_t bytes = static_cast<std::size_t>(*n);
    *code = g_file && std::fwrite(buffer, 1, bytes, g_file) == bytes ? GK_FRU_ok : GK_FRU_write_failed;
}

void Close(const int*, const int*, const int*, int* code)
{
    *code = g_file && std::fclose(g_file) == 0 ? GK_FRU_ok : GK_FRU_close_failed;
    g_file = nullptr;
}
} // namespace

bool DovFile::Transmit(const Object& document, const std::string& path, std::string& error)
{
    std::vector<gk_tag_t> tags;
    for (const Handle& h : CollectRunTimeHandles(document))
        if (h.GetType() == String("DOV") && m_index.emplace(h.GetTag(), static_cast<int>(tags.size())).second)
            tags.push_back(h.GetTag());
    if (tags.empty())
        return true;
    const std::size_t slash = path.rfind('/');
    m_file = slash == std::string::npos ? path : path.substr(slash + 1);

    gk_frustrum_t saved{};
    GK_SESSION_ask_frustrum(&saved);
    gk_frustrum_t roles = saved;
    roles.open_write = OpenWrite;
    roles.write = Write;
    roles.close = Close;
    GK_SESSION_register_frustrum(&roles);
    const gk_transmit_o_t options{GK_FORMAT_text};
    const gk_code_t code = GK_PART_transmit(static_cast<int>(tags.size()), tags.data(), path.c_str(), &options);
    GK_SESSION_register_frustrum(&saved);
    if (code != GK_OK)
    {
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
