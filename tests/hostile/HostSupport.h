#pragma once
// varnel-host run as a user runs it, on files made in a fresh directory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace hostile
{
struct Outcome
{
    int status = -1;
    std::string output; // standard output and error together
};

// A shell command's standard output (and error, when the command sends it there) and exit status.
inline Outcome Shell(const std::string& command)
{
    Outcome o;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return o;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        o.output.append(buffer, n);
    const int raw = pclose(p);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

// Bounded in time, so that a request that blocks fails the test instead of hanging it.
inline Outcome Host(const std::string& arguments)
{
    return Shell(std::string("timeout 60 '") + VARNEL_HOST_PATH + "' --plugin '" + RYN_PLUGIN_PATH + "' " + arguments +
               " 2>&1");
}

using test_support::TempDir;

inline void WriteText(const std::string& path, const std::string& text)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Files in a directory tree, one relative path a line, sorted.
inline std::string Listing(const std::string& directory)
{
    return Shell("cd '" + directory + "' && find . -mindepth 1 | sort").output;
}

// A document of views and instances (`elements`) in one instance graph.
inline std::string Document(const std::string& rootRefs, const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document id=\"d\">\n<ProductDef id=\"p\" name=\"P\">\n"
           "<InstanceGraph id=\"g\" rootRefs=\"" +
           rootRefs + "\">\n" + elements + "</InstanceGraph>\n</ProductDef>\n</Document>\n";
}

// `levels` assemblies, each placing the next once; the last is a part.
inline std::string ChainDocument(int levels)
{
    std::string elements;
    for (int k = 0; k < levels; ++k)
    {
        const std::string n = std::to_string(k);
        elements += "<ProductRevisionView id=\"v" + n + "\" name=\"V" + n + "\"" +
                    (k + 1 < levels ? " instanceRefs=\"#i" + std::to_string(k + 1) + "\" type=\"assembly\"" : "") +
                    "/>\n";
    }
    for (int k = 0; k < levels; ++k)
    {
        const std::string n = std::to_string(k);
        elements += "<Instance id=\"i" + n + "\" partRef=\"#v" + n + "\"/>\n";
    }
    return Document("#i0", elements);
}
} // namespace hostile
