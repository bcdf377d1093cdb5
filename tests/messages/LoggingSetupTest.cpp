/*
 * Checks how SetupLogging turns the keys under adapters/RYN/logging into the process-wide message
 * log, and where messages go afterwards. A test fills a Configuration, calls SetupLogging and then
 * looks at GetProcessMessageLog, or sends a message through LogThrough and reads the log file or
 * the captured standard output. The log outlasts the call that made it, so the order of the setup
 * calls within a test is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/RYNBase.h"
#include "support/TempDir.h"
#include "messages/LoggingSetup.h"
#include "messages/MessageLog.h"

using namespace rynadapter;
using varnel_api::Configuration;
using varnel_api::Result;

// Each test runs in a process of its own, so the process-wide log starts out empty in each.
namespace
{
std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Opening for reading creates nothing, so asking does not change the answer.
bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The base is handed the process log as it is at this moment, so SetupLogging has to come first.
// The collected result is dropped; only what reaches the log matters.
void LogThrough(int id, const char* a, int b)
{
    RYNBase base(nullptr, GetProcessMessageLog());
    Result collected;
    base.ReportError(collected, id, a, b);
}
} // namespace

TEST(SetupLogging, WithoutTheSwitchKeyThereIsNoLog)
{
    Configuration config;
    // A file name alone does not start a log.
    config.Set("adapters/RYN/logging/FileName", "ignored.log");
    SetupLogging(&config);
    SetupLogging(nullptr);
    EXPECT_EQ(GetProcessMessageLog(), nullptr);
}

TEST(SetupLogging, AnotherSwitchValueMakesAFreshStreamlessLogEachTime)
{
    Configuration config;
    // The switch value is case-sensitive: "on" is not "ON". It gives a log without streams, and
    // the ErrorLevel of 3 is not taken over.
    config.Set("adapters/RYN/logging/Switch", "on");
    config.Set("adapters/RYN/logging/ErrorLevel", "3");
    SetupLogging(&config);
    MessageLog* first = GetProcessMessageLog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ErrorStream(), nullptr);
    EXPECT_EQ(first->ErrorLevel(), 0);
    SetupLogging(&config);
    EXPECT_NE(GetProcessMessageLog(), first);

    Configuration without;
    MessageLog* second = GetProcessMessageLog();
    // Without the switch key the present log stays, whereas another "on" would replace it.
    SetupLogging(&without);
    EXPECT_EQ(GetProcessMessageLog(), second);

    testing::internal::CaptureStdout();
    LogThrough(4, "Writer.cpp", 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "New Failed File = Writer.cpp line = 9\n");
}

TEST(SetupLogging, OnOpensTheFileOnceForTheProcess)
{
    const test_support::TempDir scratch("rynlog");
    const std::string dir = scratch.path + "/";
    ASSERT_FALSE(scratch.path.empty());
    {
        // The inner block closes the file, so the old line is on disk before SetupLogging opens
        // it. The log must then start out empty.
        std::ofstream stale(dir + "first.log");
        stale << "stale\n";
    }
    Configuration config;
    config.Set("adapters/RYN/logging/Switch", "ON");
    config.Set("adapters/RYN/logging/FileName", (dir + "first.log").c_str());
    config.Set("adapters/RYN/logging/InfoLevel", "2");
    config.Set("adapters/RYN/logging/WarningLevel", "x");
    SetupLogging(&config);
    MessageLog* log = GetProcessMessageLog();
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->ErrorStream(), nullptr);
    EXPECT_EQ(log->InfoStream(), log->ErrorStream());
    EXPECT_EQ(log->DebugStream(), log->ErrorStream());
    // ErrorLevel is not set and comes out as 1, an unset DebugLevel as 0. The "x" for WarningLevel
    // is no number and also gives 0.
    EXPECT_EQ(log->ErrorLevel(), 1);
    EXPECT_EQ(log->WarningLevel(), 0);
    EXPECT_EQ(log->InfoLevel(), 2);
    EXPECT_EQ(log->DebugLevel(), 0);
    EXPECT_EQ(Contents(dir + "first.log"), "");

    // Later requests change nothing, whatever their switch.
    Configuration again;
    again.Set("adapters/RYN/logging/Switch", "ON");
    again.Set("adapters/RYN/logging/FileName", (dir + "second.log").c_str());
    SetupLogging(&again);
    again.Set("adapters/RYN/logging/Switch", "OFF");
    SetupLogging(&again);
    EXPECT_EQ(GetProcessMessageLog(), log);
    EXPECT_FALSE(Exists(dir + "second.log"));

    LogThrough(4, "hidden.cpp", 1); // level 0, below the error threshold
    LogThrough(9, "kind", 5);
    // The exact comparison shows that the first message was held back. The file is read while the
    // log still exists, so a message has to be written through at once.
    EXPECT_EQ(Contents(dir + "first.log"), "Unexpected Case kind = 5\n");
}

TEST(SetupLogging, OnWithoutFileNameUsesTheDefaultName)
{
    const test_support::TempDir scratch("rynlog");
    ASSERT_FALSE(scratch.path.empty());
    // The default name has no directory, so the test moves into the scratch directory to find the
    // file there.
    ASSERT_EQ(chdir(scratch.path.c_str()), 0);
    const std::string dir = scratch.path + "/";
    Configuration config;
    config.Set("adapters/RYN/logging/Switch", "ON");
    SetupLogging(&config);
    EXPECT_TRUE(Exists(dir + "RYNAdapter.log"));
    EXPECT_NE(GetProcessMessageLog()->ErrorStream(), nullptr);
}

TEST(SetupLogging, AFileThatCannotOpenSendsTheLogToStandardOutput)
{
    Configuration config;
    config.Set("adapters/RYN/logging/Switch", "ON");
    config.Set("adapters/RYN/logging/FileName", "/nonexistent-directory/x.log");
    // Lowers the threshold from the 1 that applies without this key, so that it does not hold back
    // the message below.
    config.Set("adapters/RYN/logging/ErrorLevel", "0");
    SetupLogging(&config);
    ASSERT_NE(GetProcessMessageLog(), nullptr);
    EXPECT_EQ(GetProcessMessageLog()->ErrorStream(), nullptr);
    testing::internal::CaptureStdout();
    LogThrough(6, "Reader.cpp", 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Node Lookup Failed File = Reader.cpp line = 40\n");
}

TEST(SetupLogging, AFIFOIsRefusedAsTheLogFileInsteadOfBlockingTheRequest)
{
    const test_support::TempDir dir("rynlog");
    const std::string fifo = dir.file("log.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Configuration config;
    config.Set("adapters/RYN/logging/Switch", "ON");
    config.Set("adapters/RYN/logging/FileName", fifo.c_str());
    // If the open blocks, SIGALRM ends the process after 30 seconds and the test fails instead of
    // hanging. alarm(0) cancels the timer once the call is back.
    alarm(30); // opened for writing without a reader, it blocked for ever
    Result result = SetupLogging(&config);
    alarm(0);
    // The refusal is reported in the returned result, and a log without a stream is still set up.
    ASSERT_EQ(result.Errors().Count(), 1u);
    EXPECT_EQ(result.Errors()[0].text.ToUTF8(), "The log file '" + fifo + "' cannot be opened: nothing is logged to it");
    EXPECT_EQ(GetProcessMessageLog()->ErrorStream(), nullptr);
}
