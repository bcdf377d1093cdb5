#pragma once
// A fresh directory under the system's temporary directory, removed with what it holds: a suite run
// leaves nothing behind.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support
{
struct TempDir
{
    std::string path; // empty if no directory could be made

    explicit TempDir(const char* prefix = "ryntest")
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / prefix).string() + "XXXXXX";
        if (!error && mkdtemp(&pattern[0]))
            path = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
};
} // namespace test_support
