#pragma once
#include <string>

#include "ryntk/RynkHierarchy.h"

// What the factory and the file code see of a node beyond its public operations.
struct RynkNodeAccess
{
    // Records the numbering the node holds its number in.
    static void numbered(RynkHierarchy* node, RynkNumberedName* numbering) { node->m_numbering = numbering; }
    static RynkNumberedName* numbering(const RynkHierarchy* node) { return node->m_numbering; }
    // The name the node has itself (an instance answers its placed node's otherwise).
    static const RynkString& ownName(const RynkHierarchy* node) { return node->m_name; }
    static const RynkString& fileName(const RynkHierarchy* node) { return node->m_rare ? node->m_rare->fileName : noText(); }
    // The node's hidden identifiers, by index less one; null when it holds none.
    static const std::array<RynkString, RynkHierarchy::hiddenIdentifierCount>* hidden(const RynkHierarchy* node)
    {
        return node->m_rare ? node->m_rare->hidden.get() : nullptr;
    }
    static const RynkString& appName(const RynkHierarchy* node)
    {
        const auto* application = node->m_rare ? node->m_rare->application.get() : nullptr;
        return application ? application->name : noText();
    }
    static const RynkString& appLabel(const RynkHierarchy* node)
    {
        const auto* application = node->m_rare ? node->m_rare->application.get() : nullptr;
        return application ? application->label : noText();
    }
    static int rawId(const RynkHierarchy* node) { return node->m_id; }
    static void sortOrder(const RynkHierarchy* node, int& kind, int& direction)
    {
        const auto* application = node->m_rare ? node->m_rare->application.get() : nullptr;
        kind = application ? application->sortKind : 0;
        direction = application ? application->sortDirection : 0;
    }
    static const std::vector<RynkHierarchy*>& children(const RynkHierarchy* node) { return node->m_children; }
    static const std::vector<RynkProperty*>& properties(const RynkHierarchy* node)
    {
        static const std::vector<RynkProperty*> none;
        return node->m_rare ? node->m_rare->properties : none;
    }
    static const RynkAttribList& attribs(const RynkHierarchy* node) { return node->m_attribs; }
    // Links a child whose graph was checked already; the parent pointer is set separately.
    static void appendChild(RynkHierarchy* parent, RynkHierarchy* child)
    {
        child->ref();
        parent->m_children.push_back(child);
    }
    static void setParent(RynkHierarchy* node, RynkHierarchy* parent) { node->m_parent = parent; }
    static void place(RynkInstance* instance, RynkHierarchy* placed)
    {
        placed->ref();
        instance->m_placed = placed;
    }
    // Takes the placed node out of an instance; the caller gets the instance's reference.
    static RynkHierarchy* unplace(RynkInstance* instance)
    {
        RynkHierarchy* placed = instance->m_placed;
        instance->m_placed = nullptr;
        return placed;
    }
    static RynkInstance* unplacedInstance() { return new RynkInstance(nullptr); }

private:
    static const RynkString& noText()
    {
        static const RynkString empty;
        return empty;
    }
};
