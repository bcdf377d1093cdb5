#pragma once
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkString.h"

class RynkHierarchy;

// A numbered layer: a set of entities. Owned by the layer manager.
class RynkLayer
{
public:
    explicit RynkLayer(int id) : m_id(id) {}
    // 1, with `member` 1, when the entity is a member; 0 with `member` 0 otherwise.
    int isMember(const RynkEntity* entity, int& member, int reserved) const;
    int getId(int& id) const
    {
        id = m_id;
        return 1;
    }

private:
    friend class RynkLayerManager;
    int m_id;
    RynkHierarchy* m_hierarchy = nullptr;
    std::unordered_set<const RynkEntity*> m_members;
};

// A named choice of layer numbers that belongs to a node; one filter may be the active one.
class RynkLayerFilter
{
public:
    RynkHierarchy* getOwner() const { return m_owner; }
    int getName(RynkString& name) const
    {
        name = m_name;
        return 1;
    }
    int numLayers(int& count) const
    {
        count = static_cast<int>(m_layers.size());
        return 1;
    }
    // The layer number at the index; 0 for an index out of range.
    int getLayer(int index, int& number) const;
    bool isActive() const { return m_active; }

private:
    friend class RynkLayerManager;
    RynkHierarchy* m_owner = nullptr;
    RynkHierarchy* m_hierarchy = nullptr;
    RynkString m_name;
    std::vector<int> m_layers;
    bool m_active = false;
};

// The process-wide layers and layer filters of the hierarchies read or made, each kept while the hierarchy
// it came with lives: the filters and layers of a hierarchy go with its root, and a freed entity leaves
// every layer and takes the filters it owns with it. Entities are not referenced.
class RynkLayerManager
{
public:
    int numLayerFilters(int& count) const
    {
        count = static_cast<int>(m_filters.size());
        return 1;
    }
    RynkLayerFilter* getLayerFilter(int index) const;
    int numLayers(int& count) const
    {
        count = static_cast<int>(m_layers.size());
        return 1;
    }
    RynkLayer* getLayer(int index) const;

    // Building, for the hierarchy whose root is given: the layer of that id (made at the end when new) and
    // a filter owned by a node of it.
    RynkLayer* layer(RynkHierarchy* hierarchy, int id);
    void addMember(RynkLayer* layer, const RynkEntity* entity);
    RynkLayerFilter* addFilter(RynkHierarchy* hierarchy, RynkHierarchy* owner, const RynkString& name,
                               const std::vector<int>& layers, bool active);

    // The layers an entity is a member of, in the manager's order; unordered, without a copy.
    std::vector<RynkLayer*> layersOf(const RynkEntity* entity) const;
    const std::vector<RynkLayer*>& memberships(const RynkEntity* entity) const;
    // Called for every entity freed.
    void released(const RynkEntity* entity);

private:
    std::vector<std::unique_ptr<RynkLayerFilter>> m_filters;
    std::vector<std::unique_ptr<RynkLayer>> m_layers;
    std::unordered_map<const RynkEntity*, std::vector<RynkLayer*>> m_memberships;
    std::unordered_set<const RynkEntity*> m_owners;
};
