#pragma once
#include "varnel/Object.h"

namespace rynadapter
{

// A copy of the object and everything it owns, attached under `owner` (none when null). Field values and
// content are copied; links keep their targets, so a copied reference still names the original object.
// The copy takes no ids. Null when an object cannot be made.
varnel_api::Object* CopyObjectTree(const varnel_api::Object& source, varnel_api::Object* owner);

} // namespace rynadapter
