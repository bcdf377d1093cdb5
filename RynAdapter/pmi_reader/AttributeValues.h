#pragma once
// Reading the texts of an entity's generic attributes as values: a text that does not read sets nothing.
#include "varnel/Geometry.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"

class RynkString;

namespace rynadapter
{

// The toolkit text as host text.
varnel_api::String HostText(const RynkString& text);
// "true" or "1".
bool IsTruthText(const varnel_api::String* text);
// One number filling the whole text (surrounding white space allowed).
bool ReadWholeDouble(const varnel_api::String& text, double& out);
bool ReadWholeInt(const varnel_api::String& text, int& out);
// Three numbers separated by commas ("%lf,%lf,%lf").
bool ReadCommaTriple(const varnel_api::String& text, varnel_api::Vector& out);
// A count kept in an attribute text: one non-negative integer, else 0; never above `limit` (the
// entity's number of attribute properties), so that no text sizes a loop.
int AttributeCount(const varnel_api::String& text, int limit);
// The standard of the toolkit code when the getter gave one, else of the "Standard" text (not "unset");
// false for none.
bool StandardOf(bool fromToolkit, int code, const varnel_api::String* text,
                varnel60::eAnn3DDimensionStandardType& out);

} // namespace rynadapter
