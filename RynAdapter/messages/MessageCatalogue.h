#pragma once

namespace rynadapter
{

// The identifiers of the handler's messages; each is its own name as text.
#define MESSAGE(identifier, format) inline constexpr char identifier[] = #identifier;
#include "messages/MessageCatalogue.def"
#undef MESSAGE

// Rows as a flat array of {identifier, format} pairs.
extern const char* const MessageCatalogue[];
extern const int MessageCatalogueCount;

// Identifiers never reported; none of them is an identifier of the catalogue.
extern const char* const MessageSuppressionTable[];
extern const int MessageSuppressionCount;

} // namespace rynadapter
