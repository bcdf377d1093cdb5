#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "ryntk/RynkEntity.h"

namespace varnel_api
{
class Object;
}

namespace rynadapter
{

// Toolkit entities the host holds handles to: one listing and one reference per hand-over, in the order
// they were made. A release takes the entity's first listing out. Each entity's positions are kept beside
// the list and a taken listing leaves a gap, closed when gaps outweigh listings or before a position is
// read: releasing n handles costs n steps, not n squared.
class EntityListings
{
public:
    std::size_t Count() const { return m_live; }
    bool IsEmpty() const { return m_live == 0; }
    RynkEntity* operator[](std::size_t i) const;
    // The position of the entity's first listing, or -1.
    long IndexOf(const RynkEntity* entity) const;
    void Append(RynkEntity* entity);
    // Takes the entity's first listing out; false when it has none.
    bool Remove(RynkEntity* entity);
    // Forgets every listing, dropping no reference.
    void Clear();
    RynkEntity* const* begin() const;
    RynkEntity* const* end() const;

private:
    struct Positions
    {
        std::vector<std::size_t> at;
        std::size_t first = 0;
    };
    // Closes every gap; CloseInner only those between listings, which positions must not count.
    void Close() const;
    void CloseInner() const;
    mutable std::vector<RynkEntity*> m_items; // null: a gap
    mutable std::size_t m_head = 0;           // everything before it is a gap
    std::size_t m_live = 0;
    mutable std::unordered_map<const RynkEntity*, Positions> m_positions;
};

extern EntityListings EntityKeepAliveList;

void KeepEntityAlive(RynkEntity* entity);
void ReleaseEntity(RynkEntity* entity);
// Releases what the object's tree holds in handles: for a document or a part of one that is dropped
// instead of handed to the host.
void ReleaseHandlesOf(const varnel_api::Object& object);

} // namespace rynadapter
