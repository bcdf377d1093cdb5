/*
 * Turns the bytes of a RYN file, and of the part files it names, into a graph of reference-counted
 * nodes. A Session lasts for one import and keeps the part files and keyed nodes read so far,
 * while a FileDecoder lasts for one file and goes back to the Session when a node lies in a part
 * file, so decoding recurses through the files. Records are read in stream order into m_nodes and
 * m_info, with links between nodes noted as indices. Once the stream ends, keyed copies are
 * swapped, the graph is checked, kernel bodies are received, and then link() turns the indices
 * into pointers. A failure before link() leaves the nodes unconnected, and the destructors give
 * their references back.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>
#include <zlib.h>

#include "RynkFeatureRecords.h"
#include "RynkContainer.h"
#include "RynkGlyphRecords.h"
#include "RynkFileFormat.h"
#include "RynkAppearanceRecords.h"
#include "RynkGeometryRecords.h"
#include "RynkLevelRecords.h"
#include "RynkNodeAccess.h"
#include "RynkPMIClasses.h"
#include "RynkPMIKinds.h"
#include "RynkPMIRecords.h"
#include "RynkRegularFile.h"
#include "RynkSceneRecords.h"
#include "RynkEntityBlocks.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkLayerManager.h"
#include "ryntk/RynkMaterial.h"
#include "gelmorite/gk.h"

using namespace rynk_format;

namespace
{

// A node already read from a part file, with the nesting depth below it.
struct LoadedFile
{
    // Holds one reference for the map entry, given back by the Session's destructor.
    RynkHierarchy* root;
    // Counts the node itself: a node without children or a placed node has height 1.
    int height;
};

// One import: the part files read so far (shared by every reference to them) and those being read.
class Session
{
public:
    // Part file names are relative to the directory of the file the import began with.
    explicit Session(const std::string& directory) : m_directory(directory) {}
    ~Session()
    {
        // The caller's root survives this, since run() and partFile() hand it out with a reference
        // of its own.
        for (auto& entry : m_loaded)
            entry.second.root->unref();
        for (auto& entry : m_shared)
            entry.second.root->unref();
    }
    // A node stored in several files, by its key: the first file read that holds it gives it.
    const LoadedFile* shared(std::uint32_t key) const
    {
        // The pointer leads into the map. It stays valid while other entries are added, because a
        // std::map does not move its elements.
        auto found = m_shared.find(key);
        return found == m_shared.end() ? nullptr : &found->second;
    }
    void share(std::uint32_t key, RynkHierarchy* node, int height)
    {
        // A key already present keeps its first node, and a reference is taken only for a new
        // entry. That keeps one reference per entry, which is what the destructor gives back.
        if (m_shared.emplace(key, LoadedFile{node, height}).second)
            node->ref();
    }
    // The node of a part file, read on first use; null with a reason on failure.
    RynkHierarchy* partFile(const std::string& name, int& height, std::string& error);
    // `path` is where the data came from (empty for data in memory).
    RynkHierarchy* decode(const unsigned char* data, std::size_t size, const std::string& path, int& height,
                          std::string& error);
    // The file the import began with counts as being read while its part files are.
    void reading(const std::string& path) { m_reading.insert(path); }

private:
    // Part file names from nested part files are joined to this directory too, not to that of the
    // file naming them.
    std::string m_directory;
    // Keyed by the joined path, directory, slash and name, so a name used twice gives the same
    // node. Failed files are not entered.
    std::map<std::string, LoadedFile> m_loaded;
    // Paths being decoded at this moment, outermost file included when it has a path. Membership
    // reveals a file that refers back to itself, and the size serves as the nesting depth.
    std::set<std::string> m_reading;
    // Filled by run() after a file has passed and been linked.
    std::map<std::uint32_t, LoadedFile> m_shared;
};

// Reads one file's records into nodes. Links (children, placements, parents) are made only after the
// whole graph was checked, so a refused file leaves no reference cycles behind.
class FileDecoder
{
public:
    // The session is held by reference and has to outlive the decoder.
    FileDecoder(Session& session, const std::string& path) : m_session(session), m_path(path) {}
    ~FileDecoder()
    {
        // Each entry owns one reference, whether the node was created here, came from partFile()
        // or was taken over from the session. The root outlives this through the extra reference
        // run() takes.
        for (RynkHierarchy* node : m_nodes)
            if (node)
                node->unref();
        // Patterns enter the list as soon as they are created, so a record that fails halfway has
        // its pattern released here.
        for (RynkCrosshatchPattern* pattern : m_patterns)
            pattern->unref();
        for (RynkHierarchy* copy : m_replaced)
            copy->unref();
        for (PendingFaceAttribs& entry : m_faceAttribs)
            entry.attrib->unref();
    }

    // On success the caller owns one reference to the returned root and `height` is set; on
    // failure the result is null and `error` holds the first reason.
    RynkHierarchy* run(const unsigned char* data, std::size_t size, int& height, std::string& error);

private:
    struct NodeInfo
    {
        // A RynkTypeId value, limited by nodeRecord() to assembly, part or instance. The casts to
        // RynkPart and RynkInstance rely on it.
        int kind = 0;
        // The node is the root of a part file. ownNode() then refuses records of this file that
        // name it.
        bool external = false;
        // Index of the parent in this file, or -1 for none. It may point to a node that comes
        // later in the stream.
        std::int32_t parent = -1;
        // Index of the node an instance places; -1 for assemblies and parts, which nodeRecord()
        // enforces.
        std::int32_t placed = -1;
        // Also set by takeSharedNodes() for a replaced node, from the height the session keeps.
        int height = 0; // of an external node: its part file's
        std::vector<std::uint32_t> children;
        // 0 means no key, which is why sharedNodeRecord() refuses 0 as a key.
        std::uint32_t sharedKey = 0; // of a node stored in other files too
        bool replaced = false;       // by the node of that key read from another file
    };

    // Returns false so that callers can write `return fail(...)`.
    bool fail(const std::string& reason)
    {
        // The first reason is kept. It is the one closest to the cause, and callers may call
        // fail() again after a helper has already done so.
        if (m_error.empty())
            m_error = reason;
        return false;
    }
    bool unpack(const unsigned char* data, std::size_t size, rynk_scratch::Bytes& payload);
    bool record(std::uint16_t type, Reader& r);
    bool nodeRecord(Reader& r);
    bool propertyRecord(Reader& r);
    bool transformRecord(Reader& r);
    bool childrenRecord(Reader& r);
    bool pmiEntityRecord(Reader& r);
    bool patternRecord(Reader& r);
    bool materialRecord(Reader& r);
    bool texImageRecord(Reader& r);
    bool sharedNodeRecord(Reader& r);
    // Copies of nodes read from other files already become those nodes.
    bool takeSharedNodes();
    bool layerRecord(Reader& r);
    bool layerFilterRecord(Reader& r);
    bool massRecord(Reader& r);
    // Records 30 to 32 of a part stored here.
    bool partRecord(std::uint16_t type, Reader& r);
    // The kernel bodies of the file's parts, once the file passed; none are left when one cannot be had.
    bool receiveBodies();
    bool pmiDataManagerRecord(Reader& r);
    bool pmiAssociationRecord(Reader& r);
    bool pmiMemberRecord(Reader& r);
    // The node a record refers to: read already and stored in this file.
    bool ownNode(std::uint32_t index, RynkHierarchy*& node);
    bool checkGraph(int& height);
    void link();

    Session& m_session;
    // Where the file's transforms go: each keeps its block alive.
    RynkEntityBlocks m_transforms;
    // Empty for data in memory. Each part created here gets it as its file location.
    std::string m_path;
    std::string m_error;
    bool m_haveHeader = false;
    // The node count the header claims. Indices that may point forward are checked against it, and
    // run() later confirms that as many nodes arrived.
    std::uint32_t m_count = 0;
    std::size_t m_streamSize = 0; // of the record stream
    // A node's position is its index in the file, and the records, m_info and m_heights all use
    // that index.
    rynk_scratch::Vector<RynkHierarchy*> m_nodes;
    rynk_scratch::Vector<NodeInfo> m_info;
    // A material names its pattern by position in this list, so the pattern record has to come
    // before the material.
    std::vector<RynkCrosshatchPattern*> m_patterns;
    // Filled by checkGraph() and read again by run() when it offers keyed nodes to the session.
    rynk_scratch::Vector<int> m_heights;
    // Copies replaced by the nodes of other files: kept until the file is done, since what was read into
    // them may still be completed.
    std::vector<RynkHierarchy*> m_replaced;
    // Only the text is kept while records are read; receiveBodies() turns it into kernel bodies
    // when the rest of the file has passed. The part pointers own nothing and rely on m_nodes or
    // m_replaced.
    std::map<RynkPart*, std::string> m_bodyTexts;
    // Attributes of kernel faces, given once the bodies are received; each holds one reference.
    std::vector<PendingFaceAttribs> m_faceAttribs;
    // Links of references to nodes of this file, completed once the file passed.
    std::vector<PendingLink> m_pending;
    // The file's glyph-set ids to the process's (record 64 comes before the nodes).
    std::map<int, int> m_glyphSetIds;
    bool m_haveGlyphSets = false;
    // Members stay indices until link(), so a layer gets the node that finally stands at that
    // index, also when a keyed copy was swapped.
    struct PendingLayer
    {
        std::int32_t id;
        std::vector<std::uint32_t> members;
    };
    std::vector<PendingLayer> m_layers;
    struct PendingFilter
    {
        // An index like the layer members, resolved in link().
        std::uint32_t owner;
        RynkString name;
        bool active;
        std::vector<int> layers;
    };
    std::vector<PendingFilter> m_filters;
};

bool FileDecoder::unpack(const unsigned char* data, std::size_t size, rynk_scratch::Bytes& payload)
{
    std::string error;
    return unpackFile(data, size, payload, error) || fail(error);
}

RynkHierarchy* FileDecoder::run(const unsigned char* data, std::size_t size, int& height, std::string& error)
{
    rynk_scratch::Bytes payload;
    bool ok = unpack(data, size, payload);
    // The size after unpacking. The header's node count is measured against it, so it has to be
    // set before the first record is read.
    m_streamSize = payload.size();
    Reader r(payload.data(), payload.size());
    while (ok && r.left() > 0)
    {
        // With fewer than six bytes left these reads fail and set the reader's flag, and the test
        // of r.ok() below reports it.
        std::uint16_t type = r.u16();
        std::uint32_t length = r.u32();
        const unsigned char* body = nullptr;
        if (!r.ok() || !r.take(length, body))
        {
            ok = fail("a record runs past the end of the data");
            break;
        }
        // Later records rely on the count and the reservations made from it, so the header has to
        // come first.
        if (!m_haveHeader && type != RecordHeader)
        {
            ok = fail("the data does not begin with a header record");
            break;
        }
        // The record gets a reader of its own, bounded to its body, so a damaged record cannot
        // read into the next one. Bytes it leaves unread are passed over, as `r` already stands
        // behind the body.
        Reader content(body, length);
        ok = record(type, content);
    }
    if (ok && !m_haveHeader)
        ok = fail("the data has no header record");
    // nodeRecord() refuses surplus nodes, so a difference here means that some are missing. From
    // here on, indices checked against m_count are valid in m_nodes.
    if (ok && m_nodes.size() != m_count)
        ok = fail("the file holds " + std::to_string(m_nodes.size()) + " of its " + std::to_string(m_count) +
                  " nodes");
    // The swap comes first because checkGraph() has to count the heights of the nodes that take
    // the copies' places.
    if (ok)
        ok = takeSharedNodes() && checkGraph(height);
    // Kernel bodies come last of the steps that can fail, so a file refused for its graph never
    // creates any.
    if (ok)
        ok = receiveBodies();
    if (!ok)
    {
        error = m_error;
        return nullptr;
    }
    link();
    // Offered only now, so the session never holds a keyed node of a file that failed. Part files
    // named by this one offered theirs while its node records were read, before takeSharedNodes()
    // asked for them.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_info[i].sharedKey && !m_info[i].replaced)
            m_session.share(m_info[i].sharedKey, m_nodes[i], m_heights[i]);
    // The header refuses a count of 0, so there is a first node. The extra reference is the
    // caller's, since the decoder's destructor drops the one in m_nodes.
    RynkHierarchy* root = m_nodes[0];
    root->ref();
    return root;
}

bool FileDecoder::record(std::uint16_t type, Reader& r)
{
    switch (type)
    {
    case RecordHeader:
        if (m_haveHeader)
            return fail("a second header record");
        m_haveHeader = true;
        m_count = r.u32();
        if (!r.ok() || m_count == 0)
            return fail("the header record is damaged");
        // A node record body takes at least 15 bytes, so a stream of 1500 bytes can claim 100
        // nodes at most. Without this bound a tiny file could ask for a huge reservation.
        if (m_count > m_streamSize / minNodeRecord)
            return fail("the node count is larger than the data can hold");
        // The count is a claim until the records come: what is taken for it stays within the stream's size.
        m_nodes.reserve(m_count);
        // A NodeInfo is larger than the smallest node record, so reserving for the whole claimed
        // count could exceed the stream's size. The vector grows as usual if more entries come.
        m_info.reserve(std::min<std::size_t>(m_count, m_streamSize / sizeof(NodeInfo)));
        return true;
    case RecordNode:
        return nodeRecord(r);
    case RecordProperty:
        return propertyRecord(r);
    case RecordTransform:
        return transformRecord(r);
    case RecordChildren:
        return childrenRecord(r);
    case RecordPMIEntity:
        return pmiEntityRecord(r);
    case RecordCrosshatchPattern:
        return patternRecord(r);
    case RecordMaterial:
        return materialRecord(r);
    case RecordTexImage:
        return texImageRecord(r);
    case RecordSharedNode:
        return sharedNodeRecord(r);
    case RecordBareEntity:
    {
        RynkHierarchy* node = nullptr;
        if (!ownNode(r.u32(), node))
            return false;
        std::string reason;
        RynkAttrib* entity = readBareEntity(r, reason);
        if (!entity)
            return fail(reason);
        // The node takes its share first; then the reference that came from the reader is given
        // back.
        node->addAttrib(entity);
        entity->unref();
        return true;
    }
    case RecordFeature:
    {
        RynkHierarchy* node = nullptr;
        if (!ownNode(r.u32(), node))
            return false;
        std::string reason;
        RynkFeature* feature = readFeature(r, reason);
        if (!feature)
            return fail(reason);
        // readFeature() hands over one reference, given back after the node has the feature.
        node->addFeature(feature);
        feature->unref();
        return true;
    }
    case RecordNodeValidation:
    {
        RynkHierarchy* node = nullptr;
        if (!ownNode(r.u32(), node))
            return false;
        std::string reason;
        return readNodeValidation(r, node, reason) || fail(reason);
    }
    case RecordLayer:
        return layerRecord(r);
    case RecordLayerFilter:
        return layerFilterRecord(r);
    case RecordMassProperties:
        return massRecord(r);
    case RecordBrep:
    case RecordPartBox:
    case RecordKernelBodies:
    case RecordFaceEdges:
    case RecordFaceAppearance:
    case RecordKernelFaceAttribs:
        return partRecord(type, r);
    case RecordPMIDataManager:
        return pmiDataManagerRecord(r);
    case RecordPMIAssociation:
        return pmiAssociationRecord(r);
    case RecordPMIMember:
        return pmiMemberRecord(r);
    case RecordGlyphSets:
    {
        std::string reason;
        if (m_haveGlyphSets)
            return fail("a second glyph set record");
        // Set before the sets are read. The ids go into m_glyphSetIds, which the PMI records after
        // it use for remapping.
        m_haveGlyphSets = true;
        return readGlyphSets(r, m_glyphSetIds, reason) || fail(reason);
    }
    case RecordShape:
    case RecordPrimSet:
    case RecordWireframe:
    case RecordTessellation:
    case RecordTessAssociations:
    case RecordTransmitBody:
    case RecordSceneSet:
    case RecordSceneBox:
        return partRecord(type, r);
    // run() has already stepped over the body by its stated length, so returning true is enough to
    // go on with the next record.
    default:
        // Records of later kinds are skipped.
        return true;
    }
}

bool FileDecoder::nodeRecord(Reader& r)
{
    std::uint32_t index = r.u32();
    NodeInfo info;
    info.kind = r.u16();
    std::uint8_t storage = r.u8();
    info.parent = r.i32();
    RynkString fileName = r.str();
    if (!r.ok())
        return fail("a node record is damaged");
    // Nodes have to arrive as 0, 1, 2 and so on, because the position in m_nodes serves as the
    // index. After two nodes, only index 2 is accepted.
    if (index != m_nodes.size() || index >= m_count)
        return fail("node record " + std::to_string(index) + " is out of order");
    if (info.kind != RynkTypeId::Assembly && info.kind != RynkTypeId::Part &&
        info.kind != RynkTypeId::Instance)
        return fail("node " + std::to_string(index) + " has the unknown kind " + std::to_string(info.kind));
    // Compared with the header's count and not with the nodes read so far, since the parent may
    // follow later. Whether it really lists this node is left to checkGraph().
    if (info.parent < -1 || info.parent >= static_cast<std::int64_t>(m_count) ||
        info.parent == static_cast<std::int64_t>(index))
        return fail("node " + std::to_string(index) + " has a parent out of range");
    if (storage == StoredInPartFile)
    {
        // Node 0 is the file's own root, so letting it live elsewhere would leave the file without
        // one.
        if (info.kind == RynkTypeId::Instance || index == 0)
            return fail("node " + std::to_string(index) + " cannot be stored in a part file");
        // Decodes the other file at this point, recursively, unless the session has it. It writes
        // its reason straight into m_error, hence the plain return below.
        RynkHierarchy* node = m_session.partFile(fileName.toUtf8(), info.height, m_error);
        if (!node)
            return false;
        // The reference from partFile() is not in m_nodes yet, so it has to be given back here by
        // hand.
        if (node->typeID() != info.kind)
        {
            node->unref();
            return fail("part file " + fileName.toUtf8() + " holds a node of another kind");
        }
        info.external = true;
        m_nodes.push_back(node);
        m_info.push_back(info);
        return true;
    }
    if (storage != StoredHere)
        return fail("node " + std::to_string(index) + " has an unknown storage");

    std::int32_t id = r.i32();
    std::int32_t version = r.i32();
    RynkString name = r.str();
    RynkString appName = r.str();
    RynkString appLabel = r.str();
    std::int32_t sortKind = r.i32();
    std::int32_t sortDirection = r.i32();
    std::int32_t units = r.i32();
    std::int32_t massUnits = r.i32();
    std::int32_t subNode = r.i32();
    info.placed = r.i32();
    std::uint8_t hiddenCount = r.u8();
    // Checked before the loop because the count is a byte from the file and the array has a fixed
    // size.
    if (!r.ok() || hiddenCount > RynkHierarchy::hiddenIdentifierCount)
        return fail("node record " + std::to_string(index) + " is damaged");
    RynkString hidden[RynkHierarchy::hiddenIdentifierCount];
    for (int h = 0; h < hiddenCount; ++h)
    {
        std::uint8_t slot = r.u8();
        RynkString text = r.str();
        if (!r.ok() || slot < 1 || slot > RynkHierarchy::hiddenIdentifierCount)
            return fail("a hidden identifier of node " + std::to_string(index) + " is damaged");
        // Slots count from 1 in the file, so slot 1 goes to hidden[0]. If a slot comes twice, the
        // later text stays.
        hidden[slot - 1] = text;
    }
    bool instance = info.kind == RynkTypeId::Instance;
    // An instance has to place another node within the header's count, possibly one still to come.
    // Other kinds have to store -1, so a value of 0 or more later proves that the node is an
    // instance.
    if (instance ? (info.placed < 0 || info.placed >= static_cast<std::int64_t>(m_count) ||
                    info.placed == static_cast<std::int64_t>(index))
                 : info.placed != -1)
        return fail("node " + std::to_string(index) + " places a node out of range");

    RynkHierarchy* node = nullptr;
    // The instance stays without its node until link(), since that node may not have been read. No
    // check follows the creation of a node here, so there is no failure path that would have to
    // release it.
    if (instance)
        node = RynkNodeAccess::unplacedInstance();
    else
    {
        RynkUnitHierarchy* unit = nullptr;
        if (info.kind == RynkTypeId::Assembly)
            unit = new RynkAssembly;
        else
        {
            auto* part = new RynkPart;
            part->setFileLocation(RynkString(m_path.c_str()));
            unit = part;
        }
        // Units, mass units and sub-node exist on unit hierarchies only. For an instance the
        // values are read to keep the reader in step, then dropped.
        unit->setUnits(units);
        unit->setMassUnits(massUnits);
        unit->setSubNode(subNode);
        node = unit;
    }
    node->setId(id);
    node->setVersion(version);
    node->setName(name);
    node->setFileName(fileName);
    node->setApplicationName(appName);
    node->setApplicationLabel(appLabel);
    node->setSortOrder(sortKind, sortDirection);
    // Slots the record did not mention are set to an empty string.
    for (int h = 0; h < RynkHierarchy::hiddenIdentifierCount; ++h)
        node->setHiddenIdentifier(h + 1, hidden[h]);
    m_nodes.push_back(node);
    m_info.push_back(info);
    return true;
}

// Leaves `node` untouched on failure. A keyed node still gives the copy read here, since the swap
// happens after the last record; what follows in this file is read into that copy.
bool FileDecoder::ownNode(std::uint32_t index, RynkHierarchy*& node)
{
    // Tested against the nodes read so far, not the header's count, so a record has to come after
    // the node it belongs to.
    if (index >= m_nodes.size())
        return fail("a record refers to node " + std::to_string(index) + " before it or beyond the nodes");
    if (m_info[index].external)
        return fail("a record refers to node " + std::to_string(index) + ", which is in a part file");
    node = m_nodes[index];
    return true;
}

bool FileDecoder::propertyRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    RynkString key = r.str();
    std::uint8_t kind = r.u8();
    RynkString text;
    std::int32_t integer = 0;
    float real = 0.0f;
    RynkDateTime when;
    switch (kind)
    {
    case RynkProperty::String:
        text = r.str();
        break;
    case RynkProperty::Integer:
        integer = r.i32();
        break;
    case RynkProperty::Real:
        real = r.f32();
        break;
    case RynkProperty::DateTime:
        // Six 16-bit values in this order, then a byte for utc: 13 bytes in all.
        for (short* v : {&when.year, &when.month, &when.day, &when.hour, &when.minute, &when.second})
            *v = static_cast<short>(r.u16());
        when.utc = r.u8();
        break;
    default:
    {
        // A later kind: its value is whatever lies before the four integers that end the record.
        const unsigned char* value = nullptr;
        // With 20 bytes left, for example, 4 are skipped as the unknown value and the last 16 give
        // the four integers below. The test also keeps the subtraction from wrapping around.
        if (r.left() < 16 || !r.take(r.left() - 16, value))
            return fail("a property record is damaged");
        break;
    }
    }
    std::int32_t flags = r.i32();
    std::int32_t first = r.i32();
    std::int32_t second = r.i32();
    std::int32_t inheritance = r.i32();
    // Read failures are sticky, so this one test covers the key, the value and the four integers.
    // The property is created only after it.
    if (!r.ok())
        return fail("a property record is damaged");
    auto* property = new RynkProperty(key, first, second);
    // A kind that is not known here keeps its number but gets no value.
    if (kind == RynkProperty::String)
        property->setValue(text);
    else if (kind == RynkProperty::Integer)
        property->setValue(static_cast<int>(integer));
    else if (kind == RynkProperty::Real)
        property->setValue(real);
    else if (kind == RynkProperty::DateTime)
        property->setValue(when);
    else
        property->setValuelessKind(kind);
    property->setFlags(flags);
    property->setInheritance(inheritance);
    node->addProperty(property);
    property->unref();
    return true;
}

bool FileDecoder::transformRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    RynkString name = r.str();
    std::uint8_t precision = r.u8();
    // 0 means sixteen doubles, 128 bytes, and 1 means sixteen floats, 64 bytes. Another value
    // would leave the length of the matrix unknown.
    if (precision > 1)
        return fail("a transform has an unknown precision");
    double e[16];
    for (double& v : e)
        v = precision ? r.f32() : r.f64();
    if (!r.ok())
        return fail("a transform record is damaged");
    // Takes its memory from m_transforms instead of a separate allocation for each transform.
    auto* transform = new (m_transforms) RynkTransform(e);
    transform->setName(name);
    node->addAttrib(transform);
    transform->unref();
    return true;
}

bool FileDecoder::pmiEntityRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    std::string reason;
    // Links to nodes are only noted in m_pending by index, because the nodes they name may not
    // have been read yet.
    RynkPMIEntity* entity = readPMIEntity(r, m_count, m_pending, reason);
    if (!entity)
        return fail(reason);
    // The entity still carries the file's glyph-set ids. They are exchanged for the process's ids
    // through the table the glyph set record filled.
    remapGlyphSets(entity, m_glyphSetIds);
    node->addAttrib(entity);
    entity->unref();
    return true;
}

bool FileDecoder::pmiMemberRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    // The member belongs to the PMI entity read last for the node.
    const RynkAttribList& attribs = RynkNodeAccess::attribs(node);
    // A member record names only its node, so the owner is found by order. If a transform of the
    // same node came in between, it would be the last attribute and the member would be refused.
    RynkAttrib* owner = attribs.empty() ? nullptr : attribs.back();
    if (!owner || !owner->isOfSubType(RynkTypeId::PMIGenericEntity))
        return fail("a PMI member record follows no PMI entity of its node");
    std::string reason;
    RynkPMIEntity* member = readPMIEntity(r, m_count, m_pending, reason);
    if (!member)
        return fail(reason);
    remapGlyphSets(member, m_glyphSetIds);
    // On success the owner takes over the member's reference, so there is no unref() after it. The
    // type test has to come first, as it makes the cast of `member` valid.
    if (!member->isOfSubType(RynkTypeId::PMIGenericEntity) ||
        !static_cast<RynkPMIGenericEntity*>(owner)->adoptMember(static_cast<RynkPMIGenericEntity*>(member)))
    {
        // Links of this member may remain in m_pending, but the failure ends the run before link()
        // would follow them.
        member->unref();
        return fail("a PMI member record holds an entity its owner does not take");
    }
    return true;
}

bool FileDecoder::pmiAssociationRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    std::string reason;
    // Like the PMI entities, an association leaves its node links in m_pending for link() to
    // complete.
    return readPMIAssociation(r, m_count, node, m_pending, reason) || fail(reason);
}

bool FileDecoder::pmiDataManagerRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    std::uint32_t index = r.u32();
    // A truncated index reads as 0, which would name the root, so r.ok() is tested before the
    // index is used.
    if (!r.ok() || !ownNode(index, node))
        return fail("a PMI data manager record is damaged");
    // The cast below is valid for assemblies and parts only.
    if (!node->isOfSubType(RynkTypeId::UnitHierarchy))
        return fail("node " + std::to_string(index) + " has a PMI data manager but is no assembly or part");
    static_cast<RynkUnitHierarchy*>(node)->__addPMIDataManager();
    return true;
}

bool FileDecoder::childrenRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    std::uint32_t parent = r.u32();
    if (!ownNode(parent, node))
        return false;
    if (m_info[parent].kind != RynkTypeId::Assembly)
        return fail("node " + std::to_string(parent) + " has children but is no assembly");
    std::uint32_t count = r.u32();
    // Each child takes 4 bytes, so with 40 bytes left the count can be 10 at most. Dividing what
    // is left avoids the overflow that multiplying the count could bring.
    if (!r.ok() || count > r.left() / 4)
        return fail("the child list of node " + std::to_string(parent) + " is longer than its record");
    // A second record for the same assembly adds to its list, and repeated children are kept.
    std::vector<std::uint32_t>& children = m_info[parent].children;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t child = r.u32();
        // The child may come later in the stream, so the header's count is the bound. Longer loops
        // are found by checkGraph().
        if (child >= m_count || child == parent)
            return fail("node " + std::to_string(parent) + " has a child out of range");
        children.push_back(child);
    }
    return true;
}

bool FileDecoder::patternRecord(Reader& r)
{
    std::uint32_t index = r.u32();
    RynkString name = r.str();
    std::uint32_t groups = r.u32();
    if (!r.ok() || index != m_patterns.size())
        return fail("crosshatch pattern record " + std::to_string(index) + " is damaged or out of order");
    // Each group takes 12 bytes at least, each line 8 and each pair 8.
    if (groups > r.left() / 12)
        return fail("crosshatch pattern " + std::to_string(index) + " has more groups than its record");
    auto* pattern = new RynkCrosshatchPattern(name);
    // Listed before its groups are read, so the returns below need no release of their own.
    m_patterns.push_back(pattern);
    for (std::uint32_t g = 0; g < groups; ++g)
    {
        float angle = r.f32();
        float scale = r.f32();
        std::uint32_t lines = r.u32();
        // A line takes at least its offset and its count, 8 bytes together.
        if (!r.ok() || lines > r.left() / 8)
            return fail("a group of crosshatch pattern " + std::to_string(index) + " is damaged");
        RynkCrosshatchGroup* group = pattern->addGroup();
        group->setAngle(angle);
        group->setScale(scale);
        for (std::uint32_t l = 0; l < lines; ++l)
        {
            float offset = r.f32();
            std::uint32_t count = r.u32();
            if (!r.ok() || count > r.left() / 8)
                return fail("a line of crosshatch pattern " + std::to_string(index) + " is damaged");
            // The test above limits the count to the pairs the record can hold, so this allocation
            // stays in proportion to the data.
            std::vector<RynkCrosshatchLineSegment> pairs(count);
            for (RynkCrosshatchLineSegment& pair : pairs)
            {
                pair.dashLength = r.f32();
                pair.gapLength = r.f32();
            }
            group->addLine(static_cast<int>(count), pairs.data(), offset);
        }
    }
    if (!r.ok())
        return fail("crosshatch pattern record " + std::to_string(index) + " is damaged");
    return true;
}

bool FileDecoder::partRecord(std::uint16_t type, Reader& r)
{
    const std::uint32_t index = r.u32();
    RynkHierarchy* node = nullptr;
    if (!ownNode(index, node))
        return false;
    // Makes the cast below valid. The stored kind is enough, because nodeRecord() creates a
    // RynkPart for it.
    if (m_info[index].kind != RynkTypeId::Part)
        return fail("a geometry record names a node that is not a part");
    auto* part = static_cast<RynkPart*>(node);
    std::string error;
    if (type == RecordBrep)
        return readBrep(r, part, error) || fail(error);
    if (type == RecordPartBox)
        return readPartBox(r, part, error) || fail(error);
    if (type == RecordFaceEdges)
        return readFaceEdges(r, part, error) || fail(error);
    if (type == RecordFaceAppearance)
        return readFaceAppearance(r, part, error) || fail(error);
    if (type == RecordKernelFaceAttribs)
        return readKernelFaceAttribs(r, part, m_faceAttribs, error) || fail(error);
    if (isLevelRecord(type))
        return readLevelRecord(type, r, part, error) || fail(error);
    if (type == RecordSceneSet)
    {
        RynkSceneSet set;
        if (!readSceneSet(r, set, true, error))
            return fail(error);
        // One record holds one set, so a part's sets keep the order of their records.
        part->sceneSets().push_back(std::move(set));
        return true;
    }
    if (type == RecordSceneBox)
        return readSceneBox(r, part->sceneBox(), error) || fail(error);
    // What reaches this point is read as kernel bodies. The map has room for one text per part, so
    // a second record is refused instead of replacing the first.
    if (m_bodyTexts.count(part))
        return fail("a part has a second kernel body record");
    return readKernelBodies(r, m_bodyTexts[part], error) || fail(error);
}

bool FileDecoder::receiveBodies()
{
    // Tags wait here and go to the parts only after the last step that can fail. Until then this
    // function has to delete them itself.
    std::vector<std::pair<RynkPart*, std::vector<int>>> received;
    for (const auto& [part, text] : m_bodyTexts)
    {
        std::vector<int> tags;
        std::string error;
        if (!receiveKernelBodies(text, tags, error))
        {
            // If the third part fails, the bodies of the first two are deleted, since no part owns
            // them yet.
            for (const auto& done : received)
                for (int tag : done.second)
                    GK_ENTITY_delete(tag);
            return fail(error);
        }
        received.emplace_back(part, std::move(tags));
    }
    std::string error;
    // Runs after the bodies of all parts are there, as it needs the tags to find the faces the
    // attributes belong to.
    if (!applyKernelFaceAttribs(m_faceAttribs, received, error))
    {
        for (const auto& done : received)
            for (int tag : done.second)
                GK_ENTITY_delete(tag);
        return fail(error);
    }
    // Nothing can fail from here on, so a part never ends up with bodies of a refused file.
    for (const auto& [part, tags] : received)
        for (int tag : tags)
            part->addKernelBody(tag);
    return true;
}

bool FileDecoder::materialRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    std::int32_t pattern = 0;
    RynkMaterial* material = readMaterialFields(r, pattern);
    if (!material)
        return fail("a material record is damaged");
    // Every refusal after the material exists goes through here, so its reference is given back.
    // The name is fetched before that, while the material is still there.
    const auto refuse = [&](const std::string& why)
    {
        RynkString name;
        material->getName(name);
        material->unref();
        return fail("material \"" + name.toUtf8() + "\"" + why);
    };
    // -1 means no pattern. Otherwise the index has to name a pattern already read: with 3
    // patterns, 0 to 2.
    if (pattern < -1 || pattern >= static_cast<std::int64_t>(m_patterns.size()))
        return refuse(" names a crosshatch pattern that was not read");
    // The instance path of an override; records of files without it end before.
    RynkReference reference;
    std::vector<std::pair<int, std::uint32_t>> links;
    std::string reason;
    if (r.left() > 0 && !readReference(r, m_count, reference, links, reason))
        return refuse(": " + reason);
    // Set after the reference was read, so a refused material never gets a pattern.
    if (pattern >= 0)
        material->setCrosshatchPattern(m_patterns[static_cast<std::size_t>(pattern)]);
    // Comes before addPending(), because the pending links point at the material's own reference
    // and not at the local one, which ends with this function.
    material->setReference(reference);
    addPending(&material->editReference(), links, m_pending);
    node->addAttrib(material);
    material->unref();
    return true;
}

bool FileDecoder::layerRecord(Reader& r)
{
    PendingLayer layer;
    layer.id = r.i32();
    std::uint32_t count = r.u32();
    // Bounds the loop by the data: each member index takes 4 bytes.
    if (!r.ok() || count > r.left() / 4)
        return fail("a layer record is longer than its data");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t member = r.u32();
        RynkHierarchy* node = nullptr;
        // Members have to be stored in this file and read before the layer; the pointer itself is
        // not kept.
        if (!ownNode(member, node))
            return false;
        layer.members.push_back(member);
    }
    m_layers.push_back(std::move(layer));
    return true;
}

bool FileDecoder::layerFilterRecord(Reader& r)
{
    PendingFilter filter;
    filter.owner = r.u32();
    RynkHierarchy* node = nullptr;
    if (!ownNode(filter.owner, node))
        return false;
    filter.name = r.str();
    // Any value other than 0 counts as active.
    filter.active = r.u8() != 0;
    std::uint32_t count = r.u32();
    if (!r.ok() || count > r.left() / 4)
        return fail("a layer filter record is longer than its data");
    for (std::uint32_t i = 0; i < count; ++i)
        filter.layers.push_back(r.i32());
    m_filters.push_back(std::move(filter));
    return true;
}

bool FileDecoder::massRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    std::uint8_t asserted = r.u8();
    std::uint16_t present = r.u16();
    // The mask has one bit per value, and bits from ValueCount upwards are refused because the
    // width of such values is not known.
    if (!r.ok() || asserted > 1 || present >> RynkMassProperties::ValueCount)
        return fail("a mass property record is damaged");
    for (int v = 0; v < RynkMassProperties::ValueCount; ++v)
    {
        // Values follow in ascending order of their bits, without gaps. A mask of 5 means value 0
        // and then value 2.
        if (!(present & (1u << v)))
            continue;
        // Room for the widest value: width() must not exceed 6 for a value in the mask.
        double values[6];
        for (int i = 0; i < RynkMassProperties::width(v); ++i)
            values[i] = r.f64();
        if (!r.ok())
            return fail("a mass property record is damaged");
        node->setMassValue(v, asserted, values);
    }
    return true;
}

bool FileDecoder::texImageRecord(Reader& r)
{
    RynkHierarchy* node = nullptr;
    if (!ownNode(r.u32(), node))
        return false;
    std::string error;
    RynkTexImage* image = readTexImageFields(r, error);
    if (!image)
        return fail(error);
    // The image goes the way of the other attributes: the node gets it, then the reader's
    // reference is given back.
    node->addAttrib(image);
    image->unref();
    return true;
}

bool FileDecoder::sharedNodeRecord(Reader& r)
{
    const std::uint32_t index = r.u32();
    const std::uint32_t key = r.u32();
    RynkHierarchy* node = nullptr;
    if (!r.ok())
        return fail("a shared node record is damaged");
    if (!ownNode(index, node))
        return false;
    // The root cannot carry a key, 0 stands for no key, and a node takes a key once.
    if (index == 0 || key == 0 || m_info[index].sharedKey != 0)
        return fail("node " + std::to_string(index) + " has a shared key out of place");
    m_info[index].sharedKey = key;
    return true;
}

bool FileDecoder::takeSharedNodes()
{
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
    {
        // Null both for a node without a key and for a key that no earlier file offered. In either
        // case the node read here stays.
        const LoadedFile* known = m_info[i].sharedKey ? m_session.shared(m_info[i].sharedKey) : nullptr;
        if (!known)
            continue;
        // Records of this file may depend on the kind at this index, so a node of another kind
        // cannot stand in.
        if (known->root->typeID() != m_info[i].kind)
            return fail("node " + std::to_string(i) + " shares its key with a node of another kind");
        // The new reference belongs to m_nodes, while the copy moves to m_replaced with its own.
        // Each list keeps one reference per entry for the destructor.
        known->root->ref();
        m_replaced.push_back(m_nodes[i]);
        m_nodes[i] = known->root;
        m_info[i].replaced = true;
        m_info[i].height = known->height;
    }
    return true;
}

// Walks the graph depth first with a stack of its own, so deep nesting in a file does not use up
// the call stack. It refuses cycles, excessive depth and parents that do not match, and sets
// `height` to that of node 0.
bool FileDecoder::checkGraph(int& height)
{
    const std::size_t n = m_nodes.size();
    enum : std::uint8_t
    {
        // Unseen nodes were not reached yet, Open ones are on the current path, and Done ones have
        // their final height.
        Unseen,
        Open,
        Done
    };
    rynk_scratch::Vector<std::uint8_t> mark(n, Unseen);
    rynk_scratch::Vector<int>& heights = m_heights;
    heights.assign(n, 0);
    struct Frame
    {
        std::uint32_t node;
        // The edge to follow when the walk returns to this node.
        std::size_t next;
    };
    // Edges of a node: its children, then the node it places.
    auto edgeCount = [this](std::uint32_t i)
    { return m_info[i].children.size() + (m_info[i].placed >= 0 ? 1 : 0); };
    auto edge = [this](std::uint32_t i, std::size_t e)
    {
        return e < m_info[i].children.size() ? m_info[i].children[e]
                                             : static_cast<std::uint32_t>(m_info[i].placed);
    };
    // Each node serves as a start unless already reached, so cycles among nodes the root does not
    // reach are found too.
    for (std::uint32_t start = 0; start < n; ++start)
    {
        if (mark[start] != Unseen)
            continue;
        std::vector<Frame> stack{{start, 0}};
        mark[start] = Open;
        while (!stack.empty())
        {
            Frame& top = stack.back();
            std::uint32_t node = top.node;
            if (top.next == edgeCount(node))
            {
                // A part file node of height 3 gives 4 to an instance that places it and 5 to the
                // assembly listing that instance. For nodes from other files the known height is
                // the starting value, as what lies below them is not in this file's lists.
                int h = m_info[node].external || m_info[node].replaced ? m_info[node].height : 1;
                for (std::size_t e = 0; e < edgeCount(node); ++e)
                    h = std::max(h, heights[edge(node, e)] + 1);
                if (h > maxDepth)
                    return fail("the hierarchy is nested deeper than " + std::to_string(maxDepth) +
                                " levels");
                heights[node] = h;
                mark[node] = Done;
                stack.pop_back();
                continue;
            }
            // The edge is advanced before a push, since push_back() may move the frames and leave
            // `top` dangling.
            std::uint32_t next = edge(node, top.next++);
            // An open node lies on the path to the current one, so this edge closes a cycle:
            // assembly 0 lists instance 1, and 1 places 0. Reaching a finished node is fine, as a
            // node may be used in several places.
            if (mark[next] == Open)
                return fail("node " + std::to_string(next) + " contains itself");
            if (mark[next] == Unseen)
            {
                mark[next] = Open;
                stack.push_back({next, 0});
            }
        }
    }
    // A parent must list the node as a child.
    std::unordered_set<std::uint64_t> links;
    // Parent and child share one 64-bit key, parent in the upper half: parent 2 and child 5 give
    // 0x0000000200000005. Looking up a pair then needs no search through long child lists.
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t child : m_info[i].children)
            links.insert((static_cast<std::uint64_t>(i) << 32) | child);
    // A parent of -1 makes no claim and is not checked here.
    for (std::uint32_t i = 0; i < n; ++i)
        if (m_info[i].parent >= 0 && !links.count((static_cast<std::uint64_t>(m_info[i].parent) << 32) | i))
            return fail("node " + std::to_string(i) + " names a parent that does not list it");
    height = heights[0];
    return true;
}

void FileDecoder::link()
{
    // A node taken from another file keeps the links it has there.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
    {
        if (m_info[i].replaced)
            continue;
        for (std::uint32_t child : m_info[i].children)
            RynkNodeAccess::appendChild(m_nodes[i], m_nodes[child]);
        // Only instances have a placed index of 0 or more, as nodeRecord() made sure, so the cast
        // is valid.
        if (m_info[i].placed >= 0)
            RynkNodeAccess::place(static_cast<RynkInstance*>(m_nodes[i]), m_nodes[m_info[i].placed]);
    }
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
    {
        RynkHierarchy* node = m_nodes[i];
        if (m_info[i].parent >= 0 && !m_info[i].replaced)
        {
            // The root of a part file may have got its parent from an earlier reference to it.
            // That parent stays.
            if (!node->getParent())
                RynkNodeAccess::setParent(node, m_nodes[m_info[i].parent]);
        }
    }
    // A node whose parent is in another file (a copy stored here too) has the first assembly here that
    // lists it, as a node added to assemblies in memory has.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        for (std::uint32_t child : m_info[i].children)
            if (child != 0 && !m_nodes[child]->getParent())
                RynkNodeAccess::setParent(m_nodes[child], m_nodes[i]);
    for (RynkHierarchy* node : m_nodes)
        if (node)
            rynk_pmi::linkNodeEntities(node);
    for (const PendingLink& p : m_pending)
    {
        // getLink() fills a local link, so it has to be written back after the node is set. By now
        // m_nodes holds the swapped nodes, and the link leads to those.
        RynkReferenceLink link;
        p.reference->getLink(p.link, link);
        link.setNode(m_nodes[p.node]);
        p.reference->setLink(p.link, link);
    }
    // Layers and filters belong to this file's hierarchy and go with its root.
    RynkLayerManager* layers = RynkEntityFactory::getLayerManager();
    for (const PendingLayer& pending : m_layers)
    {
        // Asked for even when the record has no members.
        RynkLayer* layer = layers->layer(m_nodes[0], pending.id);
        for (std::uint32_t member : pending.members)
            layers->addMember(layer, m_nodes[member]);
    }
    for (const PendingFilter& pending : m_filters)
        layers->addFilter(m_nodes[0], m_nodes[pending.owner], pending.name, pending.layers, pending.active);
}

RynkHierarchy* Session::decode(const unsigned char* data, std::size_t size, const std::string& path, int& height,
                               std::string& error)
{
    // The decoder's destructor runs when this returns, after run() has taken the caller's
    // reference to the root.
    FileDecoder decoder(*this, path);
    return decoder.run(data, size, height, error);
}

RynkHierarchy* Session::partFile(const std::string& name, int& height, std::string& error)
{
    // Has to come before the name is joined to the directory, since a name with a ".." step would
    // lead out of it.
    if (!isSafePartFileName(name))
    {
        error = "the part file name \"" + name + "\" does not name a file beside the referring file";
        return nullptr;
    }
    std::string path = m_directory + "/" + name;
    auto known = m_loaded.find(path);
    if (known != m_loaded.end())
    {
        // Each caller gets a reference of its own, next to the one m_loaded keeps.
        known->second.root->ref();
        height = known->second.height;
        return known->second.root;
    }
    // If a.ryn names b.ryn and b.ryn names a.ryn, the second request for a.ryn ends here instead
    // of recursing without end.
    if (m_reading.count(path))
    {
        error = "part file " + name + " refers back to itself";
        return nullptr;
    }
    // Each part file is a level of nesting: refused before reading it, not after the stack is spent.
    if (m_reading.size() >= static_cast<std::size_t>(maxDepth))
    {
        error = "part files are nested deeper than " + std::to_string(maxDepth) + " levels";
        return nullptr;
    }
    rynk_scratch::Bytes bytes;
    if (!readWholeFile(path, bytes, error))
        return nullptr;
    // Stays in the set just for the decoding and is removed on failure too, so a file used twice
    // side by side is not taken for a cycle.
    m_reading.insert(path);
    // Kept apart from `error` so that the name can be put in front. With nested part files the
    // message lists the path: "part file a: part file b: ...".
    std::string reason;
    RynkHierarchy* root = decode(bytes.data(), bytes.size(), path, height, reason);
    m_reading.erase(path);
    if (!root)
    {
        error = "part file " + name + ": " + reason;
        return nullptr;
    }
    // The name used to refer to the file replaces the one its own node record gave.
    root->setFileName(RynkString(name.c_str()));
    // decode() returned the caller's reference; this second one belongs to the m_loaded entry.
    root->ref();
    m_loaded[path] = {root, height};
    return root;
}
} // namespace

RynkHierarchy* RynkFile::decode(const unsigned char* data, std::size_t size, const std::string& directory,
                                std::string& error)
{
    // The session ends with this function and drops its cached references, while the returned root
    // keeps the caller's.
    Session session(directory.empty() ? "." : directory);
    int height = 0;
    // The empty path means that parts get an empty file location and that no file counts as being
    // read at the start.
    return session.decode(data, size, std::string(), height, error);
}

RynkHierarchy* RynkFile::read(const std::string& path, std::string& error)
{
    rynk_scratch::Bytes bytes;
    if (!readWholeFile(path, bytes, error))
        return nullptr;
    std::string::size_type slash = path.rfind('/');
    // "a/b.ryn" gives "a", "b.ryn" gives ".", and "/b.ryn" gives an empty string, which stands for
    // the root directory and becomes "/" below.
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string reason;
    Session session(directory.empty() ? "/" : directory);
    // Spelled exactly as partFile() joins its paths, or a part file naming this file would not be
    // recognized. For "/b.ryn" both give "//b.ryn".
    session.reading((directory.empty() ? "/" : directory) + "/" +
                    path.substr(slash == std::string::npos ? 0 : slash + 1));
    int height = 0;
    RynkHierarchy* root = session.decode(bytes.data(), bytes.size(), path, height, reason);
    if (!root)
    {
        error = path + ": " + reason;
        return nullptr;
    }
    // Keeps only what follows the last slash, so "a/b.ryn" is named "b.ryn".
    root->setFileName(RynkString(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str()));
    return root;
}
