#pragma once
// Exported hierarchies as text, one node a line, children indented by two spaces:
//   assembly NAME id=N u=UNITS [t=X,Y,Z]
//   part NAME id=N u=UNITS [t=X,Y,Z]
//   instance of NAME id=N [name=OWN] [t=X,Y,Z]
// A node placed a second time (a shared child) is shown by its first line alone, with "(again)".
#include <cstdio>
#include <set>
#include <string>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"

namespace structure_test
{
inline std::string Utf8(const RynkString& text)
{
    std::string out;
    for (char16_t c : text.units())
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

inline std::string Translation(const RynkHierarchy* node)
{
    int count = 0;
    node->numAttribs(RynkTypeId::Transform, count);
    std::string out;
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        node->getAttrib(RynkTypeId::Transform, i, attrib);
        const double* e = static_cast<RynkTransform*>(attrib)->elements();
        char text[96];
        std::snprintf(text, sizeof text, " t=%g,%g,%g", e[12], e[13], e[14]);
        out += text;
    }
    return out;
}

inline void Describe(const RynkHierarchy* node, int depth, std::set<const RynkHierarchy*>& seen,
                     std::string& out)
{
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    int id = -1;
    node->getId(id);
    RynkString name;
    node->getName(name);
    if (node->isOfType(RynkTypeId::Instance))
    {
        RynkHierarchy* placed = static_cast<const RynkInstance*>(node)->getInstancedNode();
        RynkString placedName;
        if (placed)
            placed->getName(placedName);
        out += "instance of " + Utf8(placedName) + " id=" + std::to_string(id);
        if (name != placedName)
            out += " name=" + Utf8(name);
        out += Translation(node) + "\n";
        return;
    }
    int units = 0;
    node->getUnits(units);
    out += std::string(node->isOfType(RynkTypeId::Assembly) ? "assembly " : "part ") + Utf8(name) +
           " id=" + std::to_string(id) + " u=" + std::to_string(units) + Translation(node);
    if (!seen.insert(node).second)
    {
        out += " (again)\n";
        return;
    }
    out += "\n";
    int children = 0;
    node->numChildren(children);
    for (int i = 0; i < children; ++i)
    {
        RynkHierarchy* child = nullptr;
        node->getChild(i, child);
        Describe(child, depth + 1, seen, out);
    }
}

inline std::string Describe(const RynkHierarchy* root)
{
    std::string out;
    std::set<const RynkHierarchy*> seen;
    if (root)
        Describe(root, 0, seen, out);
    return out;
}
} // namespace structure_test
