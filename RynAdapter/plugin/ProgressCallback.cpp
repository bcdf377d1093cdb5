#include "plugin/ProgressCallback.h"

namespace rynadapter
{

RYNCallback* GetProgressCallback()
{
    if (!CallbackDestroyer.Holder())
        CallbackDestroyer.Adopt(new RYNCallback);
    return CallbackDestroyer.Holder();
}

} // namespace rynadapter
