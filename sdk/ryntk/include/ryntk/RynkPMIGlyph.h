#pragma once
#include <map>
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"

// A glyph of a glyph set: the shape one character of a text is drawn with.
class RynkPMIGlyph : public RynkRefCounted
{
    // A toolkit-own type id, distinct from the others.
    RYNK_ENTITY_CLASS(RynkPMIGlyph, RynkRefCounted, 394)
protected:
    RynkPMIGlyph() = default;
    ~RynkPMIGlyph() override = default;
};

// Filled polygons of a glyph, in its cell (one text height = 1): runs of (end, kind) pairs, primitive
// offsets into the index array, vertex numbers, `dimension` coordinates per vertex, optional colours
// (three per vertex).
struct RynkPMIPolygons
{
    int dimension = 2;
    std::vector<int> runs, offsets, indices;
    std::vector<float> vertices, colours;
};

// A glyph kept as strokes: point values (`valuesPerPoint` per point) and where each stroke starts; and as
// filled polygons.
class RynkPMIPolygonGlyph : public RynkPMIGlyph
{
    RYNK_ENTITY_TYPE(RynkPMIPolygonGlyph, RynkPMIGlyph, RynkTypeId::PMIPolygonGlyph)
public:
    RynkPMIPolygonGlyph() = default;

    // The strokes: n stroke starts plus the end (n + 1 entries, counted in points) and the values, both in
    // buffers from RynkEntityFactory::allocateMemory that the caller frees with deleteMemory. Returns 1.
    int getOutline(int& valuesPerPoint, int& strokeCount, int*& starts, int& valueCount,
                   float*& values) const;
    // Replaces the strokes; the toolkit keeps what it is given, consistent or not.
    void setOutline(int valuesPerPoint, const std::vector<int>& starts, const std::vector<float>& values);
    // A copy of the polygons; 0 when the glyph has none.
    int getInternals(RynkPMIPolygons& polygons) const;
    void setInternals(const RynkPMIPolygons& polygons) { m_polygons = polygons; }

private:
    ~RynkPMIPolygonGlyph() override = default;
    int m_valuesPerPoint = 2;
    std::vector<int> m_starts{0};
    std::vector<float> m_values;
    RynkPMIPolygons m_polygons;
};

// The process's glyph sets, by id (negative; 0 or above names none).
class RynkPMIGlyphSetTable
{
public:
    // The ids, in a buffer from allocateMemory (null when there are none). Returns 1.
    static int numGlyphSets(int& count, int*& ids);
    // Name and characters of a set: codes and glyphs (each glyph referenced for the caller) in buffers
    // from allocateMemory. 0 for an unknown id.
    static int getGlyphSet(int id, RynkString& name, int& count, int*& codes, RynkPMIGlyph**& glyphs);
    // The glyph of a character, referenced for the caller; 0 (and null) when the set or character is unknown.
    static int getGlyphSetCharacter(int id, int character, RynkPMIGlyph*& glyph);
    // A new empty set; its id comes back. Returns 1.
    static int addGlyphSet(const RynkString& name, int count, const int* codes, RynkPMIGlyph* const* glyphs,
                           int& id, int reserved);
    // The set takes a reference on the glyph (in place of one it had for that character). 0 for an unknown
    // set or a null glyph.
    static int addGlyphSetCharacter(int id, int character, RynkPMIGlyph* glyph, int reserved);
    // Drops every set.
    static void clear();
};
