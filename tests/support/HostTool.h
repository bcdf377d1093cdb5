#pragma once
// The command-line host run as a user runs it, on RYN files made by the toolkit's fixture tool.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace host_tool
{
struct Outcome
{
    int status = -1;
    std::string output; // standard output and error together
};

// Any command line, its standard error with its output.
inline Outcome Command(const std::string& command)
{
    Outcome o;
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return o;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        o.output.append(buffer, n);
    int raw = pclose(p);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

inline Outcome Host(const std::string& arguments)
{
    return Command(std::string("'") + VARNEL_HOST_PATH + "' " + arguments);
}

struct ConfigFile
{
    std::string path = "host_config_" + std::to_string(getpid()) + ".txt";
    explicit ConfigFile(const char* text)
    {
        if (std::FILE* f = std::fopen(path.c_str(), "w"))
        {
            std::fputs(text, f);
            std::fclose(f);
        }
    }
    ~ConfigFile() { std::remove(path.c_str()); }
};

// A RYN file made by the toolkit's fixture tool from a text description, in a fresh directory.
struct Fixture
{
    test_support::TempDir scratch{"rynhost"};
    std::string dir = scratch.path;
    std::string file;
    explicit Fixture(const char* description)
    {
        if (dir.empty())
            return;
        const std::string text = dir + "/model.txt";
        if (std::FILE* f = std::fopen(text.c_str(), "w"))
        {
            std::fputs(description, f);
            std::fclose(f);
        }
        const std::string ryn = dir + "/model.ryn";
        if (std::system(
                ("'" + std::string(RYNTK_DUMP_PATH) + "' --make '" + text + "' '" + ryn + "'").c_str()) == 0)
            file = ryn;
    }
};
using test_support::TempDir;

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A written document without its object ids: references read "#", so that texts compare whatever ids
// the run gave.
inline std::string WithoutIds(const std::string& document)
{
    return std::regex_replace(std::regex_replace(document, std::regex(" id=\"id[0-9]+\""), ""),
                              std::regex("#id[0-9]+"), "#");
}
} // namespace host_tool
