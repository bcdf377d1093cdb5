// The host tool's view into a loaded RYN hierarchy. Only the tool links the toolkit; the host SDK
// library does not.
#include "Summary.h"

#include <set>
#include <string>

#include "ryntk/RynkHierarchy.h"

namespace
{
// Prints a hierarchy as indented lines and counts its assemblies, parts and instances on the way.
// The set of seen nodes lasts for the whole walk, so each node is counted once, however often it
// is reached.
struct Walk
{
    // A part's scene sets: their records and texture coordinates.
    void Scene(const RynkPart* part, const std::string& indent)
    {
        // Split records are added to the set's own count: 10 and 2 splits print as 12 records (2
        // split). Texture coordinates are stored as two numbers each, so 8 numbers print as 4.
        for (const RynkSceneSet& set : part->sceneSets())
            std::fprintf(out, "%s  scene set \"%s\": %u records (%zu split), %zu texture coordinates\n", indent.c_str(),
                         set.texture.toUtf8().c_str(), set.recordCount() + static_cast<unsigned>(set.splits.size()),
                         set.splits.size(), set.texCoords.size() / 2);
    }

    std::FILE* out;
    std::set<const RynkHierarchy*> seen;
    int assemblies = 0, parts = 0, instances = 0;

    // The node must not be null; both calls below check before they descend. Marking it as seen
    // before going into its contents also ends the walk on a cycle.
    void Node(const RynkHierarchy* node, int depth)
    {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        RynkString name;
        node->getName(name);
        const char* kind = node->isOfType(RynkAssembly::classTypeID)   ? "assembly"
                           : node->isOfType(RynkPart::classTypeID)     ? "part"
                           : node->isOfType(RynkInstance::classTypeID) ? "instance"
                                                                        : "node";
        // A node reached again (shared) is named once more, its contents only the first time.
        const bool first = seen.insert(node).second;
        std::fprintf(out, "%s%s \"%s\"%s\n", indent.c_str(), kind, name.toUtf8().c_str(), first ? "" : " (again)");
        if (!first)
            return;
        if (node->isOfType(RynkAssembly::classTypeID))
            ++assemblies;
        else if (node->isOfType(RynkPart::classTypeID))
        {
            ++parts;
            Scene(static_cast<const RynkPart*>(node), indent);
        }
        if (node->isOfType(RynkInstance::classTypeID))
        {
            ++instances;
            if (const RynkHierarchy* placed = static_cast<const RynkInstance*>(node)->getInstancedNode())
                Node(placed, depth + 1);
            // An instance shows only the node it places; the loop over children below is for the
            // other kinds.
            return;
        }
        int count = 0;
        node->numChildren(count);
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = nullptr;
            if (node->getChild(i, child) == 1 && child)
                Node(child, depth + 1);
        }
    }
};
} // namespace

void PrintRynSummary(void* root, std::FILE* out)
{
    // The cast from void* checks nothing, so the pointer must have been a RynkEntity* when it was
    // handed over. Null is caught by the next test.
    auto* entity = static_cast<RynkEntity*>(root);
    if (!entity || entity->isOfSubType(RynkHierarchy::classTypeID) != 1)
    {
        std::fprintf(out, "not a RYN hierarchy\n");
        return;
    }
    // The braces fill out and seen in the order they are declared, so a member put before them
    // would change what this line sets.
    Walk walk{out, {}};
    walk.Node(static_cast<const RynkHierarchy*>(entity), 0);
    // A part placed by three instance nodes adds three instances but one part.
    std::fprintf(out, "%d assemblies, %d parts, %d instances\n", walk.assemblies, walk.parts, walk.instances);
}

// Gives the type's name, followed by the quoted name for a hierarchy node or the id for a face,
// edge or wire.
std::string DescribeRynEntity(void* pointer)
{
    auto* entity = static_cast<RynkEntity*>(pointer);
    if (!entity)
        return "nothing";
    std::string line = entity->typeIDName();
    // Appended only when a getId() call returned 1; an entity without an id is described by its
    // type name alone.
    int id = -1;
    if (entity->isOfSubType(RynkHierarchy::classTypeID) == 1)
    {
        RynkString name;
        static_cast<RynkHierarchy*>(entity)->getName(name);
        line += " \"" + name.toUtf8() + "\"";
    }
    else if ((entity->isOfType(RynkFace::classTypeID) == 1 &&
              static_cast<RynkFace*>(entity)->getId(id) == 1) ||
             (entity->isOfType(RynkEdge::classTypeID) == 1 &&
              static_cast<RynkEdge*>(entity)->getId(id) == 1) ||
             (entity->isOfType(RynkWire::classTypeID) == 1 && static_cast<RynkWire*>(entity)->getId(id) == 1))
        line += " " + std::to_string(id);
    return line;
}
