/*
 * Stores the process's glyph sets, one record per set, and restores them in two steps.
 * writeGlyphSets copies the polygon glyphs of a set into Pending structures and writes those.
 * readGlyphSet checks a record and fills a PendingGlyphSet without touching the process's table;
 * applyGlyphSet then enters that set under the id it had in the file. Counts are held against the
 * bytes left before anything is sized by them.
 */
#include "RynkGlyphSetRecords.h"

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIGlyph.h"

namespace rynk_glyph_records
{
using rynk_format::Reader;
using rynk_format::Writer;

namespace
{
// The primitives of a polygon glyph: type and vertex values each.
bool Primitives(RynkPMIPolygonGlyph* glyph, int& dimension, std::vector<PendingPrimitive>& out)
{
    int runCount = 0, offsetCount = 0, indexCount = 0;
    int *runs = nullptr, *offsets = nullptr, *indices = nullptr;
    float *vertices = nullptr, *colours = nullptr, *normals = nullptr, *texture = nullptr;
    const bool read = glyph->getInternals(dimension, runCount, offsetCount, indexCount, runs, offsets, indices,
                                          vertices, colours, normals, texture);
    // runs holds pairs of end index and type: {3, 2, 4, 0} gives type 2 to primitives 0 to 2 and
    // type 0 to primitive 3. Without a pair the type is 0.
    for (int k = 0, pair = 0; read && k + 1 < offsetCount; ++k)
    {
        while (pair + 2 < runCount && k >= runs[pair])
            pair += 2;
        const std::size_t first = static_cast<std::size_t>(offsets[k]) * dimension,
                          last = static_cast<std::size_t>(offsets[k + 1]) * dimension;
        out.push_back({runCount > 1 ? runs[pair + 1] : 0, std::vector<float>(vertices + first, vertices + last)});
    }
    // The vectors in `out` hold copies, so the toolkit's arrays can go before the primitives are
    // used.
    for (void* block : {static_cast<void*>(runs), static_cast<void*>(offsets), static_cast<void*>(indices),
                        static_cast<void*>(vertices), static_cast<void*>(colours), static_cast<void*>(normals),
                        static_cast<void*>(texture)})
        RynkEntityFactory::deleteMemory(block);
    return read;
}
} // namespace

void writeGlyphSets(Writer& w)
{
    int count = 0;
    int* ids = nullptr;
    RynkPMIGlyphSetTable::numGlyphSets(count, ids);
    for (int s = 0; s < count; ++s)
    {
        RynkString name;
        int glyphCount = 0;
        int* codes = nullptr;
        RynkPMIGlyph** glyphs = nullptr;
        RynkPMIGlyphSetTable::getGlyphSet(ids[s], name, glyphCount, codes, glyphs);
        std::vector<PendingGlyph> kept;
        for (int g = 0; g < glyphCount; ++g)
        {
            PendingGlyph glyph{codes[g], 2, {}};
            // A glyph of another kind, or one whose primitives cannot be had, is left out. The
            // count written is therefore that of `kept`, and a set with nothing kept still gets a
            // record, with a count of 0.
            if (glyphs[g]->isOfType(RynkPMIPolygonGlyph::classTypeID) &&
                Primitives(static_cast<RynkPMIPolygonGlyph*>(glyphs[g]), glyph.dimension, glyph.primitives))
                kept.push_back(std::move(glyph));
            glyphs[g]->unref();
        }
        RynkEntityFactory::deleteMemory(codes);
        RynkEntityFactory::deleteMemory(glyphs);
        w.begin(rynk_format::RecordGlyphSet);
        w.i32(ids[s]);
        w.str(name);
        w.u32(static_cast<std::uint32_t>(kept.size()));
        for (const PendingGlyph& glyph : kept)
        {
            w.i32(glyph.character);
            w.i32(glyph.dimension);
            w.u32(static_cast<std::uint32_t>(glyph.primitives.size()));
            for (const PendingPrimitive& primitive : glyph.primitives)
            {
                w.i32(primitive.type);
                // The number of floats, not of vertices. applyGlyphSet divides it by the
                // dimension, so 12 values in three dimensions become 4 vertices.
                w.u32(static_cast<std::uint32_t>(primitive.values.size()));
                for (float v : primitive.values)
                    w.f32(v);
            }
        }
        w.end();
    }
    RynkEntityFactory::deleteMemory(ids);
}

bool readGlyphSet(Reader& r, PendingGlyphSet& set, std::string& reason)
{
    set.id = r.i32();
    set.name = r.str();
    const std::uint32_t glyphs = r.u32();
    // Set ids are negative. A glyph takes at least 12 bytes: character, dimension and primitive
    // count.
    if (!r.ok() || set.id >= 0 || glyphs > r.left() / 12)
        return reason = "a glyph set record does not fit its data", false;
    for (std::uint32_t g = 0; g < glyphs; ++g)
    {
        // Braces evaluate the two reads from left to right, which the field order needs; the
        // arguments of a function call would not promise that.
        PendingGlyph glyph{r.i32(), r.i32(), {}};
        const std::uint32_t primitives = r.u32();
        if (!r.ok() || glyph.character < 0 || glyph.character > 0xFFFF || (glyph.dimension != 2 && glyph.dimension != 3) ||
            primitives > r.left() / 8)
            return reason = "a glyph of a glyph set record does not fit its data", false;
        for (std::uint32_t p = 0; p < primitives; ++p)
        {
            PendingPrimitive primitive{r.i32(), {}};
            const std::uint32_t values = r.u32();
            // The dimension is known to be 2 or 3 by now, so the remainder has a valid divisor. It
            // must be 0 for the floats to make whole vertices.
            if (!r.ok() || primitive.type < 0 || primitive.type > 2 || values == 0 || values % glyph.dimension != 0 ||
                values > r.left() / 4)
                return reason = "a primitive of a glyph set record does not fit its data", false;
            primitive.values.reserve(values);
            for (std::uint32_t v = 0; v < values; ++v)
                primitive.values.push_back(r.f32());
            glyph.primitives.push_back(std::move(primitive));
        }
        set.glyphs.push_back(std::move(glyph));
    }
    return r.ok() || (reason = "a glyph set record does not fit its data", false);
}

void applyGlyphSet(const PendingGlyphSet& set)
{
    // Comes before the characters, which are added to the set of this id.
    RynkPMIGlyphSetTable::setGlyphSet(set.id, set.name);
    for (const PendingGlyph& pending : set.glyphs)
    {
        auto* glyph = new RynkPMIPolygonGlyph(pending.dimension);
        for (const PendingPrimitive& primitive : pending.primitives)
            glyph->addPrimitive(primitive.type, static_cast<int>(primitive.values.size()) / pending.dimension,
                                primitive.values.data());
        RynkPMIGlyphSetTable::addGlyphSetCharacter(set.id, pending.character, glyph, 0);
        // Releases the reference that came with `new`; the table has the glyph by now.
        glyph->unref();
    }
}
} // namespace rynk_glyph_records
