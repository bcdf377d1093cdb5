/*
 * Runs the host with different logging settings and checks on disk whether a log file appeared.
 * The host's output and exit status are ignored, so the file is the only evidence. ReadFile
 * returns false for a missing file and true with empty content for an empty one, and the two tests
 * rest on that difference.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace
{
int RunHost(const std::string& arguments)
{
    std::string command = std::string("'") + VARNEL_HOST_PATH + "' --plugin '" + RYN_PLUGIN_PATH + "' " +
                          arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

bool ReadFile(const std::string& path, std::string& content)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return true;
}
} // namespace

// Until the converters run, a request logs nothing: the log file is made afresh and stays empty.
TEST(HostLogging, SwitchOnMakesTheLogFileForLoadAndWrite)
{
    const test_support::TempDir scratch("rynhost");
    const std::string dir = scratch.path + "/";
    ASSERT_FALSE(scratch.path.empty());
    for (const std::string& request : {"load " + dir + "model.ryn", std::string("request 2")})
    {
        std::string log = dir + "adapter.log";
        // The old text shows that the file is really started again: if the host left it alone or
        // appended to it, the content would not be empty.
        std::ofstream(log) << "left over from an earlier run\n";
        RunHost("--set adapters/RYN/logging/Switch=ON --set adapters/RYN/logging/FileName=" + log + " " +
                request);
        std::string content;
        ASSERT_TRUE(ReadFile(log, content)) << request;
        EXPECT_EQ(content, "") << request;
    }
}

TEST(HostLogging, OtherSwitchValuesOrNoSwitchMakeNoFile)
{
    const test_support::TempDir scratch("rynhost");
    const std::string dir = scratch.path + "/";
    ASSERT_FALSE(scratch.path.empty());
    std::string content;
    RunHost("--set adapters/RYN/logging/Switch=OFF --set adapters/RYN/logging/FileName=" + dir +
            "off.log request 2");
    EXPECT_FALSE(ReadFile(dir + "off.log", content));
    // The file name is given but the switch is not, so a name alone must not turn logging on.
    RunHost("--set adapters/RYN/logging/FileName=" + dir + "none.log load " + dir + "model.ryn");
    EXPECT_FALSE(ReadFile(dir + "none.log", content));
}
