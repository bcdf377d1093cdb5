/*
 * Checks the numbered log messages and how RYNBase uses them. An id leads to a level and a format;
 * the log compares the level with the threshold of its channel, merges the text in a fixed-size
 * buffer and writes it to its stream, or to standard output without one. RYNBase passes messages
 * on to an optional log, and its ReportError also adds the merged text to a Result, whatever the
 * threshold.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <sstream>
#include <string>

#include "common/RYNBase.h"
#include "messages/LogMessageCatalogue.h"
#include "messages/MessageLog.h"

using namespace rynadapter;
using varnel_api::Result;

namespace
{
// The log takes a va_list, so this wrapper turns ordinary arguments into one; va_end must run in
// the same function as va_start.
void Error(MessageLog& log, int id, ...)
{
    va_list args;
    va_start(args, id);
    log.Error(id, args);
    va_end(args);
}

void WarningF(MessageLog& log, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log.WarningF(level, format, args);
    va_end(args);
}
} // namespace

TEST(LogMessageCatalogue, LevelsAndFormatsById)
{
    RYNMessageLog log;
    const struct
    {
        int id;
        int level;
        const char* format;
    } cases[] = {{0, 0, "None"},
                 {3, 0, "Calling %s File = %s line = %d"},
                 {6, 0, "Node Lookup Failed File = %s line = %d"},
                 {7, 1, "%s"},
                 {15, 1, "Converting %s to %s name = %s"},
                 {17, 1, "%s"}};
    for (const auto& c : cases)
    {
        // Values no row contains, so a lookup that stores nothing cannot pass by accident.
        int level = -5;
        const char* format = nullptr;
        log.GetLevel(c.id, level);
        log.GetFormat(c.id, format);
        EXPECT_EQ(level, c.level) << c.id;
        EXPECT_STREQ(format, c.format) << c.id;
    }
    // Id 2 has no row. The lookups then leave both outputs as they were and signal nothing, so a
    // caller must set them beforehand.
    int level = -5;
    const char* format = "untouched";
    log.GetLevel(2, level);
    log.GetFormat(2, format);
    EXPECT_EQ(level, -5);
    EXPECT_STREQ(format, "untouched");
    EXPECT_EQ(LogMessageCatalogueCount, 17);
}

// Errors and warnings have separate thresholds: raising the error one to 1 hides errors of level 0
// but leaves the warning of level 0 visible. A message prints when its level is at least the
// threshold, so level 1 passes at 1 and level 4 fails at 5.
TEST(MessageLog, ChannelsPrintAtOrAboveTheirThreshold)
{
    std::ostringstream out;
    RYNMessageLog log(&out);
    log.SetErrorLevel(1);
    Error(log, 4, "Reader.cpp", 12); // level 0: hidden
    Error(log, 9, "kind", 3);        // level 1: printed
    Error(log, 2, "no such id");     // not in the catalogue: nothing
    WarningF(log, 0, "w%d", 1);      // warning threshold 0
    log.SetWarningLevel(5);
    WarningF(log, 4, "hidden");
    EXPECT_EQ(out.str(), "Unexpected Case kind = 3\nw1\n");
}

// The 3000 characters are cut to BufferSize - 1, which leaves room for the terminator; the line
// feed is added after the cut and is not lost.
TEST(MessageLog, WithoutStreamPrintsToStandardOutputAndCutsLongTexts)
{
    MessageLog log;
    std::string longText(3000, 'x');
    testing::internal::CaptureStdout();
    WarningF(log, 0, "%s", "plain");
    WarningF(log, 0, "%s", longText.c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "plain\n" + std::string(MessageLog::BufferSize - 1, 'x') + "\n");
}

TEST(RYNBase, ReportErrorMergesTheCatalogueTextWithOrWithoutALog)
{
    std::ostringstream out;
    RYNMessageLog log(&out);
    log.SetErrorLevel(1);
    // Runs once with a log and once without: the text must come out the same, so ReportError
    // cannot depend on a log for its catalogue.
    for (MessageLog* used : {static_cast<MessageLog*>(&log), static_cast<MessageLog*>(nullptr)})
    {
        RYNBase base(nullptr, used);
        Result collected;
        collected.AddError(7, 1, "earlier");
        // The error is appended to the Result passed in, behind the earlier one, and the returned
        // Result holds both as well.
        Result returned = base.ReportError(collected, 4, "RYNWriter", 210);
        ASSERT_EQ(collected.NumberOfErrors(), 2u);
        EXPECT_EQ(collected.GetError(1).code, 4);
        EXPECT_EQ(collected.GetError(1).text.ToUTF8(), "New Failed File = RYNWriter line = 210");
        EXPECT_FALSE(collected.Ok());
        EXPECT_EQ(returned.NumberOfErrors(), 2u);
    }
    EXPECT_EQ(out.str(), ""); // level 0 stays below the error threshold 1

    RYNBase base(nullptr, &log);
    Result collected;
    base.ReportError(collected, 1, std::string(2000, 'y').c_str());
    // The text in a Result is cut at the same limit as a printed one.
    EXPECT_EQ(collected.GetError(0).text.Length(), MessageLog::BufferSize - 1u);
}

TEST(RYNBase, HelpersForwardToTheLogOrDoNothing)
{
    std::ostringstream out;
    RYNMessageLog log(&out);
    RYNBase base(nullptr, &log);
    base.Info(13, "Document");
    base.InfoF(0, "n=%d", 2);
    base.WarningF(0, "%s", "careful");
    EXPECT_EQ(out.str(), "Processing Document\nn=2\ncareful\n");

    // With no log the helpers must not fall back to standard output, unlike a MessageLog without a
    // stream.
    RYNBase silent(nullptr, nullptr);
    testing::internal::CaptureStdout();
    silent.Info(13, "Document");
    silent.WarningF(0, "%s", "careful");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
