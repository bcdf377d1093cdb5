#pragma once
#include "ryntk/RynkEntity.h"

// Holds a toolkit entity for the scope of the code that declares it. Only entities of the
// reference-counted sub-type are referenced; any other entity is kept as a plain pointer.
class RynkEntityRef
{
public:
    RynkEntityRef() = default;
    RynkEntityRef(RynkEntity* entity) : m_entity(entity) { ref(entity); }
    RynkEntityRef(const RynkEntityRef& other) : m_entity(other.m_entity) { ref(m_entity); }
    RynkEntityRef& operator=(const RynkEntityRef& other)
    {
        // Reference the new entity first: it may be the one that releasing the old one frees.
        ref(other.m_entity);
        RynkEntity* old = m_entity;
        m_entity = other.m_entity;
        unref(old);
        return *this;
    }
    ~RynkEntityRef() { release(); }

    // Drops this holder's reference and empties it.
    void release()
    {
        RynkEntity* old = m_entity;
        m_entity = nullptr;
        unref(old);
    }
    // Adopts `entity` with the reference the caller already holds, then drops the old one.
    void reset(RynkEntity* entity)
    {
        RynkEntity* old = m_entity;
        m_entity = entity;
        unref(old);
    }
    // Hands the pointer (and its reference) to the caller.
    RynkEntity* detach()
    {
        RynkEntity* entity = m_entity;
        m_entity = nullptr;
        return entity;
    }

    RynkEntity* get() const { return m_entity; }
    RynkEntity* operator->() const { return m_entity; }
    explicit operator bool() const { return m_entity != nullptr; }

    static bool isRefCounted(const RynkEntity* entity)
    {
        return entity && entity->isOfSubType(RynkRefCounted::classTypeID) == 1;
    }
    static void ref(RynkEntity* entity)
    {
        if (isRefCounted(entity))
            static_cast<RynkRefCounted*>(entity)->ref();
    }

private:
    static void unref(RynkEntity* entity)
    {
        if (isRefCounted(entity))
            static_cast<RynkRefCounted*>(entity)->unref();
    }

    RynkEntity* m_entity = nullptr;
};
