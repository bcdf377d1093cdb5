/*
 * Turns a node hierarchy into one or more compressed record files. The hierarchy is first checked
 * for cycles and depth, then planned: each file gets its list of numbered nodes, and nodes with a
 * file name of their own become further files unless everything goes into one. Each plan is then
 * encoded as a stream of records, in which nodes are named by their index in that plan, and the
 * stream is deflated straight into a temporary file. Only after the last file is complete are the
 * temporaries renamed to their final names, so planning, encoding, closing and committing have to
 * happen in that order.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include "RynkFeatureRecords.h"
#include "RynkGlyphRecords.h"
#include "RynkFileFormat.h"
#include "RynkAppearanceRecords.h"
#include "RynkGeometryRecords.h"
#include "RynkLevelRecords.h"
#include "RynkNodeAccess.h"
#include "RynkPMIClasses.h"
#include "RynkPMIKinds.h"
#include "RynkPMIRecords.h"
#include "RynkSceneRecords.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkLayerManager.h"
#include "ryntk/RynkMaterial.h"

using namespace rynk_format;

namespace
{
// Nodes reached from a node: its children, and the node an instance places.
std::vector<RynkHierarchy*> edgesOf(const RynkHierarchy* node)
{
    // The list is a copy, so callers may pop from it without touching the node. The placed node
    // comes after the children, and both walks over the hierarchy rely on this one definition of
    // what a node reaches.
    std::vector<RynkHierarchy*> edges = RynkNodeAccess::children(node);
    if (node->isOfType(RynkTypeId::Instance))
        if (RynkHierarchy* placed = static_cast<const RynkInstance*>(node)->getInstancedNode())
            edges.push_back(placed);
    return edges;
}

// Refuses a hierarchy that contains itself or is nested deeper than a reader takes (the reader's measure:
// a node is one level above the deepest node it reaches).
bool checkNesting(const RynkHierarchy* root, std::string& error)
{
    // A mark exists from the moment a node is first met. While done is false the node is still on
    // the path being walked, and height means something only once done is true.
    struct Mark
    {
        bool done = false;
        int height = 1;
    };
    std::unordered_map<const RynkHierarchy*, Mark> marks;
    // One step of the path from the root: the edges still to follow and the greatest height found
    // so far below this node. A node without edges keeps height 1.
    struct Frame
    {
        const RynkHierarchy* node;
        std::vector<RynkHierarchy*> next;
        int height;
    };
    // The walk keeps its own stack instead of recursing, so a very deep hierarchy ends in the
    // error below and not in an exhausted call stack.
    std::vector<Frame> stack;
    marks[root];
    stack.push_back({root, edgesOf(root), 1});
    while (!stack.empty())
    {
        // This reference dies with the next push_back or pop_back on the stack, which is why the
        // height is copied out before the pop and nothing uses top after a push.
        Frame& top = stack.back();
        if (top.next.empty())
        {
            const int height = top.height;
            // Tested as each node is finished, when its height is final. In a chain of three nodes
            // the last finishes with 1, the middle with 2 and the root with 3, so the root's
            // height is the depth of the whole hierarchy.
            if (height > maxDepth)
            {
                error = "the hierarchy is nested deeper than " + std::to_string(maxDepth) + " levels";
                return false;
            }
            Mark& mark = marks[top.node];
            mark.done = true;
            mark.height = height;
            stack.pop_back();
            if (!stack.empty())
                stack.back().height = std::max(stack.back().height, height + 1);
            continue;
        }
        const RynkHierarchy* next = top.next.back();
        top.next.pop_back();
        // An unseen node is entered, and a node met again before it is done lies on the current
        // path, which is a cycle. A finished node is merely shared: its stored height is reused,
        // so each node is expanded once however many parents or instances lead to it.
        auto it = marks.find(next);
        if (it == marks.end())
        {
            marks[next];
            stack.push_back({next, edgesOf(next), 1});
        }
        else if (!it->second.done)
        {
            error = "the hierarchy contains itself";
            return false;
        }
        else
            top.height = std::max(top.height, it->second.height + 1);
    }
    return true;
}

// One file to write: its root and the nodes it holds, in index order (the root first).
struct FilePlan
{
    RynkHierarchy* root;
    // Relative to the output directory. A name taken from a node may contain '/', and the
    // directories it needs are made before the file is.
    std::string name;
    // A node's position here is the number the records use for it, and index is the reverse
    // lookup. The two must be filled together.
    std::vector<RynkHierarchy*> nodes;
    std::unordered_map<const RynkHierarchy*, std::uint32_t> index;
    // Nodes held here only as references to their own files.
    std::unordered_map<const RynkHierarchy*, bool> external;
    // Nodes stored in this file and in others too, by the key that makes them one node again on reading.
    std::unordered_map<const RynkHierarchy*, std::uint32_t> shared;
};

// Builds the list of files by working through it while it grows: collecting the nodes of one file
// can append further files, which are collected in their turn.
class Planner
{
public:
    Planner(bool monolithic) : m_monolithic(monolithic) {}

    bool plan(RynkHierarchy* root, const std::string& fileName, std::string& error)
    {
        // The root's name is registered first, so that a different node claiming the same file
        // name is refused instead of overwriting the main file.
        m_byName[fileName] = root;
        m_files.push_back({root, fileName, {}, {}, {}, {}});
        // Counts by index and asks for the size each time, because collect() appends to m_files
        // and may move its elements.
        for (std::size_t f = 0; f < m_files.size(); ++f)
            if (!collect(f, error))
                return false;
        // Has to wait until every file is collected, since only then is it known how many files
        // hold a node.
        keyShared();
        return true;
    }
    std::vector<FilePlan>& files() { return m_files; }

private:
    bool ownsFile(const RynkHierarchy* node, std::string& name) const
    {
        // In a monolithic write no node owns a file, so nothing becomes external and the plan
        // stays at one file.
        if (m_monolithic || !node->isOfSubType(RynkTypeId::UnitHierarchy))
            return false;
        name = RynkNodeAccess::fileName(node).toUtf8();
        return !name.empty();
    }

    bool collect(std::size_t f, std::string& error)
    {
        std::vector<RynkHierarchy*> stack{m_files[f].root};
        while (!stack.empty())
        {
            RynkHierarchy* node = stack.back();
            stack.pop_back();
            // Fetched anew in each round: the push_back further down may move the plans, and the
            // loop continues right after it without using this reference again.
            FilePlan& file = m_files[f];
            // A node reached along several edges is pushed several times; the first pop numbers it
            // and later ones are dropped here.
            if (file.index.count(node))
                continue;
            // Takes the size before the node is appended, so the number equals its position in
            // nodes. The root is popped first and therefore has index 0, which writeNode relies
            // on.
            file.index[node] = static_cast<std::uint32_t>(file.nodes.size());
            file.nodes.push_back(node);
            std::string name;
            // The file's own root is exempt, otherwise its file would hold nothing but a reference
            // to itself.
            if (node != file.root && ownsFile(node, name))
            {
                // The node still gets an index, so that parents and instances in this file can
                // name it, but its edges are not followed: its content belongs to the other file.
                file.external[node] = true;
                if (!isSafePartFileName(name))
                {
                    error = "part file name \"" + name + "\" leaves the output directory";
                    return false;
                }
                // The same node referred to from several files is planned once. Two different
                // nodes under one name would write over each other, so that is an error.
                auto known = m_byName.find(name);
                if (known != m_byName.end() && known->second != node)
                {
                    error = "two nodes have the file name \"" + name + "\"";
                    return false;
                }
                if (known == m_byName.end())
                {
                    m_byName[name] = node;
                    m_files.push_back({node, name, {}, {}, {}, {}});
                }
                continue;
            }
            // With children A and B under the root and C under A, the stack holds B and A, A is
            // popped first and C comes before B: the numbers are root 0, A 1, C 2, B 3.
            std::vector<RynkHierarchy*> edges = edgesOf(node);
            // Reversed, so that children are numbered in their order.
            for (auto it = edges.rbegin(); it != edges.rend(); ++it)
                stack.push_back(*it);
        }
        return true;
    }

    // A node without a file of its own that several files reach is stored in each; the copies carry one key.
    void keyShared()
    {
        // A node occurs at most once in each plan, so the count is the number of files that store
        // it. File roots and external references are left out, because they are found again
        // through their file.
        std::unordered_map<const RynkHierarchy*, int> files;
        for (const FilePlan& file : m_files)
            for (const RynkHierarchy* node : file.nodes)
                if (node != file.root && !file.external.count(node))
                    ++files[node];
        std::unordered_map<const RynkHierarchy*, std::uint32_t> keys;
        for (FilePlan& file : m_files)
            for (const RynkHierarchy* node : file.nodes)
                if (node != file.root && !file.external.count(node) && files[node] > 1)
                {
                    // The key is computed before the insertion, so the first one is 1 and 0 is
                    // never given. For a node that already has a key, emplace inserts nothing and
                    // returns the old entry, which gives its copy in each file the same key.
                    auto key = keys.emplace(node, static_cast<std::uint32_t>(keys.size() + 1)).first;
                    file.shared[node] = key->second;
                }
    }

    bool m_monolithic;
    std::vector<FilePlan> m_files;
    // The node that owns each file name, over the whole plan.
    std::map<std::string, RynkHierarchy*> m_byName;
};

void writeProperty(Writer& w, std::uint32_t node, RynkProperty* p)
{
    w.begin(RecordProperty);
    w.u32(node);
    RynkString key;
    p->getName(key);
    w.str(key);
    int kind = 0;
    p->getSubType(kind);
    w.u8(static_cast<std::uint8_t>(kind));
    RynkString text;
    int integer = 0;
    float real = 0.0f;
    RynkDateTime when;
    // The value is written by the first getter that accepts the property, and the text, integer,
    // real and date forms differ in length. The kind byte written just before is what the stream
    // says about which form follows.
    if (p->getInternal(text))
        w.str(text);
    else if (p->getInternal(integer))
        w.i32(integer);
    else if (p->getInternal(real))
        w.f32(real);
    else if (p->getInternal(when))
    {
        for (short v : {when.year, when.month, when.day, when.hour, when.minute, when.second})
            w.u16(static_cast<std::uint16_t>(v));
        w.u8(when.utc ? 1 : 0);
    }
    int flags = 0, first = 0, second = 0, inheritance = 0;
    p->getFlags(flags);
    p->getCreationFlags(first, second);
    p->getInheritance(inheritance);
    w.i32(flags);
    w.i32(first);
    w.i32(second);
    w.i32(inheritance);
    w.end();
}

// Patterns written so far in one file, numbered in their order.
using PatternIndex = std::unordered_map<const RynkCrosshatchPattern*, std::uint32_t>;

std::int32_t writePattern(Writer& w, PatternIndex& patterns, const RynkCrosshatchPattern* pattern)
{
    // The return value is what a material stores: -1 for no pattern, otherwise the pattern's
    // number in this file. The pattern's record is written on first use only, so materials sharing
    // a pattern share one record.
    if (!pattern)
        return -1;
    auto known = patterns.find(pattern);
    if (known != patterns.end())
        return static_cast<std::int32_t>(known->second);
    // Read before the map grows, so numbers run 0, 1, 2 in the order in which the records appear.
    std::uint32_t index = static_cast<std::uint32_t>(patterns.size());
    patterns[pattern] = index;
    w.begin(RecordCrosshatchPattern);
    w.u32(index);
    RynkString name;
    pattern->getName(name);
    w.str(name);
    int groups = 0;
    pattern->numGroups(groups);
    w.u32(static_cast<std::uint32_t>(groups));
    // Each level is preceded by its count: a group gives angle, scale and number of lines, and a
    // line gives its offset and number of dash and gap pairs.
    for (int g = 0; g < groups; ++g)
    {
        RynkCrosshatchGroup* group = nullptr;
        pattern->getGroup(g, group);
        float angle = 0.0f, scale = 0.0f;
        group->getAngle(angle);
        group->getScale(scale);
        w.f32(angle);
        w.f32(scale);
        int lines = 0;
        group->numLines(lines);
        w.u32(static_cast<std::uint32_t>(lines));
        for (int l = 0; l < lines; ++l)
        {
            int count = 0;
            const RynkCrosshatchLineSegment* pairs = nullptr;
            float offset = 0.0f;
            group->getLine(l, count, pairs, offset);
            w.f32(offset);
            w.u32(static_cast<std::uint32_t>(count));
            for (int p = 0; p < count; ++p)
            {
                w.f32(pairs[p].dashLength);
                w.f32(pairs[p].gapLength);
            }
        }
    }
    w.end();
    return static_cast<std::int32_t>(index);
}

void writeMaterial(Writer& w, PatternIndex& patterns, std::uint32_t node, const RynkMaterial* m,
                   const NodeIndex& index)
{
    RynkCrosshatchPattern* pattern = nullptr;
    m->getCrosshatchPattern(pattern);
    // The pattern's record comes first, so that a reader knows it when it meets the material.
    std::int32_t patternIndex = writePattern(w, patterns, pattern);
    w.begin(RecordMaterial);
    w.u32(node);
    writeMaterialFields(w, m, patternIndex);
    writeReference(w, m->getReference(), index);
    w.end();
}

void writeMassProperties(Writer& w, std::uint32_t node, const RynkMassProperties& mass)
{
    // Up to two records per node, one for each value of the asserted flag. A side with no bit set
    // in its mask gets no record.
    for (int asserted = 0; asserted < 2; ++asserted)
    {
        if (!mass.present[asserted])
            continue;
        w.begin(RecordMassProperties);
        w.u32(node);
        w.u8(static_cast<std::uint8_t>(asserted));
        w.u16(static_cast<std::uint16_t>(mass.present[asserted]));
        // The mask written above tells which values follow. With a mask of 5 only values 0 and 2
        // are written, in that order, each as width(v) doubles, so the order of the loop is part
        // of the format.
        for (int v = 0; v < RynkMassProperties::ValueCount; ++v)
            if (mass.present[asserted] & (1u << v))
                for (int i = 0; i < RynkMassProperties::width(v); ++i)
                    w.f64(mass.values[asserted][RynkMassProperties::offset(v) + i]);
        w.end();
    }
}

// The layers and filters of the nodes stored in this file.
void writeLayers(Writer& w, const FilePlan& file)
{
    RynkLayerManager* manager = RynkEntityFactory::getLayerManager();
    // Gives null both for a node outside this file and for one held only as a reference, so
    // memberships go into the file that stores the node itself. The pointer leads into the plan's
    // index, which does not change while writing.
    auto stored = [&file](const RynkHierarchy* node) -> const std::uint32_t*
    {
        auto at = file.index.find(node);
        return at == file.index.end() || file.external.count(node) ? nullptr : &at->second;
    };
    // Gathered from the nodes' side and in index order, so each member list is ascending.
    std::unordered_map<const RynkLayer*, std::vector<std::uint32_t>> membersOf;
    for (const RynkHierarchy* node : file.nodes)
        if (const std::uint32_t* index = stored(node))
            for (const RynkLayer* layer : manager->memberships(node))
                membersOf[layer].push_back(*index);
    int count = 0;
    manager->numLayers(count);
    // Walks the manager's list and not the map, whose order is unspecified, so layers are written
    // in the manager's order.
    for (int l = 0; l < count && !membersOf.empty(); ++l)
    {
        RynkLayer* layer = manager->getLayer(l);
        auto found = membersOf.find(layer);
        if (found == membersOf.end())
            continue;
        const std::vector<std::uint32_t>& members = found->second;
        int id = 0;
        layer->getId(id);
        w.begin(RecordLayer);
        w.i32(id);
        w.u32(static_cast<std::uint32_t>(members.size()));
        for (std::uint32_t m : members)
            w.u32(m);
        w.end();
    }
    manager->numLayerFilters(count);
    for (int f = 0; f < count; ++f)
    {
        RynkLayerFilter* filter = manager->getLayerFilter(f);
        // A filter goes wherever its owner is stored. An owner that several files store takes its
        // filters into each of them.
        const std::uint32_t* owner = filter ? stored(filter->getOwner()) : nullptr;
        if (!owner)
            continue;
        w.begin(RecordLayerFilter);
        w.u32(*owner);
        RynkString name;
        filter->getName(name);
        w.str(name);
        w.u8(filter->isActive() ? 1 : 0);
        int layers = 0;
        filter->numLayers(layers);
        w.u32(static_cast<std::uint32_t>(layers));
        // The layer numbers are written as the filter gives them, whether or not this file has a
        // record for such a layer.
        for (int i = 0; i < layers; ++i)
        {
            int number = 0;
            filter->getLayer(i, number);
            w.i32(number);
        }
        w.end();
    }
}

void writeTexImage(Writer& w, std::uint32_t node, const RynkTexImage* t)
{
    w.begin(RecordTexImage);
    w.u32(node);
    writeTexImageFields(w, t);
    w.end();
}

// A part whose kernel bodies the kernel cannot write fails the file. Each part's bodies are transmitted
// as the part is written, so one part's text is held at a time.
bool writeNode(Writer& w, PatternIndex& patterns, const FilePlan& file, std::uint32_t i, bool singlePrecision,
               std::string& error)
{
    // Writes the node's own record first and then one record for each thing attached to it, each
    // carrying the index i. Children are not listed here; encode() adds them once all nodes are
    // written.
    const RynkHierarchy* node = file.nodes[i];
    bool external = file.external.count(node) != 0;
    w.begin(RecordNode);
    w.u32(i);
    w.u16(static_cast<std::uint16_t>(node->typeID()));
    w.u8(external ? StoredInPartFile : StoredHere);
    auto parent = node->getParent() ? file.index.find(node->getParent()) : file.index.end();
    // A parent in this file that lists the node (a file's root keeps its parent in the referring file).
    bool linked = parent != file.index.end() && i != 0 && !file.external.count(node->getParent());
    // The value -1 stands for no parent in this file, which covers the file's root and a node
    // whose parent is missing from the file or only referred to here.
    w.i32(linked ? static_cast<std::int32_t>(parent->second) : -1);
    w.str(RynkNodeAccess::fileName(node));
    // For a reference the record ends after index, type, storage flag, parent and file name. The
    // rest is written once, in the node's own file.
    if (external)
    {
        w.end();
        return true;
    }
    w.i32(RynkNodeAccess::rawId(node));
    int version = 0;
    node->getVersion(version);
    w.i32(version);
    w.str(RynkNodeAccess::ownName(node));
    w.str(RynkNodeAccess::appName(node));
    w.str(RynkNodeAccess::appLabel(node));
    int sortKind = 0, sortDirection = 0;
    RynkNodeAccess::sortOrder(node, sortKind, sortDirection);
    w.i32(sortKind);
    w.i32(sortDirection);
    // Nodes that are not unit hierarchies write zeros, so the record has the same fields for every
    // stored node.
    int units = 0, massUnits = 0, subNode = 0;
    if (node->isOfSubType(RynkTypeId::UnitHierarchy))
    {
        const auto* unit = static_cast<const RynkUnitHierarchy*>(node);
        unit->getUnits(units);
        unit->getMassUnits(massUnits);
        unit->getSubNode(subNode);
    }
    w.i32(units);
    w.i32(massUnits);
    w.i32(subNode);
    std::int32_t placed = -1;
    if (node->isOfType(RynkTypeId::Instance))
        if (RynkHierarchy* p = static_cast<const RynkInstance*>(node)->getInstancedNode())
            placed = static_cast<std::int32_t>(file.index.at(p));
    w.i32(placed);
    // The pointer may be null, in which case the count is 0. Otherwise only filled slots are
    // written, each with its number starting at 1: if just the third is set, the record has the
    // count 1, then 3 and the text.
    const auto* hidden = RynkNodeAccess::hidden(node);
    std::uint8_t hiddenCount = 0;
    for (int h = 0; hidden && h < RynkHierarchy::hiddenIdentifierCount; ++h)
        hiddenCount += (*hidden)[h].isEmpty() ? 0 : 1;
    w.u8(hiddenCount);
    for (int h = 0; hidden && h < RynkHierarchy::hiddenIdentifierCount; ++h)
        if (!(*hidden)[h].isEmpty())
        {
            w.u8(static_cast<std::uint8_t>(h + 1));
            w.str((*hidden)[h]);
        }
    w.end();
    if (node->isOfSubType(RynkTypeId::UnitHierarchy) &&
        static_cast<const RynkUnitHierarchy*>(node)->hasPMIDataManager())
    {
        w.begin(static_cast<Record>(RecordPMIDataManager));
        w.u32(i);
        w.end();
    }

    // Unlike the lookups for placed nodes and children, this one may miss, because an association
    // or reference can point to a node outside the file. It then gives -1.
    const NodeIndex index = [&file](const RynkHierarchy* n)
    {
        auto at = file.index.find(n);
        return at == file.index.end() ? -1 : static_cast<std::int32_t>(at->second);
    };
    writePMIAssociations(w, i, node, index);
    for (RynkProperty* p : RynkNodeAccess::properties(node))
        writeProperty(w, i, p);
    if (const RynkMassProperties* mass = node->massProperties())
        writeMassProperties(w, i, *mass);
    writeNodeValidation(w, i, node);
    for (RynkAttrib* a : RynkNodeAccess::attribs(node))
    {
        // Each attribute is written by the first branch that matches, so the order of these tests
        // decides which record it gets. Features are taken out before the test for bare kinds.
        if (a->isOfSubType(RynkTypeId::Feature))
        {
            writeFeature(w, i, static_cast<const RynkFeature*>(a));
            continue;
        }
        // Entities of the PMI class table keep their type and fields in the PMI entity record.
        if (rynkBareKind(a) && !rynk_pmi::classById(a->typeID()))
        {
            writeBareEntity(w, i, a);
            continue;
        }
        if (a->isOfSubType(RynkTypeId::PMIEntity))
        {
            writePMIEntity(w, i, static_cast<const RynkPMIEntity*>(a), index);
            continue;
        }
        if (a->isOfType(RynkTypeId::Material))
        {
            writeMaterial(w, patterns, i, static_cast<const RynkMaterial*>(a), index);
            continue;
        }
        if (a->isOfType(RynkTypeId::TexImage))
        {
            writeTexImage(w, i, static_cast<const RynkTexImage*>(a));
            continue;
        }
        // Attributes of other kinds are not stored yet.
        if (!a->isOfType(RynkTypeId::Transform))
            continue;
        const auto* t = static_cast<const RynkTransform*>(a);
        w.begin(RecordTransform);
        w.u32(i);
        RynkString name;
        t->getName(name);
        w.str(name);
        // The flag comes before the 16 elements because it sets their width: 1 means 32-bit
        // floats, 0 means doubles.
        w.u8(singlePrecision ? 1 : 0);
        for (int e = 0; e < 16; ++e)
            singlePrecision ? w.f32(static_cast<float>(t->elements()[e])) : w.f64(t->elements()[e]);
        w.end();
    }
    if (node->isOfType(RynkTypeId::Part) == 1)
    {
        auto* part = const_cast<RynkPart*>(static_cast<const RynkPart*>(node));
        writePartGeometry(w, i, part);
        // The only step of writing a node that can stop the file. A failure here leads back
        // through encode() and writeFile() to write(), which drops all the files.
        if (!writeKernelBodies(w, i, part, error))
            return false;
        writePartLevels(w, i, part);
        writePartAppearance(w, i, part);
        writePartScene(w, i, part);
    }
    return true;
}

bool encode(const FilePlan& file, bool singlePrecision, Writer& w, std::string& error)
{
    // The record order is the node count, glyph sets, nodes, child lists, shared keys and layers.
    // Everything after the nodes refers to them by index.
    w.begin(RecordHeader);
    w.u32(static_cast<std::uint32_t>(file.nodes.size()));
    w.end();
    writeGlyphSets(w);
    PatternIndex patterns;
    for (std::uint32_t i = 0; i < file.nodes.size(); ++i)
        if (!writeNode(w, patterns, file, i, singlePrecision, error))
            return false;
    // Child lists follow in a pass of their own because a child usually has a higher index than
    // its parent; by now each index has its node record. External nodes are skipped, as their
    // children may have no index here.
    for (std::uint32_t i = 0; i < file.nodes.size(); ++i)
    {
        const RynkHierarchy* node = file.nodes[i];
        const auto& children = RynkNodeAccess::children(node);
        if (children.empty() || file.external.count(node))
            continue;
        w.begin(RecordChildren);
        w.u32(i);
        w.u32(static_cast<std::uint32_t>(children.size()));
        for (RynkHierarchy* child : children)
            w.u32(file.index.at(child));
        w.end();
    }
    // Only nodes that more than one file stores have a key, so a write that makes a single file
    // has none of these records.
    for (std::uint32_t i = 0; i < file.nodes.size(); ++i)
    {
        auto key = file.shared.find(file.nodes[i]);
        if (key == file.shared.end())
            continue;
        w.begin(RecordSharedNode);
        w.u32(i);
        w.u32(key->second);
        w.end();
    }
    writeLayers(w, file);
    return true;
}

// The files and directories one write has made so far. Files go to temporary names beside their final ones
// and are renamed when every one is written; on failure everything made is removed again, so a failed
// write leaves no partial set of files.
class FileSet
{
public:
    ~FileSet()
    {
        if (m_committed)
            return;
        // Files go before directories, since rmdir removes only empty ones, and the directories go
        // in reverse order, so that a nested one is removed before the one around it.
        for (const auto& file : m_files)
            std::remove(file.first.c_str());
        for (auto it = m_directories.rbegin(); it != m_directories.rend(); ++it)
            ::rmdir(it->c_str());
    }

    bool makeDirectories(const std::string& directory, const std::string& relative, std::string& error)
    {
        // Makes each directory on the way to the file but not the output directory itself. For
        // "a/b/c" it makes a and then a/b below the output directory.
        std::size_t at = 0;
        while ((at = relative.find('/', at)) != std::string::npos)
        {
            std::string path = directory + "/" + relative.substr(0, at);
            // Only directories made by this call are remembered. One that existed already is
            // accepted and is not removed on failure.
            if (::mkdir(path.c_str(), 0777) == 0)
                m_directories.push_back(path);
            else if (errno != EEXIST)
            {
                error = "cannot make the directory " + path + ": " + std::strerror(errno);
                return false;
            }
            ++at;
        }
        return true;
    }

    // A new temporary file that will become `path`.
    std::FILE* create(const std::string& path, std::string& error)
    {
        std::string temporary;
        int fd = -1;
        // O_EXCL makes the open fail if the name is taken, so an existing file is never reused. A
        // taken name leads to another try with the next counter value, up to 100 times; other
        // errors end the loop at once.
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt)
        {
            temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(m_counter++);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!out)
        {
            error = "cannot open " + path + " for writing: " + std::strerror(errno);
            if (fd >= 0)
            {
                ::close(fd);
                std::remove(temporary.c_str());
            }
            return nullptr;
        }
        // Recorded only once the stream exists, so the failure path above has to remove its file
        // itself. The caller owns the stream and must close it before commit().
        m_files.emplace_back(temporary, path);
        return out;
    }

    bool commit(std::string& error)
    {
        // The temporaries lie in the same directory as their targets, so no rename crosses a file
        // system, and an existing file of the final name is replaced.
        for (const auto& file : m_files)
            if (std::rename(file.first.c_str(), file.second.c_str()) != 0)
            {
                error = "cannot write " + file.second + ": " + std::strerror(errno);
                return false;
            }
        m_committed = true;
        return true;
    }

private:
    // Temporary and final names.
    std::vector<std::pair<std::string, std::string>> m_files;
    std::vector<std::string> m_directories;
    unsigned m_counter = 0;
    bool m_committed = false;
};

// Chosen from file size against save time (FORMAT.md); any level reads back the same.
constexpr int compressionLevel = 2;

// The record stream compressed into the file as it comes, behind a header filled in at the end: neither
// the whole stream nor its compressed form is ever held.
class CompressedFile : public ByteSink
{
public:
    // A constructor has no way to return failure, so the result stays in m_ok until open() reports
    // it.
    CompressedFile() { m_ok = deflateInit(&m_z, compressionLevel) == Z_OK; }
    ~CompressedFile() override
    {
        deflateEnd(&m_z);
        // The stream is still open here only if writing stopped before close(). In writeFile()
        // this object goes before the FileSet does, so the stream is closed by the time the
        // temporary is removed.
        if (m_out)
            std::fclose(m_out);
    }

    bool open(const std::string& path, FileSet& made, std::string& error)
    {
        if (!m_ok)
        {
            error = "cannot compress " + path;
            return false;
        }
        m_out = made.create(path, error);
        if (!m_out)
            return false;
        // Reserves the header's room, because the sizes are known only at the end. A failed write
        // here is not returned but kept in m_ok, which makes put() and close() fail.
        const unsigned char blank[headerSize] = {};
        m_ok = std::fwrite(blank, 1, headerSize, m_out) == headerSize;
        return true;
    }

    bool put(const char* data, std::size_t size) override
    {
        // Counts uncompressed bytes. Once the limit is passed m_tooLarge stays set, and nothing
        // more is compressed.
        m_size += size;
        if (m_size > maxPayload)
            m_tooLarge = true;
        while (m_ok && !m_tooLarge && size > 0)
        {
            // zlib takes its input length as uInt, so larger blocks are fed in pieces: 1 GiB and
            // 10 bytes go in as one piece of 1 GiB and one of 10 bytes.
            const uInt piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
            m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            m_z.avail_in = piece;
            deflateAll(Z_NO_FLUSH);
            data += piece;
            size -= piece;
        }
        return m_ok && !m_tooLarge;
    }

    bool tooLarge() const { return m_tooLarge; }

    // Ends the stream, writes the header and closes the file.
    bool close()
    {
        // All earlier input has been consumed by put(), so finishing only flushes what deflate
        // still holds. It must come before the header, which needs the final total_out.
        m_z.avail_in = 0;
        if (m_ok)
            deflateAll(Z_FINISH);
        Writer header;
        for (unsigned char b : magic)
            header.u8(b);
        header.u16(version);
        header.u16(0);
        header.u32(static_cast<std::uint32_t>(m_size));
        header.u32(static_cast<std::uint32_t>(m_z.total_out));
        // Goes back over the blank bytes written by open(). The fields must add up to exactly
        // headerSize, or the header would run into the compressed data or leave a gap.
        m_ok = m_ok && std::fseek(m_out, 0, SEEK_SET) == 0 &&
               std::fwrite(header.bytes().data(), 1, header.bytes().size(), m_out) == header.bytes().size();
        // fclose stands on the left so that it runs even after an earlier failure, and its result
        // counts because buffered data may fail to reach the disk only now. Clearing m_out keeps
        // the destructor from closing it again.
        m_ok = std::fclose(m_out) == 0 && m_ok;
        m_out = nullptr;
        return m_ok;
    }

private:
    void deflateAll(int flush)
    {
        int status = Z_OK;
        do
        {
            m_z.next_out = m_buffer.data();
            m_z.avail_out = static_cast<uInt>(m_buffer.size());
            status = deflate(&m_z, flush);
            const std::size_t made = m_buffer.size() - m_z.avail_out;
            // Z_BUF_ERROR is not a failure: it means that no progress was possible, as when the
            // input ended just as the buffer filled up. That round writes 0 bytes and, without
            // Z_FINISH, ends the loop.
            if (status == Z_STREAM_ERROR || std::fwrite(m_buffer.data(), 1, made, m_out) != made)
            {
                m_ok = false;
                return;
            }
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    // Zeroed because deflateInit reads the allocator fields, where null selects zlib's own
    // functions.
    z_stream m_z{};
    std::FILE* m_out = nullptr;
    std::uint64_t m_size = 0;
    bool m_ok = false;
    bool m_tooLarge = false;
    std::vector<unsigned char> m_buffer = std::vector<unsigned char>(1u << 16);
};

bool writeFile(const std::string& path, const FilePlan& file, bool singlePrecision, FileSet& made,
               std::string& error)
{
    CompressedFile out;
    if (!out.open(path, made, error))
        return false;
    Writer w(&out);
    if (!encode(file, singlePrecision, w, error))
        return false;
    // Asked before tooLarge(), so that bytes handed over at the end count towards the limit too.
    // The size is then tested first, because passing it also makes put() fail and would otherwise
    // be reported as a plain write error.
    const bool written = w.finish();
    if (out.tooLarge())
    {
        error = "the hierarchy of " + file.name + " is too large for one file";
        return false;
    }
    if (!written || !out.close())
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
} // namespace

bool RynkFile::write(RynkHierarchy* root, const std::string& directory, const std::string& fileName,
                     const WriteOptions& options, std::string& error)
{
    if (!root)
    {
        error = "no hierarchy to write";
        return false;
    }
    // Only the main file's name is held to this. Names of further files may contain '/' and are
    // checked during planning.
    if (fileName.empty() || fileName.find('/') != std::string::npos)
    {
        error = "the file name \"" + fileName + "\" is not a plain file name";
        return false;
    }
    // This check and the planning come before anything is created, so a refused hierarchy leaves
    // the disk untouched.
    if (!checkNesting(root, error))
        return false;
    Planner planner(options.monolithic);
    if (!planner.plan(root, fileName, error))
        return false;
    const std::string dir = directory.empty() ? "." : directory;
    std::vector<FilePlan>& files = planner.files();
    // Lives until write() returns, so each early return below removes what was made up to then.
    FileSet made;
    for (std::size_t f = 0; f < files.size(); ++f)
    {
        // The part's file exists already: the files that refer to it are written, it is not.
        if (f > 0 && options.partsReferredOnly && files[f].root->isOfType(RynkTypeId::Part) == 1)
            continue;
        // Progress is the share of files already passed: with four files it reports 0, 0.25, 0.5
        // and 0.75, and 1 only after the commit. Skipped parts count in the total but are not
        // announced.
        if (options.callback)
            options.callback(("Writing " + files[f].name).c_str(), static_cast<float>(f) / files.size(),
                             options.userData);
        if (!made.makeDirectories(dir, files[f].name, error) ||
            !writeFile(dir + "/" + files[f].name, files[f], options.singlePrecision, made, error))
            return false;
    }
    if (!made.commit(error))
        return false;
    if (options.callback)
        options.callback("Done", 1.0f, options.userData);
    return true;
}
