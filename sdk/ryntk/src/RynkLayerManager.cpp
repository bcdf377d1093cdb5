/*
 * Keeps the layers and layer filters of hierarchies and records membership in both directions: a
 * layer holds its set of members, and the manager maps an entity to its layers. One manager is
 * created on the first getLayerManager call; it owns layers and filters through unique_ptr and
 * hands out raw pointers. When an entity is freed, rynkEntityReleased passes it to released, which
 * drops its memberships and the layers and filters that depend on it.
 */
#include "ryntk/RynkLayerManager.h"

#include <algorithm>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

namespace
{
RynkLayerManager*& manager()
{
    static RynkLayerManager* instance = nullptr;
    return instance;
}
} // namespace

RynkLayerManager* RynkEntityFactory::getLayerManager()
{
    if (!manager())
        manager() = new RynkLayerManager;
    return manager();
}

void rynkEntityReleased(const RynkEntity* entity)
{
    // Tests the pointer instead of calling getLayerManager, so that freeing an entity does not
    // create a manager.
    if (manager())
        manager()->released(entity);
}

int RynkLayer::isMember(const RynkEntity* entity, int& member, int) const
{
    member = m_members.count(entity) ? 1 : 0;
    return member;
}

int RynkLayerFilter::getLayer(int index, int& number) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_layers.size())
        return 0;
    number = m_layers[static_cast<std::size_t>(index)];
    return 1;
}

RynkLayerFilter* RynkLayerManager::getLayerFilter(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_filters.size())
        return nullptr;
    return m_filters[static_cast<std::size_t>(index)].get();
}

RynkLayer* RynkLayerManager::getLayer(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_layers.size())
        return nullptr;
    return m_layers[static_cast<std::size_t>(index)].get();
}

// Finds or creates: hierarchy and id together identify a layer, so id 5 under two hierarchies
// gives two layers. The hierarchy goes into m_owners so that released knows its layers must go
// with it.
RynkLayer* RynkLayerManager::layer(RynkHierarchy* hierarchy, int id)
{
    for (const auto& known : m_layers)
        if (known->m_hierarchy == hierarchy && known->m_id == id)
            return known.get();
    m_layers.push_back(std::make_unique<RynkLayer>(id));
    m_layers.back()->m_hierarchy = hierarchy;
    m_owners.insert(static_cast<const RynkEntity*>(hierarchy));
    return m_layers.back().get();
}

void RynkLayerManager::addMember(RynkLayer* layer, const RynkEntity* entity)
{
    // insert tells whether the entity is new to the layer, so adding it twice leaves one entry in
    // its list and the two directions stay in step.
    if (layer && entity && layer->m_members.insert(entity).second)
        m_memberships[entity].push_back(layer);
}

RynkLayerFilter* RynkLayerManager::addFilter(RynkHierarchy* hierarchy, RynkHierarchy* owner,
                                             const RynkString& name, const std::vector<int>& layers,
                                             bool active)
{
    if (!owner)
        return nullptr;
    auto filter = std::make_unique<RynkLayerFilter>();
    filter->m_owner = owner;
    filter->m_hierarchy = hierarchy;
    filter->m_name = name;
    filter->m_layers = layers;
    filter->m_active = active;
    m_owners.insert(static_cast<const RynkEntity*>(owner));
    m_owners.insert(static_cast<const RynkEntity*>(hierarchy));
    m_filters.push_back(std::move(filter));
    return m_filters.back().get();
}

std::vector<RynkLayer*> RynkLayerManager::layersOf(const RynkEntity* entity) const
{
    auto it = m_memberships.find(entity);
    if (it == m_memberships.end())
        return {};
    std::vector<RynkLayer*> out = it->second;
    // In the manager's order.
    std::vector<RynkLayer*> ordered;
    // With layers created as A, B and an entity added to B and then A, memberships gives B, A
    // while this gives A, B.
    for (const auto& layer : m_layers)
        if (std::find(out.begin(), out.end(), layer.get()) != out.end())
            ordered.push_back(layer.get());
    return ordered;
}

// Returns the stored list itself, in the order of joining; the reference holds only until released
// erases the entity's entry.
const std::vector<RynkLayer*>& RynkLayerManager::memberships(const RynkEntity* entity) const
{
    static const std::vector<RynkLayer*> none;
    auto it = m_memberships.find(entity);
    return it == m_memberships.end() ? none : it->second;
}

void RynkLayerManager::released(const RynkEntity* entity)
{
    // Every freed entity comes here; most runs have no layers at all.
    if (m_memberships.empty() && m_owners.empty())
        return;
    auto member = m_memberships.find(entity);
    if (member != m_memberships.end())
    {
        // The layers' sets are cleared first, because member->second is gone once the map entry is
        // erased.
        for (RynkLayer* layer : member->second)
            layer->m_members.erase(entity);
        m_memberships.erase(member);
    }
    if (!m_owners.erase(entity))
        return;
    // The entity owned filters or was the root of a hierarchy with layers: they go with it.
    auto is = [entity](const RynkHierarchy* node) { return static_cast<const RynkEntity*>(node) == entity; };
    m_filters.erase(std::remove_if(m_filters.begin(), m_filters.end(),
                                   [&is](const std::unique_ptr<RynkLayerFilter>& f)
                                   { return is(f->m_owner) || is(f->m_hierarchy); }),
                    m_filters.end());
    // Members of a doomed layer may live on, so its pointer is taken out of their lists before the
    // layer is destroyed below; otherwise memberships would hand out dangling pointers.
    for (auto& layer : m_layers)
        if (is(layer->m_hierarchy))
            for (const RynkEntity* e : layer->m_members)
            {
                auto it = m_memberships.find(e);
                if (it == m_memberships.end())
                    continue;
                auto& list = it->second;
                list.erase(std::remove(list.begin(), list.end(), layer.get()), list.end());
                if (list.empty())
                    m_memberships.erase(it);
            }
    m_layers.erase(std::remove_if(m_layers.begin(), m_layers.end(),
                                  [&is](const std::unique_ptr<RynkLayer>& l) { return is(l->m_hierarchy); }),
                   m_layers.end());
}
