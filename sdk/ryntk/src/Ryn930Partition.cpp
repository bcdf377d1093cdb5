// Partitions of the file library: a RYN file's records as a scene, its part files below it, and saving
// them all again.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <unistd.h>

#include "RynkContainer.h"
#include "RynkFileFormat.h"
#include "RynkSceneRecords.h"
#include "ryn930/RynPartition.h"
#include "ryn930/RynTopoMesh.h"

// Loads a RYN file into a scene and writes it back. load splits the unpacked payload into records
// and build turns them into nodes, boxes and shapes; openAllPartitions then loads the part files
// that nodes name and hangs each below its node. The records stay in m_records, so
// saveAllPartitions copies them unchanged except for scene sets, which it encodes again from their
// shapes. The root's m_opened map links these steps: opening fills it, saving walks it and close
// empties it.
const RynType RynFSStorageLocation::classTypeID{"RynFSStorageLocation", &RynBase::classTypeID};
const RynType RynPartition::classTypeID{"RynPartition", &RynNode::classTypeID};

using namespace rynk_format;

namespace
{
constexpr std::uint16_t kindPart = 36;
constexpr Record recordPartBox = static_cast<Record>(31);
// Nesting of nodes across the files of one export, as the toolkit allows it.
constexpr int maxNesting = 1000;

// The placed node of a node record stored in this file (-1 none); false when the body is damaged.
bool readNode(Reader& r, std::uint32_t& index, std::uint16_t& kind, std::uint8_t& storage, std::string& file,
              std::int32_t& placed)
{
    // The reader only moves forward, so fields without a use here are still read to reach placed
    // at the end. For a node not stored here, reading stops after the file name and placed stays
    // -1.
    index = r.u32();
    kind = r.u16();
    storage = r.u8();
    r.i32(); // parent
    file = r.str().toUtf8();
    placed = -1;
    if (storage == StoredHere)
    {
        r.i32();
        r.i32();
        for (int i = 0; i < 3; ++i)
            r.str();
        for (int i = 0; i < 5; ++i)
            r.i32();
        placed = r.i32();
    }
    return r.ok();
}

RynkSceneSet sceneOf(const RynTriStripSet* shape)
{
    RynkSceneSet set;
    set.bindings = shape->vertexBindings();
    for (int i = 0; i < shape->numAttributes(); ++i)
    {
        RynAttribute* a = shape->attribute(i);
        const RynPropAtom* name = a->isA(RynTexImage::classTypeID)
                                      ? a->propValue(RynStringPropAtom("RYN_PROP_NAME"), true)
                                      : nullptr;
        if (name && name->isA(RynStringPropAtom::classTypeID))
        {
            set.textured = true;
            set.texture = RynkString(static_cast<const RynStringPropAtom*>(name)->text().c_str());
            break;
        }
    }
    const auto& mesh = shape->topoMesh();
    const auto& pool = mesh->vtxRecPool();
    // Splits sit behind the other records and are saved as source ids, so their copied positions
    // are left out: 12 records with 2 splits write the first 10, which is 30 floats. shapeOf
    // appends them again on loading. Only texture channel 0 is saved.
    const std::size_t before = pool->size() - pool->splits().size();
    set.positions.assign(pool->positions().begin(), pool->positions().begin() + 3 * before);
    set.stripStarts = mesh->stripStarts();
    set.ids = mesh->stripIds();
    set.splits = pool->splits();
    set.texCoords = pool->texCoords(0);
    return set;
}

// The inverse of sceneOf. The caller receives one reference and has to release it, as build does
// after adding the shape to its part.
RynTriStripSet* shapeOf(RynkSceneSet&& set)
{
    auto* shape = new RynTriStripSet;
    shape->setVertexBindings(set.bindings);
    auto pool = std::make_shared<RynVtxRecPool>(std::move(set.positions));
    bool splitsFit = true;
    for (std::uint32_t source : set.splits)
        splitsFit = splitsFit && pool->appendSplit(source);
    // Once a split is refused the rest are skipped, and coordinates that count the splits would no
    // longer match the pool, so they are left off.
    if (splitsFit && !set.texCoords.empty())
        pool->setTexCoords(0, std::move(set.texCoords));
    shape->setTopoMesh(std::make_shared<RynTriStripTopoMesh>(pool, std::move(set.stripStarts), std::move(set.ids)));
    if (set.textured)
    {
        auto* image = new RynTexImage;
        auto* name = new RynStringPropAtom(set.texture.toUtf8());
        image->setProp("RYN_PROP_NAME", name);
        name->unref();
        shape->addAttribute(image);
        image->unref();
    }
    return shape;
}

// The result ends in a slash so that a file name can be appended directly: an empty directory
// gives ./, and out gives out/. A trailing backslash is replaced.
std::string directoryOf(const std::string& directory)
{
    if (directory.empty())
        return "./";
    const char last = directory.back();
    return last == '/' || last == '\\' ? directory.substr(0, directory.size() - 1) + "/" : directory + "/";
}
} // namespace

