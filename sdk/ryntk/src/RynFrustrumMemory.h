#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "gelmorite/gk.h"
#include "ryntk/RynFrustrum.h"

// Files the library's roles keep in memory: the kernel bodies inside RYN files travel through them. Their
// keys never name plain files.
std::string frustrumMemoryKey();
// Data to be read under the key.
void putFrustrumMemoryFile(const std::string& key, const std::string& bytes);
void dropFrustrumMemoryFile(const std::string& key);
// Bytes written under the key (header included) go to `take` as they come and are not kept; a false
// answer fails the write. Dropping the key ends it.
using FrustrumBytes = std::function<bool(const char* bytes, std::size_t size)>;
void streamFrustrumMemoryFile(const std::string& key, FrustrumBytes take);

// The library's file roles in the kernel's frustrum for the scope; the frustrum found comes back after it.
class FileRolesScope
{
public:
    FileRolesScope();
    ~FileRolesScope();
    FileRolesScope(const FileRolesScope&) = delete;
    FileRolesScope& operator=(const FileRolesScope&) = delete;

private:
    gk_frustrum_t m_saved{};
};
