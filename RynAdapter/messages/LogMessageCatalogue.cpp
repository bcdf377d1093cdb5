/*
 * Holds the fixed table of printf-style log formats, with an id and a level for each, and finds a
 * row by its id.
 */
#include "messages/LogMessageCatalogue.h"

namespace rynadapter
{

// Level 0 rows are diagnostics: the default error threshold of 1 keeps them out of the log file.
const LogMessage LogMessageCatalogue[] = {
    {0, 0, "None"},
    {1, 0, "%s"},
    {3, 0, "Calling %s File = %s line = %d"},
    {4, 0, "New Failed File = %s line = %d"},
    {5, 0, "Part Lookup Failed File = %s line = %d"},
    {6, 0, "Node Lookup Failed File = %s line = %d"},
    {7, 1, "%s"},
    {8, 1, "Unhandled Data Type %s"},
    {9, 1, "Unexpected Case %s = %d"},
    {10, 1, "Unexpected Object Type %s = %s"},
    {11, 1, "Not Implemented %s"},
    {12, 1, "%s"},
    {13, 1, "Processing %s"},
    {14, 1, "Processed %s"},
    {15, 1, "Converting %s to %s name = %s"},
    {16, 1, "Converted %s to %s name = %s"},
    {17, 1, "%s"},
};

// Taken from the array's size, so a new row is counted without further change.
const int LogMessageCatalogueCount = sizeof LogMessageCatalogue / sizeof LogMessageCatalogue[0];

const LogMessage* FindLogMessage(int id)
{
    // Ids are not indexes, as there is no id 2: id 3 is found at index 2, and asking for 2 gives
    // null.
    for (int i = 0; i < LogMessageCatalogueCount; ++i)
        if (LogMessageCatalogue[i].id == id)
            return &LogMessageCatalogue[i];
    return nullptr;
}

} // namespace rynadapter
