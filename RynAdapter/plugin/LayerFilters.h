#pragma once
#include "varnel60/Schema.h"

class RynkEntity;
class RynkHierarchy;

namespace rynadapter
{
// Adds a "LAYERFILTERnnn" value per layer filter the node owns (and "ACTIVELAYERFILTER" after the active
// one) to the user data, making it (type "RynkProperties") when it is null and there is a filter. Returns
// the number of filters written.
int CreateLayerFilterUserData(RynkHierarchy* node, varnel60::UserData*& data);
// The id of the first layer that holds the entity; -1 when none does.
int GetLayerFilterId(const RynkEntity* entity);
} // namespace rynadapter
