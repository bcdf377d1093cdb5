// Each test runs in a fresh directory of its own, since the kernel opens files by bare name.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class InTempDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ryn-kernel-XXXXXX";
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process: it is put back first, so that the
        // process does not stand in a deleted directory.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }

    static std::string FileText(const std::string& name)
    {
        // A file that cannot be opened gives an empty string, just as an empty file does.
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& name, const std::string& text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }

private:
    std::filesystem::path m_dir, m_previous;
};
