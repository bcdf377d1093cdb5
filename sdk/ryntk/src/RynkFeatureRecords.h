#pragma once
#include <cstdint>
#include <string>

#include "RynkFileFormat.h"
#include "ryntk/RynkFeature.h"

// File record 67 (FORMAT.md): a design feature of a node, with its parts.
namespace rynk_format
{
constexpr std::uint16_t RecordFeature = 67;

void writeFeature(Writer& w, std::uint32_t node, const RynkFeature* feature);
// The body after the node index: a new feature (one reference, the caller's), or null with a reason.
RynkFeature* readFeature(Reader& r, std::string& error);
} // namespace rynk_format
