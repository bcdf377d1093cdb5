/*
 * Builds the text header of a transmit file and, on reading, moves a stream past one. Both
 * directions depend on the same closing line: the template ends with it and a newline, while the
 * reader scans for it byte by byte and then drops the white space behind it. The writer measures
 * the template first, so that part-2 data gets just the space left in the fixed-size buffer.
 */
#include "kernel/TransmitHeader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "varnel/Allocator.h"

namespace rynadapter
{
namespace
{
// A printf format: %% puts out one percent sign, and %*s takes a width and then the part-2 text,
// with PART3 following directly.
const char kTemplate[] =
    "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************\n"
    "**GELMORITE !\"#$%%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**************************\n"
    "**PART1;\n"
    "MC=unknown;\n"
    "MC_MODEL=unknown;\n"
    "MC_ID=unknown;\n"
    "OS=unknown;\n"
    "OS_RELEASE=unknown;\n"
    "FRU=RYNAdapter;\n"
    "APPL=RYNAdapter;\n"
    "SITE=unknown;\n"
    "USER=unknown;\n"
    "FORMAT=%s\n"
    "GUISE=%s\n"
    "KEY=unknown\n"
    "FILE=unknown\n"
    "DATE=unknown;\n"
    "**PART2;\n"
    "%*s**PART3;\n"
    "**END_OF_HEADER*****************************************************************\n";

// Must stay equal to the template's last line without its newline, or written headers would not be
// recognised.
const char kEndLine[] = "**END_OF_HEADER*****************************************************************";

const char* FormatName(int format)
{
    return format == 1 ? "binary" : format == 2 ? "text" : "unknown";
}

const char* GuiseName(int guise)
{
    return guise == 4 ? "transmit" : guise == 6 ? "schema" : "unknown";
}
} // namespace

char* FormatTransmitHeader(int format, int guise, const char* part2, int part2Length)
{
    auto* buffer = static_cast<char*>(varnel_api::Allocator::allocate(TransmitHeaderBufferSize));
    if (!buffer)
        return nullptr;
    const char* formatName = FormatName(format);
    const char* guiseName = GuiseName(guise);
    // The part-2 field gets what the buffer leaves; longer data is cut, never written past the end.
    const int fixed = std::snprintf(nullptr, 0, kTemplate, formatName, guiseName, 0, "");
    // The measured length leaves out the terminator, hence the 1 taken off: a fixed length of 700
    // would leave room for 235.
    const int room = TransmitHeaderBufferSize - 1 - fixed;
    const int width = part2Length < 0 ? 0 : (part2Length < room ? part2Length : room);
    // The scan stops at a null or at width, and the format pads on the left: a length of 10 with a
    // null after 4 characters gives 6 spaces, then the 4 characters.
    const std::size_t given = part2 ? strnlen(part2, static_cast<std::size_t>(width)) : 0;
    const std::string data(part2 ? part2 : "", given);
    std::snprintf(buffer, TransmitHeaderBufferSize, kTemplate, formatName, guiseName, width, data.c_str());
    return buffer;
}

bool SkipTransmitHeader(varnel_api::Stream& stream)
{
    char byte = 0;
    if (!stream.Peek(byte))
        return false;
    if (byte != '*')
        return true;
    const std::size_t endLength = sizeof kEndLine - 1;
    std::size_t matched = 0;
    while (matched < endLength)
    {
        if (stream.Read(&byte, 1, 1, 0) != 1)
            return false;
        // A mismatched byte is not compared again: the next byte starts a fresh comparison.
        matched = byte == kEndLine[matched] ? matched + 1 : 0;
    }
    for (;;)
    {
        // Peeking before reading leaves the first byte of the body in the stream; a stream that
        // ends here gives false.
        if (!stream.Peek(byte))
            return false;
        if (byte != '\t' && byte != '\n' && byte != '\r' && byte != ' ')
            return true;
        if (stream.Read(&byte, 1, 1, 0) != 1)
            return false;
    }
}

} // namespace rynadapter
