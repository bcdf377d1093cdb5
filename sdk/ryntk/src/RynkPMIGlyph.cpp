/*
 * Stores glyph shapes as polygon primitives, strokes or point loops, and keeps one process-wide
 * table of glyph sets, keyed by set id and then by character code. Arrays handed out through
 * pointers are fresh copies made with the factory's allocator, so they do not alias the stored
 * data. The table holds one reference on each glyph it stores, and a glyph it hands out carries
 * another for the caller. A set has to be added before characters can be put into it.
 */
#include "ryntk/RynkPMIGlyph.h"

#include <cstring>

#include "ryntk/RynkEntityFactory.h"

namespace
{
struct GlyphSet
{
    RynkString name;
    // An entry stands for one reference on its glyph, so code that removes or replaces an entry
    // has to unref it.
    std::map<int, RynkPMIGlyph*> glyphs;
};

// The sets live for the process: what is left at its end lets its glyphs go.
struct Table
{
    ~Table()
    {
        for (auto& set : sets)
            for (auto& entry : set.second.glyphs)
                entry.second->unref();
    }
    std::map<int, GlyphSet> sets;
};

std::map<int, GlyphSet>& Sets()
{
    // Built on the first call, so it does not depend on the order in which other static objects
    // are set up.
    static Table table;
    return table.sets;
}

// Copies count elements into factory memory that the caller then owns. An empty input gives null,
// and so does a failed allocation. The bytes go over by memcpy, so T has to be a plain type such
// as int, float or a pointer.
template <typename T> T* CopyOut(const T* data, std::size_t count)
{
    if (count == 0)
        return nullptr;
    T* out = static_cast<T*>(RynkEntityFactory::allocateMemory(count * sizeof(T)));
    if (out)
        std::memcpy(out, data, count * sizeof(T));
    return out;
}
} // namespace

int RynkPMIPolygonGlyph::getOutline(int& valuesPerPoint, int& strokeCount, int*& starts, int& valueCount,
                                    float*& values) const
{
    valuesPerPoint = m_valuesPerPoint;
    // m_starts has one entry more than there are strokes: starts of 0, 4, 9 count as two strokes,
    // and all three entries are copied out.
    strokeCount = m_starts.empty() ? 0 : static_cast<int>(m_starts.size()) - 1;
    starts = CopyOut(m_starts.data(), m_starts.size());
    valueCount = static_cast<int>(m_values.size());
    values = CopyOut(m_values.data(), m_values.size());
    return 1;
}

void RynkPMIPolygonGlyph::setOutline(int valuesPerPoint, const std::vector<int>& starts,
                                     const std::vector<float>& values)
{
    m_valuesPerPoint = valuesPerPoint;
    m_starts = starts;
    m_values = values;
}

int RynkPMIPolygonGlyph::addPrimitive(int type, int vertexCount, const float* values)
{
    if (type < 0 || type > 2 || vertexCount < 1 || !values)
        return 0;
    m_types.push_back(type);
    // Each entry is the running vertex total: after a first entry of 0, primitives of 3 and 4
    // vertices give 0, 3, 7. The list must hold that first entry beforehand, as back() is read
    // here.
    m_offsets.push_back(m_offsets.back() + vertexCount);
    m_vertices.insert(m_vertices.end(), values, values + static_cast<std::size_t>(vertexCount) * m_dimension);
    return 1;
}

int RynkPMIPolygonGlyph::getInternals(int& dimension, int& runCount, int& offsetCount, int& indexCount, int*& runs,
                                      int*& offsets, int*& indices, float*& vertices, float*& colours,
                                      float*& normals, float*& texture) const
{
    if (m_types.empty())
        return 0;
    std::vector<int> allRuns, allIndices(static_cast<std::size_t>(m_offsets.back()));
    // Runs are pairs of an exclusive end index and a type. Neighbouring primitives of one type
    // share a pair whose end is moved on, so types 0, 0, 2 give 2, 0, 3, 2. runCount is the number
    // of integers, 4 here, and not of pairs.
    for (std::size_t k = 0; k < m_types.size(); ++k)
        if (!allRuns.empty() && allRuns.back() == m_types[k])
            allRuns[allRuns.size() - 2] = static_cast<int>(k) + 1;
        else
            allRuns.insert(allRuns.end(), {static_cast<int>(k) + 1, m_types[k]});
    // Primitives do not share vertices, so the indices simply count up from 0 to the vertex total
    // less one.
    for (std::size_t k = 0; k < allIndices.size(); ++k)
        allIndices[k] = static_cast<int>(k);
    dimension = m_dimension;
    runCount = static_cast<int>(allRuns.size());
    offsetCount = static_cast<int>(m_offsets.size());
    indexCount = static_cast<int>(allIndices.size());
    runs = CopyOut(allRuns.data(), allRuns.size());
    offsets = CopyOut(m_offsets.data(), m_offsets.size());
    indices = CopyOut(allIndices.data(), allIndices.size());
    vertices = CopyOut(m_vertices.data(), m_vertices.size());
    colours = normals = texture = nullptr;
    return 1;
}