RynFSStorageLocation::RynFSStorageLocation(const RynString& directory, const RynString& fileName)
    : m_directory(directoryOf(RynkString::toUtf8(directory.units()))),
      m_fileName(RynkString::toUtf8(fileName.units()))
{
}

RynPartition::~RynPartition()
{
    // Gives back the reference openBelow kept for each partition it created under this one.
    for (RynPartition* p : m_below)
        p->unref();
}

// Needs a newly made partition, since records are appended to m_records without clearing it. On
// failure error holds the reason and the caller releases the partition.
bool RynPartition::load(const std::string& path, std::string& error)
{
    m_path = path;
    const std::size_t slash = path.rfind('/');
    m_directory = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    rynk_scratch::Bytes bytes, payload;
    if (!readWholeFile(path, bytes, error) || !unpackFile(bytes.data(), bytes.size(), payload, error))
        return false;
    Reader r(payload.data(), payload.size());
    while (r.left() > 0)
    {
        Record record;
        record.type = r.u16();
        const std::uint32_t length = r.u32();
        const unsigned char* body = nullptr;
        if (!r.ok() || !r.take(length, body))
            return (error = path + ": a record runs past the end of the data"), false;
        record.body.assign(reinterpret_cast<const char*>(body), length);
        m_records.push_back(std::move(record));
    }
    return build(error) || ((error = path + ": " + error), false);
}

