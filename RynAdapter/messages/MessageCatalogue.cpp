/*
 * Expands the shared list into a flat table of message identifiers and formats, and defines the
 * suppression table beside it.
 */
#include "messages/MessageCatalogue.h"

namespace rynadapter
{

const char* const MessageCatalogue[] = {
#define MESSAGE(identifier, format) identifier, format,
#include "messages/MessageCatalogue.def"
#undef MESSAGE
};

// Halved because a row takes two pointers.
const int MessageCatalogueCount = sizeof MessageCatalogue / sizeof MessageCatalogue[0] / 2;

const char* const MessageSuppressionTable[] = {"Filter message out if it contains this string",
                                               "Unwanted 3rd party message to filter out"};

const int MessageSuppressionCount = 2;

} // namespace rynadapter