int RynkPMIOutlineGlyph::addOutlineLoop(int filled, int contourCount, const int* contourFlags,
                                        const int* contourStarts, int pointCount, const double* points)
{
    // Only a single contour starting at point 0 is taken, since a loop keeps one flat list of two
    // values per point and has no place for contour starts.
    if (contourCount != 1 || !contourFlags || !contourStarts || contourStarts[0] != 0 || pointCount < 1 || !points)
        return 0;
    m_loops.push_back(Loop{filled, std::vector<double>(points, points + 2 * static_cast<std::size_t>(pointCount))});
    return 1;
}

int RynkPMIOutlineGlyph::getOutlineLoop(int index, int& filled, std::vector<double>& points) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_loops.size())
        return 0;
    filled = m_loops[static_cast<std::size_t>(index)].filled;
    points = m_loops[static_cast<std::size_t>(index)].points;
    return 1;
}

int RynkPMIGlyphSetTable::numGlyphSets(int& count, int*& ids)
{
    std::vector<int> all;
    for (const auto& entry : Sets())
        all.push_back(entry.first);
    count = static_cast<int>(all.size());
    ids = CopyOut(all.data(), all.size());
    return 1;
}

int RynkPMIGlyphSetTable::getGlyphSet(int id, RynkString& name, int& count, int*& codes,
                                      RynkPMIGlyph**& glyphs)
{
    // Cleared first, so that an unknown id leaves the caller with no stale count or pointers.
    count = 0;
    codes = nullptr;
    glyphs = nullptr;
    auto it = Sets().find(id);
    if (it == Sets().end())
        return 0;
    name = it->second.name;
    std::vector<int> allCodes;
    std::vector<RynkPMIGlyph*> allGlyphs;
    for (const auto& entry : it->second.glyphs)
    {
        allCodes.push_back(entry.first);
        allGlyphs.push_back(entry.second);
        // This reference is the caller's, to be given back by unref.
        entry.second->ref();
    }
    count = static_cast<int>(allCodes.size());
    codes = CopyOut(allCodes.data(), allCodes.size());
    glyphs = CopyOut(allGlyphs.data(), allGlyphs.size());
    return 1;
}

int RynkPMIGlyphSetTable::getGlyphSetCharacter(int id, int character, RynkPMIGlyph*& glyph)
{
    glyph = nullptr;
    auto set = Sets().find(id);
    if (set == Sets().end())
        return 0;
    auto it = set->second.glyphs.find(character);
    if (it == set->second.glyphs.end())
        return 0;
    glyph = it->second;
    glyph->ref();
    return 1;
}

int RynkPMIGlyphSetTable::addGlyphSet(const RynkString& name, int, const int*, RynkPMIGlyph* const*, int& id,
                                      int)
{
    // Ids run downwards from -1. The map is sorted, so its first key is the lowest: with -1 and -2
    // in use the next is -3. The set starts empty and addGlyphSetCharacter fills it.
    id = Sets().empty() ? -1 : Sets().begin()->first - 1;
    Sets()[id].name = name;
    return 1;
}

int RynkPMIGlyphSetTable::addGlyphSetCharacter(int id, int character, RynkPMIGlyph* glyph, int)
{
    auto set = Sets().find(id);
    if (set == Sets().end() || !glyph)
        return 0;
    // Taken before the old glyph is let go, so that storing the same glyph in its slot again
    // cannot drop its last reference in between. A slot for a new character starts out null and
    // has nothing to release.
    glyph->ref();
    RynkPMIGlyph*& slot = set->second.glyphs[character];
    if (slot)
        slot->unref();
    slot = glyph;
    return 1;
}

void RynkPMIGlyphSetTable::clear()
{
    // The map holds raw pointers, so erasing it would not release the glyphs; their references are
    // given back first.
    for (auto& set : Sets())
        for (auto& entry : set.second.glyphs)
            entry.second->unref();
    Sets().clear();
}