// Works in stages: read the records, check counts and links, then join the nodes. A node record
// must come before records that name it as parent or part, while child indexes are checked after
// the loop and may point forward. The first failure ends the reading.
bool RynPartition::build(std::string& error)
{
    if (m_records.empty() || m_records.front().type != RecordHeader)
        return (error = "the data does not begin with a header record"), false;
    std::vector<RynNode*> nodes;
    std::vector<std::vector<std::uint32_t>> below;
    std::set<const RynNode*> sceneBoxes;
    std::uint32_t count = 0;
    bool ok = true;
    const auto fail = [&](const char* reason)
    {
        error = reason;
        return ok = false;
    };
    const auto node = [&](std::uint32_t index) { return index < nodes.size() ? nodes[index] : nullptr; };
    for (Record& record : m_records)
    {
        Reader r(reinterpret_cast<const unsigned char*>(record.body.data()), record.body.size());
        if (record.type == RecordHeader)
        {
            count = r.u32();
            if (!r.ok() || count == 0 || count > maxPayload / minNodeRecord || !nodes.empty())
                fail("the header record is damaged");
        }
        else if (record.type == RecordNode)
        {
            std::uint32_t index = 0;
            std::uint16_t kind = 0;
            std::uint8_t storage = 0;
            std::string file;
            std::int32_t placed = -1;
            // Nodes must come in index order without gaps, so an index in any record is also the
            // position in nodes and below.
            if (!readNode(r, index, kind, storage, file, placed) || index != nodes.size() || index >= count)
                fail("a node record is damaged or out of order");
            else
            {
                // Boxes and scene sets are accepted only for parts stored in this file; anything
                // else becomes a group, including nodes whose content lies in a part file.
                RynNode* made = kind == kindPart && storage == StoredHere ? static_cast<RynNode*>(new LumoPartNode)
                                                                        : new RynGroupNode;
                nodes.push_back(made);
                below.emplace_back();
                if (storage == StoredInPartFile)
                    m_partFiles.emplace_back(made, file);
                if (placed >= 0)
                    below.back().push_back(static_cast<std::uint32_t>(placed));
            }
        }
        else if (record.type == RecordChildren)
        {
            const std::uint32_t parent = r.u32(), n = r.u32();
            // An index takes 4 bytes, so 12 bytes left allow at most 3. Testing n first keeps a
            // damaged count from running the loop past the data.
            if (!r.ok() || !node(parent) || n > r.left() / 4)
                fail("a children record is damaged");
            for (std::uint32_t i = 0; ok && i < n; ++i)
                below[parent].push_back(r.u32());
        }
        else if (record.type == recordPartBox || record.type == RecordSceneBox)
        {
            // The scene's box, which the toolkit writes with the scene sets, over the part's own.
            RynNode* part = node(r.u32());
            float box[6];
            for (float& v : box)
                v = record.type == RecordSceneBox ? r.f32() : static_cast<float>(r.f64());
            // The scene box wins in either order: it overwrites a part box read earlier, and
            // sceneBoxes makes a later part box get skipped.
            if (!r.ok() || !part || !part->isA(LumoPartNode::classTypeID))
                fail("a box record is damaged or names no part stored here");
            else if (record.type == RecordSceneBox || !sceneBoxes.count(part))
                static_cast<LumoPartNode*>(part)->setBBox(box);
            if (ok && record.type == RecordSceneBox)
                sceneBoxes.insert(part);
        }
        else if (record.type == RecordSceneSet)
        {
            record.node = r.u32();
            RynNode* part = node(record.node);
            RynkSceneSet set;
            std::string reason;
            if (!part || !part->isA(LumoPartNode::classTypeID) || !readSceneSet(r, set, false, reason))
                fail("a scene set record is damaged or names no part stored here");
            else
            {
                // The record remembers the shape and node index so that saving can write the
                // shape's state instead of the body. The part takes its own reference, so the one
                // from new is released.
                record.set = shapeOf(std::move(set));
                part->addChild(record.set);
                record.set->unref();
            }
        }
        if (!ok)
            break;
    }
    if (ok && nodes.size() != count)
        fail("the file does not hold all its nodes");
    for (std::size_t i = 0; ok && i < below.size(); ++i)
        for (std::uint32_t c : below[i])
            if (c >= nodes.size() || c == i)
                fail("a node names a child it does not have");
    // No cycles, and no deeper than the toolkit reads: heights by a walk that marks the nodes on its way.
    std::vector<int> height(nodes.size(), -1);
    std::vector<char> onPath(nodes.size(), 0);
    // Returns the longest way down from node i, or more than maxNesting for a cycle or excess
    // depth. A chain of three nodes has heights 2, 1 and 0. Finished heights are kept, so a shared
    // node is walked once, and the depth limit also bounds the recursion.
    std::function<int(std::uint32_t, int)> measure = [&](std::uint32_t i, int depth) -> int
    {
        if (height[i] >= 0)
            return height[i];
        if (onPath[i] || depth > maxNesting)
            return maxNesting + 1;
        onPath[i] = 1;
        int h = 0;
        for (std::uint32_t c : below[i])
            if ((h = std::max(h, measure(c, depth + 1) + 1)) > maxNesting)
                break;
        onPath[i] = 0;
        return height[i] = h;
    };
    for (std::uint32_t i = 0; ok && i < nodes.size(); ++i)
        if (measure(i, 0) > maxNesting)
            fail("the nodes form a cycle or nest too deep");
    // Joined only after the checks, because a cycle of counted references would never be released.
    if (ok)
    {
        for (std::size_t i = 0; i < below.size(); ++i)
            for (std::uint32_t c : below[i])
                nodes[i]->addChild(nodes[c]);
        addChild(nodes.front());
    }
    for (RynNode* n : nodes)
        n->unref();
    // Its entries point at nodes that were just released.
    if (!ok)
        m_partFiles.clear();
    return ok;
}

// Opens this one file only; its part files wait for openAllPartitions. On success the caller owns
// the reference. On failure partition is null and an error is raised, with code 1 for an unusable
// name and 2 for a failed load.
bool RynPartition::openPartition(RynFSStorageLocation* location, RynPartition*, RynPartition*& partition)
{
    partition = nullptr;
    if (!location || location->fileName().empty() || location->fileName().find('/') != std::string::npos)
    {
        RynError::raise("RynPartition", "openPartition", "no file name", 1);
        return false;
    }
    auto* made = new RynPartition;
    std::string error;
    if (!made->load(location->directory() + location->fileName(), error))
    {
        made->unref();
        RynError::raise("RynPartition", "openPartition", error.c_str(), 2);
        return false;
    }
    partition = made;
    return true;
}

