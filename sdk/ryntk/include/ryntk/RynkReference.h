#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"

class RynkHierarchy;

// One step of a reference path: the node it leads to (not referenced), or the identifier that names that
// node until the reference is resolved.
class RynkReferenceLink
{
public:
    RynkReferenceLink() = default;
    explicit RynkReferenceLink(RynkHierarchy* node) : m_node(node) {}

    RynkHierarchy* getNode() const { return m_node; }
    void setNode(RynkHierarchy* node) { m_node = node; }
    // Identifier kind (5: a node label "<name>.part;<version>;<id>:" or "<name>.asm;...") and text.
    void setReferenceId(int kind, const RynkString& id)
    {
        m_idKind = kind;
        m_id = id;
    }
    int getReferenceId(int& kind, RynkString& id) const
    {
        if (m_id.isEmpty())
            return 0;
        kind = m_idKind;
        id = m_id;
        return 1;
    }

private:
    RynkHierarchy* m_node = nullptr;
    int m_idKind = 0;
    RynkString m_id;
};

// Identifier -> node pairs gathered by a reader; made by RynkEntityFactory::createReferenceMap. Nodes are
// not referenced.
class RynkReferenceMap : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkReferenceMap, RynkRefCounted, RynkTypeId::ReferenceMap)
public:
    RynkReferenceMap() = default;
    void add(const RynkString& identifier, RynkHierarchy* node);
    // The first node added under the identifier, or null.
    RynkHierarchy* find(const RynkString& identifier) const;
    int count() const { return m_count; }

private:
    ~RynkReferenceMap() override;
    // The first node of each identifier: references are looked up one by one in maps of whole assemblies.
    std::unordered_map<std::u16string, RynkHierarchy*> m_first;
    int m_count = 0;
};

// A path of links from a node to what it names, with an optional text form. Copyable value.
class RynkReference
{
public:
    int numLinks(int& count) const
    {
        count = static_cast<int>(m_links.size());
        return 1;
    }
    int getLink(int index, RynkReferenceLink& link) const;
    // The node of the last link; null when there are no links or the last one is not resolved.
    RynkHierarchy* getLastLinkNode() const;
    void addLink(const RynkReferenceLink& link) { m_links.push_back(link); }
    // Replaces link `index`; 1 when there is one.
    int setLink(int index, const RynkReferenceLink& link);
    // The path text: the one set, else the node labels of the links (a link without node gives its
    // identifier), each with "\\" and "/" escaped by a "\\", joined by "/". The links and the text are two
    // forms of one path.
    int getPath(RynkString& path) const;
    void setPath(const RynkString& path) { m_path = path; }

    // A reference with a path text and no links first gets one link per label of the text. Then every
    // link without a node gets the node its identifier names: through the map when one is given, else
    // among the relative node and the nodes below it (by node label). 1 when every link has a node.
    int resolve(RynkHierarchy* relative, const RynkReferenceMap* map);

private:
    std::vector<RynkReferenceLink> m_links;
    RynkString m_path;
};

// A reference to a PMI target: the path, and the target's reference entity type and id (-1 when unset).
class RynkPMIReference : public RynkReference
{
public:
    RynkPMIReference() = default;
    RynkPMIReference(int entityType, int entityId, const RynkString& path);
    RynkPMIReference(const RynkString& path, int entityId, int entityType);

    int getEntityType(int& type) const
    {
        type = m_entityType;
        return 1;
    }
    int getEntityId(int& id) const
    {
        id = m_entityId;
        return 1;
    }
    void setEntityType(int type) { m_entityType = type; }
    void setEntityId(int id) { m_entityId = id; }
    // No links, no path, no entity type or id.
    bool isEmpty() const;

private:
    int m_entityType = -1;
    int m_entityId = -1;
};
