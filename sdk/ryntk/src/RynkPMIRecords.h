#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RynkFileFormat.h"
#include "ryntk/RynkPMIEntity.h"

// File records of the PMI entities a node carries (FORMAT.md, records 20 and 60) and the file form of
// references, which records that hold references share.
namespace rynk_format
{
constexpr std::uint16_t RecordPMIEntity = 20;
constexpr std::uint16_t RecordPMIDataManager = 60;
constexpr std::uint16_t RecordPMIAssociation = 100;
constexpr std::uint16_t RecordPMIMember = 63;

// The index of a node in the file being written; -1 when the file does not hold it.
using NodeIndex = std::function<std::int32_t(const RynkHierarchy*)>;

// A link to a node of the file being read: its node is set once every node was read.
struct PendingLink
{
    RynkReference* reference;
    int link;
    std::uint32_t node;
};

void writeReference(Writer& w, const RynkReference& reference, const NodeIndex& index);
void writePMIReference(Writer& w, const RynkPMIReference& reference, const NodeIndex& index);
// Node indices are checked against the file's node count. The links to nodes of the file are given
// back, as (link, node), for the caller to enter as pending once the reference is in its place.
bool readReference(Reader& r, std::uint32_t nodeCount, RynkReference& out,
                   std::vector<std::pair<int, std::uint32_t>>& links, std::string& error);
bool readPMIReference(Reader& r, std::uint32_t nodeCount, RynkPMIReference& out,
                      std::vector<std::pair<int, std::uint32_t>>& links, std::string& error);
void addPending(RynkReference* reference, const std::vector<std::pair<int, std::uint32_t>>& links,
                std::vector<PendingLink>& pending);

void writePMIEntity(Writer& w, std::uint32_t node, const RynkPMIEntity* entity, const NodeIndex& index);
// The body after the node index: a new entity (one reference, the caller's), or null with a reason.
RynkPMIEntity* readPMIEntity(Reader& r, std::uint32_t nodeCount, std::vector<PendingLink>& pending,
                             std::string& error);
// Record 100: the node's PMI associations, one record each.
void writePMIAssociations(Writer& w, std::uint32_t node, const RynkHierarchy* hierarchy, const NodeIndex& index);
// The body after the node index, added to the node.
bool readPMIAssociation(Reader& r, std::uint32_t nodeCount, RynkHierarchy* node, std::vector<PendingLink>& pending,
                        std::string& error);
} // namespace rynk_format
