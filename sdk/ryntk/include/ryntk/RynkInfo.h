#pragma once
#include <iosfwd>

// The toolkit's message streams. Kinds are bits: 1 error, 16 warning, 256 message, 4096 debug; a call
// may name several at once. Streams are the host's and stay owned by it.
class RynkInfo
{
public:
    enum Kind
    {
        Error = 1,
        Warning = 16,
        Message = 256,
        Debug = 4096
    };

    static void setStream(int kind, std::ostream* stream);
    static std::ostream* getStream(int kind);
    // Silences the stream of that kind; posts to it are dropped from then on.
    static void setFilter(int kind);
    static bool isFiltered(int kind);
    // Writes the text and a line end to the stream of each kind named, unless filtered or unset.
    static void post(int kind, const char* text);

    // Test support: no streams, no filters.
    static void reset();
};
