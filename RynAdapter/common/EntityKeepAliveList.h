#pragma once
#include "ryntk/RynkEntity.h"
#include "varnel/Containers.h"

namespace rynadapter
{

// Toolkit entities the host holds handles to: one element and one reference per hand-over.
extern varnel_api::Array<RynkEntity*> EntityKeepAliveList;

void KeepEntityAlive(RynkEntity* entity);
void ReleaseEntity(RynkEntity* entity);

} // namespace rynadapter
