/*
 * Keeps toolkit entities alive while handles to them are out, by pairing each listing with one
 * reference. KeepEntityAlive lists and refs; ReleaseEntity unrefs only if there was a listing to
 * take out. Behind them the item vector and the position map must change together. Removal blanks
 * a slot, and readers first close inner gaps, so pointers from begin and end hold only until the
 * list next changes.
 */
#include "common/EntityKeepAliveList.h"

#include "varnel/Object.h"

namespace rynadapter
{

RynkEntity* EntityListings::operator[](std::size_t i) const
{
    CloseInner();
    return m_items[m_head + i];
}

long EntityListings::IndexOf(const RynkEntity* entity) const
{
    CloseInner();
    auto found = m_positions.find(entity);
    if (found == m_positions.end())
        return -1;
    // Stored positions count the leading gaps, hence the subtraction: after A, B, A and one
    // removal of A the head is 1, and the second A in slot 2 has position 1.
    return static_cast<long>(found->second.at[found->second.first] - m_head);
}

RynkEntity* const* EntityListings::begin() const
{
    CloseInner();
    return m_items.data() + m_head;
}

RynkEntity* const* EntityListings::end() const
{
    CloseInner();
    return m_items.data() + m_items.size();
}

void EntityListings::Append(RynkEntity* entity)
{
    m_positions[entity].at.push_back(m_items.size());
    m_items.push_back(entity);
    ++m_live;
}

bool EntityListings::Remove(RynkEntity* entity)
{
    auto found = m_positions.find(entity);
    if (found == m_positions.end())
        return false;
    Positions& positions = found->second;
    const std::size_t at = positions.at[positions.first++];
    if (positions.first == positions.at.size())
        m_positions.erase(found);
    else if (positions.first * 2 > positions.at.size())
    {
        // Spent positions are dropped only once they outnumber the rest, so repeated removals of
        // one entity do not shift the vector each time.
        positions.at.erase(positions.at.begin(), positions.at.begin() + static_cast<long>(positions.first));
        positions.first = 0;
    }
    m_items[at] = nullptr;
    --m_live;
    while (m_head < m_items.size() && !m_items[m_head])
        ++m_head;
    // An emptied list drops its gaps at once. Otherwise gaps must exceed listings by more than 16:
    // with 4 listings left, 21 gaps trigger the rebuild.
    if (m_live == 0)
        Clear();
    else if (m_items.size() - m_live > m_live + 16)
        Close();
    return true;
}

void EntityListings::CloseInner() const
{
    if (m_items.size() - m_head != m_live)
        Close();
}

void EntityListings::Close() const
{
    std::vector<RynkEntity*> items;
    items.reserve(m_live);
    // Rebuilt in list order, so that each entity's earliest listing stays its first.
    m_positions.clear();
    for (std::size_t i = m_head; i < m_items.size(); ++i)
        if (RynkEntity* entity = m_items[i])
        {
            m_positions[entity].at.push_back(items.size());
            items.push_back(entity);
        }
    m_items.swap(items);
    m_head = 0;
}

void EntityListings::Clear()
{
    m_items.clear();
    m_positions.clear();
    m_head = 0;
    m_live = 0;
}

void KeepEntityAlive(RynkEntity* entity)
{
    if (!entity || !entity->isOfSubType(RynkRefCounted::classTypeID))
        return;
    EntityKeepAliveList.Append(entity);
    static_cast<RynkRefCounted*>(entity)->ref();
}

void ReleaseEntity(RynkEntity* entity)
{
    if (entity && EntityKeepAliveList.Remove(entity))
        static_cast<RynkRefCounted*>(entity)->unref();
}

void ReleaseHandlesOf(const varnel_api::Object& object)
{
    for (const varnel_api::Handle& handle : varnel_api::CollectRunTimeHandles(object))
        if (!varnel_api::IsObjectHandle(handle) && handle.GetType() != varnel_api::String("DOV"))
            ReleaseEntity(static_cast<RynkEntity*>(handle.GetPointer()));
}

} // namespace rynadapter
