#pragma once
#include "varnel/Allocator.h"

namespace rynadapter
{

// Holds the host's progress function for every export of the process: one named by an export stays
// in effect for later exports that name none.
class RYNCallback : public varnel_api::Allocator
{
public:
    virtual ~RYNCallback() = default;

    void* function = nullptr;
};

// Owns the process's progress-callback holder and deletes it at unload.
class RYNCallbackDestroyer
{
public:
    RYNCallbackDestroyer() = default;
    virtual ~RYNCallbackDestroyer() { Destroy(); }
    RYNCallbackDestroyer(const RYNCallbackDestroyer&) = delete;
    RYNCallbackDestroyer& operator=(const RYNCallbackDestroyer&) = delete;

    void Adopt(RYNCallback* holder) { m_holder = holder; }
    RYNCallback* Holder() const { return m_holder; }
    void Destroy()
    {
        delete m_holder;
        m_holder = nullptr;
    }

private:
    RYNCallback* m_holder = nullptr;
};

// The static destroyer; its holder pointer is null until an export creates the holder.
extern RYNCallbackDestroyer CallbackDestroyer;

// The holder, created on first use with no function; null when the host allocator fails.
RYNCallback* GetProgressCallback();

// Stores the host's function in the holder: status 0; -1 and nothing stored for a null holder or
// function.
void SetProgressFunction(RYNCallback* holder, void* function, int& status);

} // namespace rynadapter
