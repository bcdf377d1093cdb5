#pragma once
// What the model views and the folders of a node share.
#include "ryntk/RynkAttrib.h"
#include "varnel/String.h"
#include "varnel60/Schema.h"

class RynkHierarchy;
class RynkPMIEntity;

namespace rynadapter
{
// The entity's name as a host text; empty when it has none.
varnel_api::String EntityName(const RynkAttrib* entity);
// The view's root occurrence (a part and no instances) when it comes first, else a new occurrence.
varnel60::Occurrence* RootOrNewOccurrence(varnel60::ProductView* view);
// "NAME_NODEID_ENTITYID": unnamed view sets, and view sets of one name, stay apart.
varnel_api::String ViewSetKey(const RynkPMIEntity* entity, const RynkHierarchy* node);
} // namespace rynadapter
