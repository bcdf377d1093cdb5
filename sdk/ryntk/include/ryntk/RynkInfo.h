#pragma once

// The toolkit's message streams: 1 error, 16 warning, 256 message, 4096 debug.
class RynkInfo
{
public:
    enum StreamKind
    {
        errorStream = 1,
        warningStream = 16,
        messageStream = 256,
        debugStream = 4096
    };

    // A filtered stream drops what is posted to it.
    static void setFilter(int kind);
    static bool isFiltered(int kind);
};
