#pragma once
// What the model views and the folders of a node share.
#include "common/PMIAssociationCodes.h"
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
// Entity types a view or folder holds as references, not annotations: folders, geometry, parts, model
// views, containers, features and bodies.
inline bool IsReferenceMemberType(int type)
{
    return type == kFolderEntity || (type >= 43 && type <= 50) || type == 52 || type == 55 ||
           type == kModelViewEntity || type == kContainerEntity || type == 101 || type == 102;
}
} // namespace rynadapter
