#pragma once
// What the conversions of a part's representations share: their warnings, how they name a
// representation, and the mark of where a part's B-rep came from.
#include "varnel/Result.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"

class RynkProperty;

namespace rynadapter
{
// A warning into the result and to the message handler.
void WarnRepresentation(varnel_api::Result& result, const varnel_api::String& text);
// The representation's name (else its id) in quotes.
varnel_api::String RepresentationLabel(varnel60::Representation* representation);
// A new RYN_PROP_ORIGINATING_BREPTYPE property of that value ("DOVBrep", "RynBrep"); the caller's reference.
RynkProperty* MakeBrepTypeProperty(const char* value);
} // namespace rynadapter
