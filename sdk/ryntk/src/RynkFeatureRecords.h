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
// What the reader checks, for the text form: a part its parent may hold, and a field of the entity's class
// (false for a number it does not have) holding values of its kind.
bool featureHolds(const RynkRefCounted* parent, const RynkRefCounted* part);
bool featureFieldFits(const RynkRefCounted* entity, int number, const RynkFieldStore::FieldValue& value);
// The field store of a feature or feature part; null for a tri-strip set.
RynkFieldStore* featureStore(RynkRefCounted* entity);
// The body after the node index: a new feature (one reference, the caller's), or null with a reason.
RynkFeature* readFeature(Reader& r, std::string& error);
} // namespace rynk_format
