#pragma once
#include "ryntk/RynkEntity.h"

// A reference-counted toolkit entity that reports its destruction.
class CountedEntity : public RynkRefCounted
{
    RYNK_ENTITY_CLASS(CountedEntity, RynkRefCounted, 9001)
public:
    explicit CountedEntity(int* destroyed = nullptr) : m_destroyed(destroyed) {}

protected:
    ~CountedEntity() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

// An entity outside the reference-counted sub-type. Its first field sits where a reference count
// would be, so a stray ref or unref through a wrong cast shows up as a changed sentinel.
class PlainEntity : public RynkEntity
{
    RYNK_ENTITY_CLASS(PlainEntity, RynkEntity, 9002)
public:
    int sentinel = 1000;
};
