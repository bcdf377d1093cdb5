/*
 * Turns references between a written path, a chain of links and the nodes these stand for. A path
 * is split into links when it is first resolved; the links then get their nodes from an identifier
 * map or, without one, from a label search below a given node. In the other direction, a path is
 * composed from the links when none is stored. Both directions share one escaping rule, so labels
 * may contain slashes.
 */
#include "ryntk/RynkReference.h"

#include <string>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

// The first node added under an identifier wins. The count rises for duplicates too, so it can
// exceed the number of identifiers that find can match.
void RynkReferenceMap::add(const RynkString& identifier, RynkHierarchy* node)
{
    ++m_count;
    m_first.try_emplace(identifier.units(), node);
}

RynkHierarchy* RynkReferenceMap::find(const RynkString& identifier) const
{
    const auto found = m_first.find(identifier.units());
    return found == m_first.end() ? nullptr : found->second;
}

RynkReferenceMap::~RynkReferenceMap() = default;

RynkReferenceMap* RynkEntityFactory::createReferenceMap()
{
    return new RynkReferenceMap;
}

int RynkReference::getLink(int index, RynkReferenceLink& link) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_links.size())
        return 0;
    link = m_links[static_cast<std::size_t>(index)];
    return 1;
}

// Replaces an existing link; it doesn't append, so an index equal to the link count fails.
int RynkReference::setLink(int index, const RynkReferenceLink& link)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_links.size())
        return 0;
    m_links[static_cast<std::size_t>(index)] = link;
    return 1;
}

RynkHierarchy* RynkReference::getLastLinkNode() const
{
    return m_links.empty() ? nullptr : m_links.back().getNode();
}

namespace
{
// The node label by which references name nodes; empty for nodes without one.
std::u16string NodeLabel(const RynkHierarchy* node)
{
    RynkString label;
    return node->getReferenceId(5, label) ? label.units() : std::u16string();
}

// Searches depth first, the start node included, and returns the first match. With equal labels, a
// deep node under an early child comes before a later child.
RynkHierarchy* FindByLabel(RynkHierarchy* node, const std::u16string& label, int depth)
{
    // Hierarchies are trees of modest depth; the bound keeps a damaged one from running away.
    if (!node || depth > 1000)
        return nullptr;
    if (NodeLabel(node) == label)
        return node;
    int count = 0;
    node->numChildren(count);
    for (int i = 0; i < count; ++i)
    {
        RynkHierarchy* child = nullptr;
        if (node->getChild(i, child) == 1)
            if (RynkHierarchy* hit = FindByLabel(child, label, depth + 1))
                return hit;
    }
    return nullptr;
}
} // namespace

int RynkReference::getPath(RynkString& path) const
{
    // A stored path takes precedence over the links. With neither, the result is an empty path,
    // still reported as success.
    if (!m_path.isEmpty() || m_links.empty())
    {
        path = m_path;
        return 1;
    }
    std::u16string text;
    for (const RynkReferenceLink& link : m_links)
    {
        std::u16string label;
        int kind = 0;
        RynkString id;
        // The label of a resolved node is preferred; the stored id stands in until the link has a
        // node.
        if (link.getNode())
            label = NodeLabel(link.getNode());
        else if (link.getReferenceId(kind, id))
            label = id.units();
        if (!text.empty())
            text += u'/';
        for (char16_t c : label)
        {
            // Escapes the separator and the escape character itself: labels "a/b" and "c" give
            // a\/b/c, which resolve splits back into the same two.
            if (c == u'\\' || c == u'/')
                text += u'\\';
            text += c;
        }
    }
    path = RynkString(text);
    return 1;
}

// Can be called again: the path is split only while there are no links, and links that have a node
// keep it. Returns 1 when no link is left without a node.
int RynkReference::resolve(RynkHierarchy* relative, const RynkReferenceMap* map)
{
    if (m_links.empty() && !m_path.isEmpty())
    {
        std::u16string label;
        const std::u16string& text = m_path.units();
        // Runs one step past the end, so that the last label is stored too, without a slash after
        // it.
        for (std::size_t i = 0; i <= text.size(); ++i)
        {
            if (i == text.size() || text[i] == u'/')
            {
                RynkReferenceLink link;
                link.setReferenceId(5, RynkString(label));
                m_links.push_back(link);
                label.clear();
                continue;
            }
            // Skips the escape and takes the next character literally. A backslash at the very end
            // has nothing to escape and stays in the label.
            if (text[i] == u'\\' && i + 1 < text.size())
                ++i;
            label += text[i];
        }
    }
    int resolved = 1;
    for (RynkReferenceLink& link : m_links)
    {
        if (link.getNode())
            continue;
        int kind = 0;
        RynkString id;
        RynkHierarchy* node = nullptr;
        // A given map is the sole source: an identifier missing from it is not searched for in the
        // tree.
        if (link.getReferenceId(kind, id) == 1)
            node = map ? map->find(id) : FindByLabel(relative, id.units(), 0);
        link.setNode(node);
        if (!node)
            resolved = 0;
    }
    return resolved;
}

RynkPMIReference::RynkPMIReference(int entityType, int entityId, const RynkString& path)
    : m_entityType(entityType), m_entityId(entityId)
{
    setPath(path);
}

// Same result as the other constructor; the position of the path argument selects between them,
// and type and id are swapped here.
RynkPMIReference::RynkPMIReference(const RynkString& path, int entityId, int entityType)
    : m_entityType(entityType), m_entityId(entityId)
{
    setPath(path);
}

// Type and id count as unset at -1, so a reference with just one of them set isn't empty.
bool RynkPMIReference::isEmpty() const
{
    int links = 0;
    numLinks(links);
    RynkString path;
    getPath(path);
    return links == 0 && path.isEmpty() && m_entityType == -1 && m_entityId == -1;
}
