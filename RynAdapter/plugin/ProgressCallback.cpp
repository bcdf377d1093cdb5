/*
 * Creates the process's one progress-function holder on demand and fills it; since a null function
 * is refused, a stored one can be replaced but not cleared here.
 */
#include "plugin/ProgressCallback.h"

namespace rynadapter
{

RYNCallback* GetProgressCallback()
{
    if (!CallbackDestroyer.Holder())
        CallbackDestroyer.Adopt(new RYNCallback);
    return CallbackDestroyer.Holder();
}

void SetProgressFunction(RYNCallback* holder, void* function, int& status)
{
    if (!holder || !function)
    {
        status = -1;
        return;
    }
    holder->function = function;
    status = 0;
}

} // namespace rynadapter
