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

// A glyph kept as strokes: point values (`valuesPerPoint` per point) and where each stroke starts.
// It also keeps filled primitives (triangles 0, strips 1, fans 2) of `dimension` values per vertex.
class RynkPMIPolygonGlyph : public RynkPMIGlyph
{
    RYNK_ENTITY_TYPE(RynkPMIPolygonGlyph, RynkPMIGlyph, RynkTypeId::PMIPolygonGlyph)
public:
    explicit RynkPMIPolygonGlyph(int dimension = 2) : m_dimension(dimension) {}
    int dimension() const { return m_dimension; }

    // 0 for a type outside 0-2, no vertices or no values.
    int addPrimitive(int type, int vertexCount, const float* values);
    // The primitives as visual polygon data take them: (end, kind) runs, primitive offsets into the
    // indices, one index per vertex, the vertices; colours, normals and texture values are never held
    // (null). Buffers from allocateMemory, freed by the caller with deleteMemory. 0 without primitives.
    int getInternals(int& dimension, int& runCount, int& offsetCount, int& indexCount, int*& runs, int*& offsets,
                     int*& indices, float*& vertices, float*& colours, float*& normals, float*& texture) const;

    // The strokes: n stroke starts plus the end (n + 1 entries, counted in points) and the values, both in
    // buffers from RynkEntityFactory::allocateMemory that the caller frees with deleteMemory. Returns 1.
    int getOutline(int& valuesPerPoint, int& strokeCount, int*& starts, int& valueCount,
                   float*& values) const;
    // Replaces the strokes; the toolkit keeps what it is given, consistent or not.
    void setOutline(int valuesPerPoint, const std::vector<int>& starts, const std::vector<float>& values);

private:
    ~RynkPMIPolygonGlyph() override = default;
    int m_valuesPerPoint = 2;
    std::vector<int> m_starts{0};
    std::vector<float> m_values;
    int m_dimension;
    std::vector<int> m_types;
    std::vector<int> m_offsets{0};
    std::vector<float> m_vertices;
};

// A glyph kept as closed loops of 2D points, each loop filled or not.
class RynkPMIOutlineGlyph : public RynkPMIGlyph
{
    RYNK_ENTITY_TYPE(RynkPMIOutlineGlyph, RynkPMIGlyph, RynkTypeId::PMIOutlineGlyph)
public:
    RynkPMIOutlineGlyph() = default;

    // One loop of pointCount (x, y) doubles; the full toolkit's contour flags and starts describe a single
    // contour here and are only checked. 0 without points.
    int addOutlineLoop(int filled, int contourCount, const int* contourFlags, const int* contourStarts,
                       int pointCount, const double* points);
    int numOutlineLoops() const { return static_cast<int>(m_loops.size()); }
    // 0 for an index out of range.
    int getOutlineLoop(int index, int& filled, std::vector<double>& points) const;

private:
    ~RynkPMIOutlineGlyph() override = default;
    struct Loop
    {
        int filled;
        std::vector<double> points;
    };
    std::vector<Loop> m_loops;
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
