#pragma once
#include <string>

#include "gelmorite/gk.h"
#include "ryntk/RynFrustrum.h"

// Files the library's roles keep in memory: the kernel bodies inside RYN files travel through them. Their
// keys never name plain files.
std::string frustrumMemoryKey();
// Data to be read under the key.
void putFrustrumMemoryFile(const std::string& key, const std::string& bytes);
// What was written under the key (header included), which then goes; false when nothing was.
bool takeFrustrumMemoryFile(const std::string& key, std::string& bytes);
void dropFrustrumMemoryFile(const std::string& key);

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
