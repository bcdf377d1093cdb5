#include "plugin/SaveRules.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/PointerMap.h"
#include "plugin/RYN.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
const RynkString kForceFileCreation("ForceFileCreation::");
constexpr std::size_t kExtensionLength = 4; // ".ryn"

bool EndsWithSeparator(const String& text)
{
    return text.EndsWith(u'/') || text.EndsWith(u'\\');
}

RynkString Joined(const RynkString& directory, const RynkString& name)
{
    return RynkString(directory.units() + u"/" + name.units());
}

// One node's own name, with no look at other nodes: the order nodes are placed in does not matter.
void PlaceOne(RynkHierarchy* node, const RynkString& directory)
{
    RynkString name;
    if (!node->isOfType(RynkTypeId::Assembly))
    {
        if (node->getFileName(name) == 1)
            node->setFileName(Joined(directory, name));
    }
    else
    {
        RynkAttrib* mark = nullptr;
        if (node->getAttribByName(kForceFileCreation, mark) && node->getFileName(name) == 1 &&
            name.length() >= static_cast<int>(kExtensionLength) &&
            RynkString(name.units().substr(0, name.units().size() - kExtensionLength)) != directory)
            node->setFileName(Joined(directory, name));
    }
    node->removeAttribByName(kForceFileCreation);
}
} // namespace

String SaveDirectory(const String& location)
{
    return varnel_api::Pointer(location).GetPath();
}

String MappingDirectory(const String& locationFolder, const String& exportPath)
{
    String directory = locationFolder.IsEmpty() ? exportPath : locationFolder;
    if (!EndsWithSeparator(directory))
        directory += u'/';
    return directory;
}

std::size_t DirectoryLengthForCheck(const String& directory, const String& exportPath)
{
    if (!directory.IsEmpty())
        return directory.Length();
    return exportPath.Length() + (EndsWithSeparator(exportPath) ? 0 : 1);
}

Result PlacePartFilesInDirectory(RynkHierarchy* node, const RynkString& directory)
{
    // A list of pending nodes, not recursion: an assembly may be nested as deep as the user made it.
    std::unordered_set<RynkHierarchy*> placed;
    std::vector<RynkHierarchy*> pending{node};
    while (!pending.empty())
    {
        RynkHierarchy* at = pending.back();
        pending.pop_back();
        if (!at || !placed.insert(at).second)
            continue;
        PlaceOne(at, directory);
        if (!at->isOfType(RynkTypeId::Assembly))
            continue;
        int count = 0;
        at->numChildren(count);
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = nullptr;
            if (at->getChild(i, child) == 1 && !child->isOfType(RynkTypeId::Instance))
                pending.push_back(child);
        }
    }
    return Result();
}

Result CheckFileNameLengths(std::size_t directoryLength, RynkHierarchy* node, bool root)
{
    Result result;
    // Depth first, each node before its children, as the names are reported; an assembly whose own name
    // is too long is not looked into.
    std::vector<RynkHierarchy*> pending{node};
    RynkString name;
    for (bool first = true; !pending.empty(); first = false)
    {
        RynkHierarchy* at = pending.back();
        pending.pop_back();
        if (!at)
            continue;
        const bool isRoot = root && first;
        if (at->isOfSubType(RynkTypeId::UnitHierarchy) && at->getFileName(name) == 1 &&
            directoryLength + static_cast<std::size_t>(name.length()) >= MaxExportPathLength)
        {
            result.AddError(524, 3,
                            String(isRoot ? "Length of export directory and root node filename not supported"
                                          : "Length of export directory and child nodes filename not supported"));
            continue;
        }
        if (!at->isOfType(RynkTypeId::Assembly))
            continue;
        int count = 0;
        at->numChildren(count);
        // An instance has no file name and no children of its own.
        for (int i = count - 1; i >= 0; --i)
        {
            RynkHierarchy* child = nullptr;
            if (at->getChild(i, child) == 1 && !child->isOfType(RynkTypeId::Instance))
                pending.push_back(child);
        }
    }
    return result;
}

namespace
{
// What an instance places; null for a node that is no instance.
RynkHierarchy* PlacedThroughInstance(RynkHierarchy* node)
{
    return node->isOfType(RynkTypeId::Instance) ? static_cast<RynkInstance*>(node)->getInstancedNode() : nullptr;
}

// The distinct-name walk; `tooLong` is set when a node it meets has a file name too long for
// `directoryLength`. It stops at the first name taken twice.
Result DistinctFileNames(RynkHierarchy* root, std::size_t directoryLength, bool& tooLong)
{
    Result result;
    tooLong = false;
    std::unordered_map<std::u16string, RynkHierarchy*> owners;
    // An entry per node: one open-addressed table, no allocation per node.
    PointerMap<RynkHierarchy, bool> seen;
    std::vector<RynkHierarchy*> pending{root};
    RynkString name;
    while (!pending.empty())
    {
        RynkHierarchy* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        const std::size_t known = seen.Count();
        seen.Add(node, true);
        if (seen.Count() == known)
            continue;
        if (RynkHierarchy* placed = PlacedThroughInstance(node))
            pending.push_back(placed);
        if (node->isOfSubType(RynkTypeId::UnitHierarchy) && node->getFileName(name) == 1)
        {
            tooLong =
                tooLong || directoryLength + static_cast<std::size_t>(name.length()) >= MaxExportPathLength;
            RynkHierarchy*& owner = owners[name.units()];
            if (owner && owner != node)
                return result.AddError(2, 3,
                                       String("Two nodes would be saved as the same file ") +
                                           String(name.units()));
            owner = node;
        }
        int count = 0;
        node->numChildren(count);
        for (int i = 0; i < count; ++i)
        {
            RynkHierarchy* child = nullptr;
            if (node->getChild(i, child) != 1)
                continue;
            // An instance holds no name and no children: in its place goes what it places (as popping it
            // next would), unless that is an instance too or was seen already (most placements place a
            // part placed before). Chains of instances are remembered, so that a loop of them ends.
            RynkHierarchy* placed = PlacedThroughInstance(child);
            if (!placed || placed->isOfType(RynkTypeId::Instance))
                pending.push_back(child);
            else if (!seen.Contains(placed))
                pending.push_back(placed);
        }
    }
    return result;
}
} // namespace

Result CheckFileNamesDistinct(RynkHierarchy* root)
{
    bool tooLong = false;
    return DistinctFileNames(root, 0, tooLong);
}

Result CheckFileNames(std::size_t directoryLength, RynkHierarchy* root)
{
    // The distinct walk meets every node the lengths walk does: only when it met a name too long, or
    // stopped early, can the lengths fail, and only then are they walked (their errors come first).
    bool tooLong = false;
    Result distinct = DistinctFileNames(root, directoryLength, tooLong);
    if (tooLong || !distinct.Ok())
    {
        Result lengths = CheckFileNameLengths(directoryLength, root, true);
        if (!lengths.Ok())
            return lengths;
    }
    return distinct;
}

} // namespace rynadapter
