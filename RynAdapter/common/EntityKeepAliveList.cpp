#include "common/EntityKeepAliveList.h"

namespace rynadapter
{

void KeepEntityAlive(RynkEntity* entity)
{
    if (!entity || !entity->isOfSubType(RynkRefCounted::classTypeID))
        return;
    EntityKeepAliveList.Append(entity);
    static_cast<RynkRefCounted*>(entity)->ref();
}

void ReleaseEntity(RynkEntity* entity)
{
    if (!entity)
        return;
    long at = EntityKeepAliveList.IndexOf(entity);
    if (at < 0)
        return;
    EntityKeepAliveList.RemoveAt(static_cast<std::size_t>(at));
    static_cast<RynkRefCounted*>(entity)->unref();
}

} // namespace rynadapter
