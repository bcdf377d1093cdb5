#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "RynkFileFormat.h"
#include "ryntk/RynkHierarchy.h"

// File records of a part's levels of detail and tessellated content (FORMAT.md, records 40 to 45).
namespace rynk_format
{
constexpr Record RecordShape = static_cast<Record>(40);
constexpr Record RecordPrimSet = static_cast<Record>(41);
constexpr Record RecordWireframe = static_cast<Record>(42);
constexpr Record RecordTessellation = static_cast<Record>(43);
constexpr Record RecordTessAssociations = static_cast<Record>(44);
constexpr Record RecordTransmitBody = static_cast<Record>(45);

inline bool isLevelRecord(std::uint16_t type)
{
    return type >= RecordShape && type <= RecordTransmitBody;
}

// Where each shape of the part stands: its level and index there.
std::unordered_map<const RynkShape*, std::pair<int, int>> shapePlaces(const RynkPart* part);

void writePartLevels(Writer& w, std::uint32_t node, const RynkPart* part);
// The body after the node index, into the part; false with the reason when damaged.
bool readLevelRecord(std::uint16_t type, Reader& r, RynkPart* part, std::string& error);
} // namespace rynk_format
