/*
 * Checks the text header that FormatTransmitHeader builds, line by line and in total size. Header
 * copies the allocated buffer into a string and frees it, and Line picks one numbered line out of
 * that string. The tests vary the format, the field length and the amount of data, then make the
 * allocation fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/TransmitHeader.h"
#include "varnel/Allocator.h"

using namespace rynadapter;

namespace
{
std::string Header(int format, const char* part2, int length)
{
    char* buffer = FormatTransmitHeader(format, 4, part2, length);
    EXPECT_NE(buffer, nullptr);
    std::string text = buffer ? buffer : "";
    varnel_api::Allocator::deallocate(buffer);
    return text;
}

std::string Line(const std::string& text, int number)
{
    // Lines count from 1, so number 3 skips two newlines. The number must exist: past the last
    // newline, npos + 1 wraps to 0 and the search is back at the top.
    std::size_t at = 0;
    for (int i = 1; i < number; ++i)
        at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
}
} // namespace

TEST(TransmitHeader, FormatNameAndRightAlignedPart2Field)
{
    struct Case
    {
        int format;
        const char* part2;
        int length;
        const char* line13;
        const char* line19;
    } cases[] = {
        {1, "AB", 5, "FORMAT=binary", "   AB**PART3;"}, // shorter text is right-aligned in the field
        {2, "ABCDEF", 3, "FORMAT=text", "ABC**PART3;"}, // the length bounds the data
        {7, nullptr, 0, "FORMAT=unknown", "**PART3;"},
    };
    for (const Case& c : cases)
    {
        const std::string text = Header(c.format, c.part2, c.length);
        EXPECT_EQ(Line(text, 13), c.line13);
        EXPECT_EQ(Line(text, 14), "GUISE=transmit");
        EXPECT_EQ(Line(text, 19), c.line19);
    }
}

TEST(TransmitHeader, Part2DataLongerThanTheBufferIsCutAndTheHeaderStaysWhole)
{
    const std::string data(2000, 'x');
    const std::string text = Header(2, data.c_str(), static_cast<int>(data.size()));
    EXPECT_EQ(text.size(), static_cast<std::size_t>(TransmitHeaderBufferSize - 1));
    const std::string line19 = Line(text, 19);
    EXPECT_EQ(line19.substr(line19.size() - 8), "**PART3;");
    // The first other character stands 8 from the end, so the data runs right up to the closing
    // mark with no padding between.
    EXPECT_EQ(line19.find_first_not_of('x'), line19.size() - 8);
    EXPECT_EQ(Line(text, 20), "**END_OF_HEADER" + std::string(65, '*'));
    EXPECT_EQ(text.back(), '\n');
}

TEST(TransmitHeader, NoBufferWhenTheHostAllocatorRefuses)
{
    varnel_api::Allocator::FailNext(1);
    EXPECT_EQ(FormatTransmitHeader(2, 4, "x", 1), nullptr);
}
