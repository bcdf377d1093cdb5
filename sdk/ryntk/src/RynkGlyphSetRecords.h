#pragma once
#include <string>
#include <vector>

#include "RynkFileFormat.h"
#include "ryntk/RynkString.h"

// The process's glyph sets in a file (FORMAT.md, record 57): each set with its polygon glyphs.
namespace rynk_glyph_records
{
// One record per glyph set that holds polygon glyphs.
void writeGlyphSets(rynk_format::Writer& w);

struct PendingPrimitive
{
    int type;
    std::vector<float> values;
};
struct PendingGlyph
{
    int character;
    int dimension;
    std::vector<PendingPrimitive> primitives;
};
struct PendingGlyphSet
{
    int id;
    RynkString name;
    std::vector<PendingGlyph> glyphs;
};
// Reads one record; false, with the reason, for a record that does not fit the layout.
bool readGlyphSet(rynk_format::Reader& r, PendingGlyphSet& set, std::string& reason);
// Puts the set into the process's table under its id, in place of a set of that id.
void applyGlyphSet(const PendingGlyphSet& set);
} // namespace rynk_glyph_records
