#pragma once
#include <cstdint>
#include <string>

#include "RynkFileFormat.h"
#include "ryntk/RynkPMIEntity.h"

// File records of the PMI entities a node carries (FORMAT.md, record 20).
namespace rynk_format
{
constexpr std::uint16_t RecordPMIEntity = 20;

void writePMIEntity(Writer& w, std::uint32_t node, const RynkPMIEntity* entity);
// The body after the node index: a new entity (one reference, the caller's), or null with a reason.
RynkPMIEntity* readPMIEntity(Reader& r, std::string& error);
} // namespace rynk_format
