#include "ryntk/RynkDOVEntityFactory.h"

#include "ryntk/RynkEntityFactory.h"

RynkDOVSharingManager* RynkDOVEntityFactory::getDOVSharingManager()
{
    static RynkDOVSharingManager manager;
    return RynkEntityFactory::initCount() > 0 ? &manager : nullptr;
}
