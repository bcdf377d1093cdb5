/*
 * Checks how message ids become printed or delivered text. MakeHandler builds a handler from the
 * built-in catalogue, the suppression table and an optional override file; reports then go through
 * the level switches to a callback if one is set, and otherwise to standard output. The setup
 * tests drive the same path from a Configuration, and the last group covers the process-wide
 * signal switch and signal actions. Received texts, the current handler and the signal state live
 * as long as the process, so the exact comparisons count on a test starting without leftovers from
 * another.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "messages/LoggingSetup.h"
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "messages/MessageTextMap.h"
#include "messages/SignalHandler.h"
#include "ryntk/RynkInfo.h"
#include "support/TempDir.h"

using namespace rynadapter;
using varnel_api::Configuration;

namespace
{
// Indexed by sink: 0 debug, 1 info, 2 warning, 3 error. The sinks are plain functions because the
// handler takes function pointers, so they can only record into a global. The lists only grow:
// nothing here empties them, and an exact comparison needs them empty at the start of its test.
std::vector<std::string> g_received[4];
void DebugSink(const char* text)
{
    g_received[0].push_back(text);
}
void InfoSink(const char* text)
{
    g_received[1].push_back(text);
}
void WarningSink(const char* text)
{
    g_received[2].push_back(text);
}
void ErrorSink(const char* text)
{
    g_received[3].push_back(text);
}

// Builds a handler through CreateMessageHandler, which also makes it the one GetMessageHandler
// returns. A null overrideFile leaves the catalogue texts as they are.
MessageHandler* MakeHandler(const char* overrideFile = nullptr)
{
    return CreateMessageHandler(MessageCatalogue, MessageCatalogueCount, MessageSuppressionTable,
                                MessageSuppressionCount, overrideFile, "FALSE");
}

// Returns the format stored for an id, not a merged message. Get hands over a malloc'ed copy,
// which is freed here once it is in the string; starting from null keeps the conversion and the
// free defined even if Get stored nothing.
std::string Format(const MessageHandler& handler, const char* id)
{
    char* text = nullptr;
    handler.Formats().Get(id, text);
    std::string s = text ? text : "(null)";
    std::free(text);
    return s;
}

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file, so a reader given the returned path sees the whole content.
std::string WriteFile(const test_support::TempDir& dir, const std::string& name, const std::string& content)
{
    std::string path = dir.file(name);
    std::ofstream(path) << content;
    return path;
}
} // namespace

// The catalogue is a flat array of pairs: row r has its id at 2r and its text at 2r + 1. With 23
// rows the last pair is at 44 and 45, so the count is of rows, not of array elements.
TEST(MessageCatalogue, RowsKeepTheirExactTexts)
{
    ASSERT_EQ(MessageCatalogueCount, 23);
    EXPECT_STREQ(MessageCatalogue[0], "RYNA_BEGIN_CONVERT");
    EXPECT_STREQ(MessageCatalogue[1], "Conversion of %s to %s (beginning). Name = %s.");
    EXPECT_STREQ(MessageCatalogue[7], "\nCreating RynkTriStripSet for %s.");
    EXPECT_STREQ(MessageCatalogue[11], "Conversion of %s to %s (complete).  Name = %s.");
    EXPECT_STREQ(MessageCatalogue[44], "DBG_VARIABLE_DXVALUE");
    // This format reads two arguments, %d and then %x, so a caller has to pass the same value
    // twice.
    EXPECT_STREQ(MessageCatalogue[45], "%s has a value of: %d [%x]");
    EXPECT_STREQ(RYNA_TESSELLARION_TIME, "RYNA_TESSELLARION_TIME");
}

// Traces one key through Put, Remove and Put again. The second Put of "A" is ignored while the key
// exists; after Remove the same text is accepted.
TEST(MessageTextMap, PutKeepsTheFirstTextAndGetAlwaysGivesAFreeableCopy)
{
    MessageTextMap map;
    map.Put("A", "one");
    map.Put("A", "two");
    char* text = nullptr;
    EXPECT_TRUE(map.Get("A", text));
    EXPECT_STREQ(text, "one");
    std::free(text);
    map.Remove("A");
    map.Remove("missing");
    map.Put("A", "two");
    EXPECT_TRUE(map.Get("A", text));
    EXPECT_STREQ(text, "two");
    std::free(text);
    // A failed Get must still overwrite the pointer: text holds an address that was just freed, so
    // leaving it alone would make the free below a double free.
    EXPECT_FALSE(map.Get("B", text));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    std::free(text);
}

TEST(MessageHandler, ReportsGoToCallbacksOrStandardOutput)
{
    MessageHandler* handler = MakeHandler();
    ASSERT_EQ(GetMessageHandler(), handler);

    testing::internal::CaptureStdout();
    // The catalogue format "Unexpected case encountered: %s = %d" is filled with "kind" and 4, and
    // the handler adds the line feed when it prints.
    handler->Warning(RYNA_UNEXPECTED_CASE, "kind", 4);
    handler->Info(RYNA_UNKNOWN_ANNOT_TYPE);
    // An id without a catalogue row is printed as its own text, so the report is not lost.
    handler->Info("NOT_IN_THE_CATALOGUE");
    handler->Debug(DBG_VARIABLE_DVALUE, "fonts", 2); // no debug callback: nothing
    // The first id of the suppression table: nothing of it may appear in the output compared
    // below.
    handler->Warning(MessageSuppressionTable[0]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unexpected case encountered: kind = 4\n"
                                                      "Unknown annotation type encountered.\n"
                                                      "NOT_IN_THE_CATALOGUE\n");

    // From here on warnings and debug messages go to the sinks instead of standard output, and the
    // sinks get the text without the line feed that printing adds.
    handler->SetWarningCallback(WarningSink);
    handler->SetDebugCallback(DebugSink);
    handler->SetErrorCallback(ErrorSink);
    testing::internal::CaptureStdout();
    handler->Warning(RYNA_PART_UNITS, "mm");
    handler->Debug(DBG_VARIABLE_DXVALUE, "x", 255, 255);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_received[2],
              std::vector<std::string>{"Cannot overwrite RYN part units. Use original units (mm) instead."});
    EXPECT_EQ(g_received[0], std::vector<std::string>{"x has a value of: 255 [ff]"});
    EXPECT_TRUE(g_received[3].empty());
    EXPECT_EQ(handler->GetCallback(MessageHandler::LevelError), ErrorSink);
}

// The buffer is sized from the format, not from the merged text: strlen("%s") + 1000 = 1002 bytes,
// one of them for the terminator, so 1001 of the 5000 characters arrive.
TEST(MessageHandler, LongTextIsCutToTheBuffer)
{
    MessageHandler* handler = MakeHandler();
    handler->SetWarningCallback(WarningSink);
    std::string longArgument(5000, 'z');
    handler->Warning(RYNA_STATIC_STRING, longArgument.c_str());
    ASSERT_EQ(g_received[2].size(), 1u);
    EXPECT_EQ(g_received[2][0], std::string(std::strlen("%s") + 1000 - 1, 'z'));
}

// With no callback set, a warning is dropped only when the console switch and the log switch are
// both off. The table also fixes how the texts are read: "none" counts anywhere among the words,
// as in "warning none", and "none_rynk_off" switches off like "none".
TEST(MessageHandler, ReportingSwitchesSilenceALevelOnlyWhenBothAreOff)
{
    const struct
    {
        const char* console;
        const char* log;
        bool warningsShown;
    } cases[] = {
        {"none", nullptr, true},          {"none", "none", false},         {"all none", "none", false},
        {"none", "none info", false},     {"none", "warning none", false}, {"all", "none", true},
        {"none_rynk_off", "none", false},
    };
    for (const auto& c : cases)
    {
        // A handler per row, so that the row starts from the initial switches and not from what
        // the row before it set.
        MessageHandler* handler = MakeHandler();
        // A null entry means LogReporting is not called at all, which leaves the log switch on;
        // console "none" alone therefore still shows the warning.
        if (c.log)
            handler->LogReporting(c.log);
        handler->ConsoleReporting(c.console);
        testing::internal::CaptureStdout();
        handler->Warning(RYNA_NOT_IMPLEMENTED, "x");
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.empty(), !c.warningsShown) << c.console << " / " << (c.log ? c.log : "-");
        // "none" does not reach the debug level, whose console switch stays on in each row.
        EXPECT_TRUE(handler->ConsoleSwitch(MessageHandler::LevelDebug));
    }
}

// The toolkit's own streams are filtered only through ConsoleReporting: the same text given to
// LogReporting first leaves the Error stream open.
TEST(MessageHandler, NoneRynkOffAlsoFiltersTheToolkitStreams)
{
    MessageHandler* handler = MakeHandler();
    handler->LogReporting("none_rynk_off");
    EXPECT_FALSE(RynkInfo::isFiltered(RynkInfo::Error));
    handler->ConsoleReporting("none_rynk_off");
    for (int kind : {1, 16, 256, 4096})
        EXPECT_TRUE(RynkInfo::isFiltered(kind)) << kind;
    EXPECT_FALSE(handler->ConsoleSwitch(MessageHandler::LevelInfo));
}

// An override is taken only if its line is well formed, its id is in the catalogue and its
// conversions read the same argument types as the catalogue text. Callers pass arguments to suit
// the catalogue, so a format that reads others would make the merge undefined. Refused lines leave
// the earlier text in place and do not stop the reading of later ones.
TEST(MessageOverrides, LinesReplaceFormatsThatTakeTheSameArguments)
{
    const test_support::TempDir dir("rynmsg");
    // A line longer than any buffer, with what looks like another line where a buffer of 1023 would end.
    const std::string longFormat = std::string(998, 'x') + "RYNA_END_PROCESSING : \"Tail %s";
    std::string path = WriteFile(dir, "overrides.txt",
                                 "RYNA_BEGIN_PROCESSING : \"" + longFormat + "\"\n"
                                 "// comment: RYNA_PART_UNITS : \"ignored\"\n"
                                 "\n"
                                 "RYNA_NOT_IMPLEMENTED : \"Missing:\\n%s\\tnow\"\n"
                                 "RYNA_STATIC_STRING: \"colon attached\"\n"
                                 "RYNA_UNEXPECTED_CASE : \"%s reads %s\"\n" // takes other arguments
                                 "RYNA_UNHANDLED_DATA_TYPE : \"%s%n\"\n"    // writes through an argument
                                 "RYNA_PART_UNITS : \"units %*s\"\n"        // reads a width first
                                 "RYNA_DOVBREP_FAILED : \"DOVBrep for %s failed.\"\n"
                                 "RYNA_DOVBREP_FAILED : \"Creation of DOVBrep failed for %s.\"\n"
                                 "RYNA_TESSELLARION_TIME : \"Time %d ms\"\n"
                                 "NO_SUCH_ID : \"x\"\n"
                                 "RYNA_END_PROCESSING no quote\n"
                                 "RYNA_UNKNOWN_ANNOT_TYPE : \"last line without a line feed\"");
    MessageHandler* handler = MakeHandler(path.c_str());
    // The file holds a backslash followed by n or t; reading turns these pairs into a real line
    // feed and tab.
    EXPECT_EQ(Format(*handler, RYNA_NOT_IMPLEMENTED), "Missing:\n%s\tnow");
    // The colon has to stand apart from the id. Attached to it, the line is not taken and the
    // catalogue text stays.
    EXPECT_EQ(Format(*handler, RYNA_STATIC_STRING), "%s");
    // The override reads two strings, but callers pass a string and an int; %s would use the int
    // as a pointer.
    EXPECT_EQ(Format(*handler, RYNA_UNEXPECTED_CASE), "Unexpected case encountered: %s = %d");
    EXPECT_EQ(Format(*handler, RYNA_UNHANDLED_DATA_TYPE), "Unhandled data type encountered: %s");
    // Both candidates fail: one stands inside a comment line, and %*s would take an int for the
    // width before the string.
    EXPECT_EQ(Format(*handler, RYNA_PART_UNITS),
              "Cannot overwrite RYN part units. Use original units (%s) instead.");
    // The second line equals the catalogue text, so the first override stands.
    EXPECT_EQ(Format(*handler, RYNA_DOVBREP_FAILED), "DOVBrep for %s failed.");
    EXPECT_EQ(Format(*handler, RYNA_TESSELLARION_TIME), "Time %d ms");
    // Neither the line without quotes nor the look-alike inside the long line may replace this
    // text.
    EXPECT_EQ(Format(*handler, RYNA_END_PROCESSING), "Processing %s (complete).");
    // The id (21 characters), " : " and the opening quote make 25; with 998 x's the look-alike id
    // begins at offset 1023. A reader working in pieces of that size would take it for a new line.
    // The quote inside the text does not end it either.
    EXPECT_EQ(Format(*handler, RYNA_BEGIN_PROCESSING), longFormat);
    EXPECT_EQ(Format(*handler, RYNA_UNKNOWN_ANNOT_TYPE), "last line without a line feed");

    testing::internal::CaptureStdout();
    handler->Warning(RYNA_NOT_IMPLEMENTED, "feature");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Missing:\nfeature\tnow\n");

    MessageTextMap untouched;
    // An unreadable file and a null path both just return false.
    EXPECT_FALSE(ReadMessageOverrides((testing::TempDir() + "no-such-file").c_str(), untouched));
    EXPECT_FALSE(ReadMessageOverrides(nullptr, untouched));
}

// Follows one Configuration through SetupMessageHandler: the override text, the callbacks and both
// reporting texts must reach the handler that GetMessageHandler then returns.
TEST(SetupMessageHandler, TakesCallbacksReportingTextsAndTheOverrideFile)
{
    const test_support::TempDir dir("rynmsg");
    std::string path = WriteFile(dir, "setup-overrides.txt", "RYNA_PART_UNITS : \"Units stay %s.\"\n");
    MessageCallbackArray callbacks{DebugSink, InfoSink, WarningSink, ErrorSink};
    Configuration config;
    config.Set("adapters/RYN/logging/MessageHandlingFunctions", "Callback functions", &callbacks);
    config.Set("adapters/RYN/logging/MessageFileName", path.c_str());
    config.Set("adapters/RYN/logging/LogReporting", "none");
    config.Set("adapters/RYN/logging/ConsoleReporting", "none");
    SetupMessageHandler(&config);
    MessageHandler* handler = GetMessageHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(Format(*handler, RYNA_PART_UNITS), "Units stay %s.");
    handler->Warning(RYNA_PART_UNITS, "inches"); // switched off on both sides
    handler->Info(RYNA_BEGIN_PROCESSING, "Document");
    // Goes through although both sides are "none", because those texts leave the debug level on.
    handler->Debug(DBG_VARIABLE_DVALUE, "n", 1);
    EXPECT_TRUE(g_received[2].empty());
    EXPECT_TRUE(g_received[1].empty());
    EXPECT_EQ(g_received[0], std::vector<std::string>{"n has a value of: 1"});
    EXPECT_EQ(handler->GetCallback(MessageHandler::LevelError), ErrorSink);

    // The next request makes a new handler, without what this one was given.
    Configuration plain;
    SetupMessageHandler(&plain);
    ASSERT_NE(GetMessageHandler(), handler);
    EXPECT_EQ(GetMessageHandler()->GetCallback(MessageHandler::LevelWarning), nullptr);
    EXPECT_EQ(Format(*GetMessageHandler(), RYNA_PART_UNITS),
              "Cannot overwrite RYN part units. Use original units (%s) instead.");
}

// Without an override file, requests reuse one handler and put it back to its initial state, so
// nothing accumulates in a process that makes many requests. An override file changes the texts
// themselves, so such a request gets another handler and the shared one keeps its catalogue texts.
TEST(SetupMessageHandler, RequestsWithoutAnOverrideFileShareOneHandlerAsItWasMade)
{
    Configuration plain;
    SetupMessageHandler(&plain);
    MessageHandler* first = GetMessageHandler();
    ASSERT_NE(first, nullptr);
    // Changes made directly on the shared handler; the next plain request has to undo them.
    first->SetWarningCallback(WarningSink);
    first->ConsoleReporting("none");
    first->LogReporting("none");

    // Many requests keep no more than one did.
    const long live = varnel_api::Allocator::LiveBlocks();
    // The baseline is read after the first request, so the shared handler's own blocks are already
    // in it and 50 more requests must add none.
    for (int i = 0; i < 50; ++i)
        SetupMessageHandler(&plain);
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), live);
    ASSERT_EQ(GetMessageHandler(), first);
    for (auto level : {MessageHandler::LevelError, MessageHandler::LevelWarning, MessageHandler::LevelInfo,
                       MessageHandler::LevelDebug})
    {
        EXPECT_EQ(first->GetCallback(level), nullptr);
        EXPECT_TRUE(first->ConsoleSwitch(level));
        EXPECT_TRUE(first->LogSwitch(level));
    }

    // What a request gives still reaches the handler, and an override file still makes one of its own.
    const test_support::TempDir dir("rynmsg");
    Configuration withFile;
    withFile.Set("adapters/RYN/logging/MessageFileName",
                 WriteFile(dir, "shared-overrides.txt", "RYNA_PART_UNITS : \"Kept %s.\"\n").c_str());
    SetupMessageHandler(&withFile);
    ASSERT_NE(GetMessageHandler(), first);
    EXPECT_EQ(Format(*GetMessageHandler(), RYNA_PART_UNITS), "Kept %s.");
    MessageCallbackArray callbacks{DebugSink, InfoSink, WarningSink, ErrorSink};
    plain.Set("adapters/RYN/logging/MessageHandlingFunctions", "Callback functions", &callbacks);
    plain.Set("adapters/RYN/logging/LogReporting", "none");
    // No file name is set here, so the shared handler comes back, now with the callbacks and the
    // log switch from this request, and without the "Kept %s." text of the request before.
    SetupMessageHandler(&plain);
    ASSERT_EQ(GetMessageHandler(), first);
    EXPECT_EQ(first->GetCallback(MessageHandler::LevelInfo), InfoSink);
    EXPECT_FALSE(first->LogSwitch(MessageHandler::LevelWarning));
    EXPECT_EQ(Format(*first, RYNA_PART_UNITS), "Cannot overwrite RYN part units. Use original units (%s) instead.");
}

namespace
{
// Passing a null new action makes sigaction only report the current one, so asking changes
// nothing.
bool CaughtBy(int signalNumber)
{
    struct sigaction current;
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == CaughtSignalHandler;
}
} // namespace

// The switch starts on and carries over from row to row, so the order of the rows counts. "yes"
// follows "TRUE" and the switch is still on; null follows "FALSE" and it is still off.
TEST(SignalHandler, SwitchTextsAreExact)
{
    EXPECT_TRUE(SignalHandlerSwitch());
    const struct
    {
        const char* text;
        bool after;
    } cases[] = {{"false", false}, {"True", false},  {"TRUE", true}, {"yes", true},
                 {"FALSE", false}, {nullptr, false}, {"true", true}};
    for (const auto& c : cases)
    {
        SetSignalHandlerSwitch(c.text);
        EXPECT_EQ(SignalHandlerSwitch(), c.after) << (c.text ? c.text : "null");
    }
}

// Installing changes the action for the whole process. Switching off later only stops further
// installing and does not restore the earlier action, hence the last check still finds the
// handler.
TEST(SignalHandler, InstalledOnlyWhenSwitchedOn)
{
    Configuration config;
    SetupMessageHandler(&config); // default "FALSE"
    EXPECT_FALSE(CaughtBy(SIGTERM));
    config.Set("adapters/RYN/general/EnableSignalHandler", "TRUE");
    SetupMessageHandler(&config);
    for (int s : {SIGABRT, SIGSEGV, SIGTERM})
        EXPECT_TRUE(CaughtBy(s)) << s;
    config.Set("adapters/RYN/general/EnableSignalHandler", "FALSE");
    SetupMessageHandler(&config); // leaves what an earlier handler installed
    EXPECT_TRUE(CaughtBy(SIGTERM));
}

// EXPECT_EXIT runs the block in a child process, so the signal does not end the test run. It
// matches only what the child writes to standard error, so standard output is redirected there
// first to bring the handler's line into view.
TEST(SignalHandlerDeathTest, CaughtSignalPrintsItsNumberAndExitsWithOne)
{
    for (int s : {SIGTERM, SIGSEGV})
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                InstallSignalHandler();
                raise(s);
            },
            testing::ExitedWithCode(1), " Caught signal = " + std::to_string(s) + "\n");
}
