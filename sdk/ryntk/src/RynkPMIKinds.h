#pragma once
#include <cstdint>
#include <string>

#include "RynkFileFormat.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIKinds.h"

// File record 53 (FORMAT.md) of the bare PMI kinds and features.
namespace rynk_format
{
constexpr std::uint16_t RecordBareEntity = 53;
constexpr std::uint16_t RecordNodeValidation = 75;

// A node's fidelity version and validation counts (record 75); nothing for a node without them.
void writeNodeValidation(Writer& w, std::uint32_t node, const RynkHierarchy* hierarchy);
bool readNodeValidation(Reader& r, RynkHierarchy* node, std::string& error);

// The general attributes of an entity, as records 20 and 53 hold them (a count of 0 for none).
void writeGeneralAttributes(Writer& w, const RynkGeneralAttributes* attributes);
// Refuses attributes for an entity without them (null).
bool readGeneralAttributes(Reader& r, RynkGeneralAttributes* attributes, std::string& error);
// An annotation's validation values, as records 20 and 53 hold them.
void writeValidationValues(Writer& w, const RynkValidationValues& validation);
bool readValidationValues(Reader& r, RynkValidationValues& validation, std::string& error);

void writeBareEntity(Writer& w, std::uint32_t node, const RynkAttrib* entity);
// The body after the node index: a new entity (one reference, the caller's), or null with a reason.
RynkAttrib* readBareEntity(Reader& r, std::string& error);
} // namespace rynk_format
