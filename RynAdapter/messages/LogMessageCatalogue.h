#pragma once

namespace rynadapter
{

struct LogMessage
{
    int id;
    int level;
    const char* format;
};

extern const LogMessage LogMessageCatalogue[];
extern const int LogMessageCatalogueCount;

// The first row with the id, or null.
const LogMessage* FindLogMessage(int id);

} // namespace rynadapter
