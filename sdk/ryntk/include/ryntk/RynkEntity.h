#pragma once

// Every class of the toolkit's entity model answers its own class type id and the ids of its bases.
#define RYNK_ENTITY_CLASS(Class, Base, Id)                                                                   \
public:                                                                                                      \
    static constexpr int classTypeID = Id;                                                                   \
    int isOfSubType(int id) const override                                                                   \
    {                                                                                                        \
        return id == Id ? 1 : Base::isOfSubType(id);                                                         \
    }                                                                                                        \
    const char* typeIDName() const override                                                                  \
    {                                                                                                        \
        return #Class;                                                                                       \
    }

// A class whose objects are of exactly this type (answers isOfType with its own id).
#define RYNK_ENTITY_TYPE(Class, Base, Id)                                                                    \
    RYNK_ENTITY_CLASS(Class, Base, Id)                                                                       \
    int typeID() const override                                                                              \
    {                                                                                                        \
        return Id;                                                                                           \
    }

class RynkEntity;
// Tells the toolkit's registries (the layer manager) that an entity is being freed.
void rynkEntityReleased(const RynkEntity* entity);

class RynkEntity
{
public:
    // The type of a type id, as stored in arrays.
    using TypeID = int;

    static constexpr int classTypeID = 1;
    virtual ~RynkEntity() = default;
    // Exact type test (1 when the entity is of that type id).
    virtual int isOfType(int type) const { return type == typeID() ? 1 : 0; }
    // Class test: this class or a subclass of it.
    virtual int isOfSubType(int id) const { return id == classTypeID ? 1 : 0; }
    virtual int typeID() const { return 0; }
    virtual const char* typeIDName() const { return "RynkEntity"; }
};

// The reference-counted sub-type: it lives while references are held and deletes itself on the last
// unref. A new entity starts with one reference, owned by its creator.
class RynkRefCounted : public RynkEntity
{
    RYNK_ENTITY_CLASS(RynkRefCounted, RynkEntity, 2)
public:
    void ref() { ++m_refs; }
    void unref()
    {
        if (--m_refs == 0)
        {
            rynkEntityReleased(this);
            delete this;
        }
    }
    int refCount() const { return m_refs; }

protected:
    RynkRefCounted() = default;
    ~RynkRefCounted() override = default;

private:
    int m_refs = 1;
};

// Replaces a held reference: the new entity is referenced before the old one is let go.
template <typename T> void rynkAssign(T*& slot, T* entity)
{
    if (entity)
        entity->ref();
    if (slot)
        slot->unref();
    slot = entity;
}

// One held reference to an entity: copies hold their own, the last one lets it go. Made from a new
// entity it takes over the creator's reference.
template <typename T> class RynkHeld
{
public:
    explicit RynkHeld(T* adopted = nullptr) : m_entity(adopted) {}
    RynkHeld(const RynkHeld& other) : m_entity(other.m_entity)
    {
        if (m_entity)
            m_entity->ref();
    }
    RynkHeld& operator=(const RynkHeld& other)
    {
        rynkAssign(m_entity, other.m_entity);
        return *this;
    }
    ~RynkHeld()
    {
        if (m_entity)
            m_entity->unref();
    }
    T* get() const { return m_entity; }

private:
    T* m_entity;
};
