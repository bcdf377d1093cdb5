/*
 * Writes the process's glyph sets into one record and reads them back, merging them with the sets
 * the reading process already has. The kind written ahead of a glyph selects the layout its body
 * is read with, polygon or outline. readGlyphSets fills a map from file ids to process ids;
 * remapGlyphSets needs that map, so it runs afterwards, on entities that still name sets by file
 * id. The table hands out glyphs with a reference and arrays in toolkit memory, so the code unrefs
 * the former and leaves the latter to Buffer.
 */
#include "RynkGlyphRecords.h"

#include <vector>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIGlyph.h"

namespace rynk_format
{
namespace
{
constexpr std::uint16_t kPolygon = RynkTypeId::PMIPolygonGlyph;
constexpr std::uint16_t kOutline = RynkTypeId::PMIOutlineGlyph;
// Field of the glyph-set id of each glyph text (RynkPMIClasses.def).
constexpr int kGlyphSetField = 1421;

// Frees a toolkit buffer when done.
template <typename T> struct Buffer
{
    // Runs on every way out of a scope, so the early returns and the `continue` below free their
    // arrays too. A Buffer must not be copied, as two destructors would then free one block.
    ~Buffer() { RynkEntityFactory::deleteMemory(data); }
    T* data = nullptr;
};

void writePolygon(Writer& w, const RynkPMIPolygonGlyph* glyph)
{
    const int d = glyph->dimension();
    w.u8(static_cast<std::uint8_t>(d));
    int dimension = 0, runCount = 0, offsetCount = 0, indexCount = 0;
    Buffer<int> runs, offsets, indices;
    Buffer<float> vertices, colours, normals, texture;
    // Primitive k spans the vertices from offsets[k] up to offsets[k + 1], so n primitives need n
    // + 1 offsets. An offsetCount of 1 on failure thus writes a count of 0 and skips the loop.
    if (!glyph->getInternals(dimension, runCount, offsetCount, indexCount, runs.data, offsets.data, indices.data,
                             vertices.data, colours.data, normals.data, texture.data))
        offsetCount = 1;
    w.u32(static_cast<std::uint32_t>(offsetCount - 1));
    int run = 0;
    for (int k = 0; k + 1 < offsetCount; ++k)
    {
        // runs holds pairs: the primitive index at which a run ends, then the type of that run.
        // With {2, 1, 5, 0}, primitives 0 and 1 have type 1; at k = 2 the second pair takes over
        // and primitives 2 to 4 get type 0. The bound keeps the last pair from being passed.
        while (run + 2 < runCount && k >= runs.data[run])
            run += 2;
        w.u8(static_cast<std::uint8_t>(runs.data[run + 1]));
        const int first = offsets.data[k], last = offsets.data[k + 1];
        w.u32(static_cast<std::uint32_t>(last - first));
        // Offsets count vertices, the array holds single floats: offsets 3 and 7 in three
        // dimensions give floats 9 to 20.
        for (long long v = static_cast<long long>(first) * d; v < static_cast<long long>(last) * d; ++v)
            w.f32(vertices.data[v]);
    }
    int perPoint = 0, strokes = 0, valueCount = 0;
    Buffer<int> starts;
    Buffer<float> values;
    glyph->getOutline(perPoint, strokes, starts.data, valueCount, values.data);
    w.u8(static_cast<std::uint8_t>(perPoint));
    // One start more than there are strokes goes out, so the list has an entry even without
    // strokes, as readPolygon demands.
    w.u32(static_cast<std::uint32_t>(strokes + 1));
    for (int k = 0; k <= strokes; ++k)
        w.i32(starts.data ? starts.data[k] : 0);
    w.u32(static_cast<std::uint32_t>(valueCount));
    for (int k = 0; k < valueCount; ++k)
        w.f32(values.data[k]);
}

void writeOutline(Writer& w, const RynkPMIOutlineGlyph* glyph)
{
    w.u32(static_cast<std::uint32_t>(glyph->numOutlineLoops()));
    for (int k = 0; k < glyph->numOutlineLoops(); ++k)
    {
        int filled = 0;
        std::vector<double> points;
        glyph->getOutlineLoop(k, filled, points);
        w.u8(filled ? 1 : 0);
        // points holds two doubles per point, so six values are written as a count of 3.
        w.u32(static_cast<std::uint32_t>(points.size() / 2));
        for (double v : points)
            w.f64(v);
    }
}

// A count of items of at least `least` bytes each that the record can still hold.
bool fits(Reader& r, std::uint32_t count, std::size_t least)
{
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing. With 100 bytes left and items of at least 16, the limit is 6.
    return r.ok() && count <= r.left() / least;
}

RynkPMIGlyph* readPolygon(Reader& r, std::string& reason)
{
    const int d = r.u8();
    const std::uint32_t primitives = r.u32();
    if (!r.ok() || (d != 2 && d != 3) || !fits(r, primitives, 5))
    {
        reason = "a polygon glyph of record 64 is damaged";
        return nullptr;
    }
    auto* glyph = static_cast<RynkPMIPolygonGlyph*>(RynkEntityFactory::createGlyph(kPolygon, d));
    // From here a failure clears `ok` instead of returning, so that the one exit below can release
    // the glyph.
    bool ok = glyph != nullptr;
    for (std::uint32_t k = 0; ok && k < primitives; ++k)
    {
        const int type = r.u8();
        const std::uint32_t count = r.u32();
        // The count is held against the bytes left before the loop below grows a vector by it.
        ok = fits(r, count, 4u * static_cast<std::size_t>(d)) && count > 0 && type <= 2;
        std::vector<float> values;
        for (std::uint32_t v = 0; ok && v < count * static_cast<std::uint32_t>(d); ++v)
            values.push_back(r.f32());
        ok = ok && r.ok() && glyph->addPrimitive(type, static_cast<int>(count), values.data());
    }
    const int perPoint = r.u8();
    const std::uint32_t startCount = r.u32();
    ok = ok && fits(r, startCount, 4) && startCount > 0 && perPoint > 0;
    std::vector<int> starts;
    for (std::uint32_t k = 0; ok && k < startCount; ++k)
        starts.push_back(r.i32());
    const std::uint32_t valueCount = r.u32();
    ok = ok && fits(r, valueCount, 4);
    // The check on starts lets one equal the end of the values: with 2 values per point and 10
    // values, a start of 5 passes and 6 does not.
    std::vector<float> values;
    for (std::uint32_t k = 0; ok && k < valueCount; ++k)
        values.push_back(r.f32());
    // The strokes' starts must stay inside their values, as the stroke text reads them.
    for (std::size_t k = 0; ok && k < starts.size(); ++k)
        ok = starts[k] >= 0 && (k == 0 || starts[k] >= starts[k - 1]) &&
             static_cast<std::uint64_t>(starts[k]) * static_cast<std::uint64_t>(perPoint) <= valueCount;
    if (!ok || !r.ok())
    {
        if (glyph)
            glyph->unref();
        reason = "a polygon glyph of record 64 is damaged";
        return nullptr;
    }
    glyph->setOutline(perPoint, starts, values);
    return glyph;
}

RynkPMIGlyph* readOutline(Reader& r, std::string& reason)
{
    const std::uint32_t loops = r.u32();
    bool ok = fits(r, loops, 5);
    auto* glyph = ok ? static_cast<RynkPMIOutlineGlyph*>(RynkEntityFactory::createGlyph(kOutline, 2)) : nullptr;
    ok = ok && glyph;
    const int flags[1] = {1}, starts[1] = {0};
    for (std::uint32_t k = 0; ok && k < loops; ++k)
    {
        const int filled = r.u8();
        const std::uint32_t count = r.u32();
        ok = fits(r, count, 16) && count > 0 && filled <= 1;
        std::vector<double> points;
        for (std::uint32_t v = 0; ok && v < 2 * count; ++v)
            points.push_back(r.f64());
        ok = ok && r.ok() && glyph->addOutlineLoop(filled, 1, flags, starts, static_cast<int>(count), points.data());
    }
    if (!ok)
    {
        if (glyph)
            glyph->unref();
        reason = "an outline glyph of record 64 is damaged";
        return nullptr;
    }
    return glyph;
}

// The process's set of that name, or 0.
int knownSet(const RynkString& name)
{
    int count = 0;
    Buffer<int> ids;
    RynkPMIGlyphSetTable::numGlyphSets(count, ids.data);
    for (int k = 0; k < count; ++k)
    {
        RynkString known;
        int characters = 0;
        Buffer<int> codes;
        Buffer<RynkPMIGlyph*> glyphs;
        if (!RynkPMIGlyphSetTable::getGlyphSet(ids.data[k], known, characters, codes.data, glyphs.data))
            continue;
        // These references came with the call. Releasing them before the name is compared covers
        // the early return as well.
        for (int c = 0; c < characters; ++c)
            glyphs.data[c]->unref();
        if (known == name)
            return ids.data[k];
    }
    return 0;
}
} // namespace

void writeGlyphSets(Writer& w)
{
    int count = 0;
    Buffer<int> ids;
    RynkPMIGlyphSetTable::numGlyphSets(count, ids.data);
    if (count == 0)
        return;
    w.begin(RecordGlyphSets);
    w.u32(static_cast<std::uint32_t>(count));
    for (int k = 0; k < count; ++k)
    {
        RynkString name;
        int characters = 0;
        Buffer<int> codes;
        Buffer<RynkPMIGlyph*> glyphs;
        RynkPMIGlyphSetTable::getGlyphSet(ids.data[k], name, characters, codes.data, glyphs.data);
        w.i32(ids.data[k]);
        w.str(name);
        w.u32(static_cast<std::uint32_t>(characters));
        for (int c = 0; c < characters; ++c)
        {
            RynkPMIGlyph* glyph = glyphs.data[c];
            w.i32(codes.data[c]);
            const bool polygon = glyph->isOfType(kPolygon);
            // The two layouts carry no mark of their own, so the kind must go first. What is not a
            // polygon is cast to an outline; a third kind would need a branch here and in
            // readGlyphSets.
            w.u16(polygon ? kPolygon : kOutline);
            if (polygon)
                writePolygon(w, static_cast<const RynkPMIPolygonGlyph*>(glyph));
            else
                writeOutline(w, static_cast<const RynkPMIOutlineGlyph*>(glyph));
            glyph->unref();
        }
    }
    w.end();
}

bool readGlyphSets(Reader& r, std::map<int, int>& ids, std::string& reason)
{
    const std::uint32_t sets = r.u32();
    if (!fits(r, sets, 12))
    {
        reason = "the glyph set record is damaged";
        return false;
    }
    for (std::uint32_t k = 0; k < sets; ++k)
    {
        const int fileId = r.i32();
        const RynkString name = r.str();
        const std::uint32_t characters = r.u32();
        // File ids must be negative and unique in the record, so that a lookup in `ids` has one
        // answer. A character takes at least 6 bytes, its code and its kind.
        if (!fits(r, characters, 6) || fileId >= 0 || ids.count(fileId))
        {
            reason = "a glyph set of record 64 is damaged";
            return false;
        }
        // Sets are matched by name, as ids may differ between processes. If the file's set -1 is
        // known here as -4, ids[-1] becomes -4.
        int id = knownSet(name);
        if (id == 0)
            RynkPMIGlyphSetTable::addGlyphSet(name, 0, nullptr, nullptr, id, 0);
        ids[fileId] = id;
        for (std::uint32_t c = 0; c < characters; ++c)
        {
            const int code = r.i32();
            const std::uint16_t kind = r.u16();
            // Read even when the process has a glyph for this code, because the next character
            // starts after these bytes.
            RynkPMIGlyph* glyph = !r.ok()              ? nullptr
                                  : kind == kPolygon ? readPolygon(r, reason)
                                  : kind == kOutline ? readOutline(r, reason)
                                                     : nullptr;
            if (!glyph)
            {
                // Both glyph readers give a reason when they fail, so an empty one means that
                // neither ran.
                if (reason.empty())
                    reason = "a glyph of record 64 is of no known kind";
                return false;
            }
            // A character the process's set has already keeps its glyph.
            RynkPMIGlyph* held = nullptr;
            if (RynkPMIGlyphSetTable::getGlyphSetCharacter(id, code, held))
                held->unref();
            else
                RynkPMIGlyphSetTable::addGlyphSetCharacter(id, code, glyph, 0);
            glyph->unref();
        }
    }
    if (!r.ok() || r.left() != 0)
    {
        reason = "the glyph set record is damaged";
        return false;
    }
    return true;
}

void remapGlyphSets(RynkPMIEntity* entity, const std::map<int, int>& ids)
{
    if (ids.empty() || !entity || !entity->isOfSubType(RynkTypeId::PMIGenericEntity))
        return;
    auto* generic = static_cast<RynkPMIGenericEntity*>(entity);
    auto field = generic->fieldValues().find(kGlyphSetField);
    if (field != generic->fieldValues().end())
    {
        // Each id is looked up once: with -1 mapped to -3 and -3 to -5, an id of -1 ends as -3. A
        // second call on the same entity would take it on to -5, so remap an entity once.
        RynkPMIGenericEntity::FieldValue value = field->second;
        for (int& id : value.ints)
        {
            auto mapped = ids.find(id);
            if (mapped != ids.end())
                id = mapped->second;
        }
        generic->setFieldValue(kGlyphSetField, value);
    }
    for (int k = 0; k < generic->numMembers(); ++k)
        remapGlyphSets(const_cast<RynkPMIGenericEntity*>(generic->member(k)), ids);
}

} // namespace rynk_format
