#pragma once
// Record 64: the process's glyph sets, so that the glyph texts of a file's annotations find their glyphs
// again when it is read in another process.
#include <map>
#include <string>

#include "RynkFileFormat.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynk_format
{

constexpr Record RecordGlyphSets = static_cast<Record>(64);

// Nothing when the process has no glyph set.
void writeGlyphSets(Writer& w);
// Sets of a name the process knows are reused, others added; `ids` maps the file's ids to the process's.
bool readGlyphSets(Reader& r, std::map<int, int>& ids, std::string& reason);
// The glyph-set ids of an entity's glyph texts, and of its members', as `ids` maps them.
void remapGlyphSets(RynkPMIEntity* entity, const std::map<int, int>& ids);

} // namespace rynk_format