// reading is the chain of files from the root to this one. opened maps each path loaded so far to
// its partition, so a part file used in several places is loaded once and shared.
bool RynPartition::openBelow(RynPartition* partition, bool recursive, std::vector<std::string>& reading,
                             std::map<std::string, RynPartition*>& opened)
{
    reading.push_back(partition->m_path);
    for (const auto& [node, name] : partition->m_partFiles)
    {
        if (!isSafePartFileName(name))
            throw RynStdException("RynPartition::openAllPartitions",
                                  partition->m_path + " names the part file \"" + name +
                                      "\", which is not inside its directory");
        const std::string path = partition->m_directory + name;
        // Has to come before the lookup in opened, which also contains the files still being read;
        // otherwise a file could be hung below itself.
        for (const std::string& open : reading)
            if (open == path)
                throw RynStdException("RynPartition::openAllPartitions", path + " refers back to itself");
        RynPartition* below = nullptr;
        auto known = opened.find(path);
        if (known != opened.end())
            below = known->second;
        else
        {
            below = new RynPartition;
            std::string error;
            if (!below->load(path, error))
            {
                below->unref();
                throw RynStdException("RynPartition::openAllPartitions", error);
            }
            // The part file's directory is the export's: names in it are relative to the root's.
            below->m_directory = partition->m_directory;
            // Entered before going deeper so that files further down find it. The reference from
            // new passes to m_below; the map holds none.
            opened[path] = below;
            partition->m_below.push_back(below);
            if (recursive)
                openBelow(below, recursive, reading, opened);
        }
        node->addChild(below);
    }
    reading.pop_back();
    return true;
}

bool RynPartition::openAllPartitions(RynPartition* root, bool recursive)
{
    if (!root)
        return false;
    std::vector<std::string> reading;
    root->m_opened[root->m_path] = root;
    return openBelow(root, recursive, reading, root->m_opened);
}

// Works in two phases: each partition is first written to a temporary file, and the renames start
// only when that succeeded for all. A failure while writing therefore leaves the target files as
// they were.
bool RynPartition::saveAllPartitions(RynPartition* root)
{
    if (!root)
        return false;
    std::vector<RynPartition*> partitions{root};
    for (const auto& opened : root->m_opened)
        if (opened.second != root)
            partitions.push_back(opened.second);
    std::vector<std::pair<std::string, std::string>> written; // temporary, final
    const auto discard = [&written]()
    {
        for (const auto& file : written)
            std::remove(file.first.c_str());
    };
    for (RynPartition* p : partitions)
    {
        std::string payload;
        for (const Record& record : p->m_records)
        {
            if (record.type == RecordSceneSet && record.set)
            {
                Writer w;
                // writeSceneSet has to supply the complete record, type and length included, since
                // its bytes are appended as they are.
                writeSceneSet(w, record.node, sceneOf(record.set));
                payload += w.bytes();
                continue;
            }
            Writer w;
            w.u16(record.type);
            w.u32(static_cast<std::uint32_t>(record.body.size()));
            payload += w.bytes();
            payload += record.body;
        }
        std::string bytes, error;
        if (!packFile(payload, bytes, error))
        {
            discard();
            throw RynStdException("RynPartition::saveAllPartitions", p->m_path + ": " + error);
        }
        // Lies in the target's directory so that rename stays within one file system; the process
        // id keeps two processes from sharing a name.
        const std::string temporary = p->m_path + ".ryn930-" + std::to_string(::getpid());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool ok = fd >= 0;
        if (ok)
            written.emplace_back(temporary, p->m_path);
        for (std::size_t at = 0; ok && at < bytes.size();)
        {
            // write may accept less than asked: if it takes 60 of 100 bytes, at becomes 60 and the
            // next turn offers 40. An interrupted call is repeated.
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            at += ok ? static_cast<std::size_t>(n) : 0;
        }
        // close stands first in the expression so that it runs even after a failed write. Its own
        // failure counts too, as write errors may show up only there.
        if (fd >= 0)
            ok = ::close(fd) == 0 && ok;
        if (!ok)
        {
            // Saved first because the removals in discard can change errno.
            const std::string reason = std::strerror(errno);
            discard();
            throw RynStdException("RynPartition::saveAllPartitions", "cannot write " + p->m_path + ": " + reason);
        }
    }
    for (const auto& file : written)
        if (std::rename(file.first.c_str(), file.second.c_str()) != 0)
        {
            discard();
            throw RynStdException("RynPartition::saveAllPartitions", "cannot write " + file.second);
        }
    return true;
}

// Only forgets the opened partitions; the caller's reference to root is untouched. Saving after
// this would write the root alone.
void RynPartition::close(RynPartition* root)
{
    if (!root)
        return;
    root->m_opened.clear();
}
