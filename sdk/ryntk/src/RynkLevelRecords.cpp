/*
 * Saves and restores the shapes, primitive sets, wireframe, tessellation levels, shape
 * associations and transmit bodies of a part as separate records. On the way out, writePartLevels
 * walks the part and starts every record with the node index. On the way in, readLevelRecord takes
 * one record body at a time, checks its counts against the bytes left, builds the object and adds
 * it to the part. Shapes must be read before the associations that refer to them by level and
 * index, and the writing order provides for that.
 */
#include "RynkLevelRecords.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkTessAssociations.h"

namespace rynk_format
{
namespace
{
// Exactly one of shape and wireframe must be non-null; the other is passed as nullptr and picks
// the source of the points. One list of 2 points is written as the list count 1, the point count 2
// and 6 floats, which is 32 bytes.
void writeLists(Writer& w, int count, const RynkShape* shape, const RynkWireframe* wireframe)
{
    w.u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const float* xyz = nullptr;
        int n = 0;
        shape ? shape->getVertexData(i, xyz, n) : wireframe->getPolyline(i, xyz, n);
        w.u32(static_cast<std::uint32_t>(n));
        for (int k = 0; k < 3 * n; ++k)
            w.f32(xyz[k]);
    }
}

// Vertex lists read straight into `lists`; every count is checked against what is left, and the
// coordinates take no more room than the record holds.
bool readLists(Reader& r, RynkVertexLists& lists)
{
    const std::uint32_t count = r.u32();
    // Every list needs at least the 4 bytes of its own point count, so more lists than left() / 4
    // cannot be there. Dividing what is left, rather than multiplying the count, keeps a huge
    // count from overflowing.
    if (!r.ok() || count > r.left() / 4)
        return false;
    lists.reserve(r.left() / 4);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t n = r.u32();
        // A point is three 4-byte floats: with 36 bytes left, n may be 3 at most. The check comes
        // before append so that a false count cannot ask for memory.
        if (!r.ok() || n > r.left() / 12)
            return false;
        float* xyz = lists.append(static_cast<int>(n));
        for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(n); ++k)
            xyz[k] = r.f32();
    }
    return r.ok();
}

// Sets the error and returns false, so that callers can fail in one expression; in "ok ||
// damaged(...)" it runs only when ok is false.
bool damaged(std::string& error, const char* what)
{
    error = std::string("a ") + what + " record is damaged";
    return false;
}

// Associations by face id and the shape's level and index in the part; an entity naming a shape the part
// does not hold could not be applied when read, so it is left out.
void writeTessAssociations(Writer& w, std::uint32_t node, const RynkPart* part)
{
    if (part->numTessAssociations() == 0)
        return;
    const auto places = shapePlaces(part);
    for (int e = 0; e < part->numTessAssociations(); ++e)
    {
        RynkTessAssociations* entity = nullptr;
        part->getTessAssociations(e, entity);
        int count = 0;
        entity->numAssociations(count);
        // The rows are gathered before the record is begun, because an entity can still turn out
        // to be unwritable and a started record would already be in the output.
        std::vector<std::pair<int, std::pair<int, int>>> rows;
        for (int i = 0; i < count; ++i)
        {
            const RynkTessAssociation* association = nullptr;
            RynkShape* shape = nullptr;
            entity->getAssociation(i, association);
            const auto place = association->getShape(shape) ? places.find(shape) : places.end();
            if (place == places.end())
                break;
            rows.emplace_back(association->getFaceId(), place->second);
        }
        // A break above leaves rows short: if the second of 3 associations has no place in the
        // part, rows holds 1 and the whole entity is skipped, not just that row.
        if (rows.size() != static_cast<std::size_t>(count))
            continue;
        w.begin(RecordTessAssociations);
        w.u32(node);
        w.u32(static_cast<std::uint32_t>(count));
        for (const auto& row : rows)
        {
            w.i32(row.first);
            w.u32(static_cast<std::uint32_t>(row.second.first));
            w.u32(static_cast<std::uint32_t>(row.second.second));
        }
        w.end();
    }
}

void writeTransmitBodies(Writer& w, std::uint32_t node, const RynkPart* part)
{
    for (int i = 0; i < part->numTransmitBodies(); ++i)
    {
        RynkTransmitBody* body = nullptr;
        int units = 0;
        part->getTransmitBody(i, body, units);
        w.begin(RecordTransmitBody);
        w.u32(node);
        w.i32(units);
        // Takes the place of the w.end() that closes the other records. The reader expects a
        // 32-bit length and then the bytes.
        w.endWithBytes(body->bytes());
    }
}

bool readTessAssociations(Reader& r, RynkPart* part, std::string& error)
{
    const std::uint32_t count = r.u32();
    // A row is a face id, a level and an index of 4 bytes each, so 12 bytes.
    if (!r.ok() || count > r.left() / 12)
        return damaged(error, "tessellation association");
    auto* entity = new RynkTessAssociations;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int32_t face = r.i32();
        const std::uint32_t level = r.u32(), index = r.u32();
        RynkShape* shape = nullptr;
        if (!r.ok() || level >= static_cast<std::uint32_t>(RynkPart::maxLevels) ||
            index > static_cast<std::uint32_t>(part->numShapes(static_cast<int>(level))) ||
            !part->getShape(static_cast<int>(level), static_cast<int>(index), shape))
        {
            entity->unref();
            return (error = "a tessellation association names a shape its part does not have"), false;
        }
        entity->addAssociation(face, shape);
    }
    // The rows are collected in the entity first and applied together, so a bad row above returns
    // before the part is touched. The unref gives up the reference from new, as each failing path
    // after the allocation must do too.
    const bool applied = entity->apply(part);
    entity->unref();
    return applied || ((error = "tessellation associations name a face their part's B-rep does not have"), false);
}

bool readTransmitBody(Reader& r, RynkPart* part, std::string& error)
{
    std::int32_t units = r.i32();
    const std::uint32_t count = r.u32();
    // units is read as signed, so both ends of the range need a test. The length is compared with
    // left() directly because each character takes one byte, and this must precede the allocation
    // of the string.
    if (!r.ok() || units < RynkUnitsUnknown || units > RynkUnitsMils || count > r.left())
        return damaged(error, "transmit body");
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(r.u8());
    auto* body = new RynkTransmitBody(std::move(bytes));
    const bool added = part->addTransmitBody(body, units) == 1;
    body->unref();
    return added || damaged(error, "transmit body");
}
} // namespace

void writeTessellation(Writer& w, std::uint32_t node, const RynkPart* part, int first, int second, int levels);

// Lets an association's shape pointer be turned into numbers that can be stored. emplace keeps the
// first entry, so a shape held at level 0 index 2 and again at level 1 index 0 is recorded as (0,
// 2).
std::unordered_map<const RynkShape*, std::pair<int, int>> shapePlaces(const RynkPart* part)
{
    std::unordered_map<const RynkShape*, std::pair<int, int>> places;
    for (int level = 0; level < part->numShapeLevels(); ++level)
        for (int i = 0; i < part->numShapes(level); ++i)
        {
            RynkShape* shape = nullptr;
            part->getShape(level, i, shape);
            places.emplace(shape, std::make_pair(level, i));
        }
    return places;
}

// The order of the loops matters: a shape record carries its level but no index, so shapes must go
// out in index order for stored associations to find them again. The associations follow the
// shapes for the same reason.
void writePartLevels(Writer& w, std::uint32_t node, const RynkPart* part)
{
    for (int level = 0; level < part->numShapeLevels(); ++level)
        for (int i = 0; i < part->numShapes(level); ++i)
        {
            RynkShape* shape = nullptr;
            part->getShape(level, i, shape);
            w.begin(RecordShape);
            w.u32(node);
            w.u32(static_cast<std::uint32_t>(level));
            w.u16(static_cast<std::uint16_t>(shape->typeID()));
            int primitives = 0;
            shape->getNumPrimitives(primitives);
            writeLists(w, primitives, shape, nullptr);
            w.end();
        }
    for (int level = 0; level < part->numPrimLevels(); ++level)
        for (int i = 0; i < part->numPrimSets(level); ++i)
        {
            RynkPrim* set = nullptr;
            part->getPrimSet(level, i, set);
            w.begin(RecordPrimSet);
            w.u32(node);
            w.u32(static_cast<std::uint32_t>(level));
            w.u16(static_cast<std::uint16_t>(set->typeID()));
            w.u32(static_cast<std::uint32_t>(set->values().size()));
            for (float v : set->values())
                w.f32(v);
            w.end();
        }
    RynkWireframe* wireframe = nullptr;
    if (part->getWireframe(wireframe) == 1)
    {
        w.begin(RecordWireframe);
        w.u32(node);
        writeLists(w, wireframe->numPolylines(), nullptr, wireframe);
        w.end();
    }
    int first = 0, second = 0, levels = 0;
    part->getVersionPair(first, second);
    part->numTessLevels(levels);
    // A part without levels and with the current version pair gets no record at all. A different
    // version pair alone is enough for one, which then has a level count of 0.
    if (levels != 0 || first != RynkPart::currentVersion[0] || second != RynkPart::currentVersion[1])
        writeTessellation(w, node, part, first, second, levels);
    writeTessAssociations(w, node, part);
    writeTransmitBodies(w, node, part);
}

// For each level, all float parameters come first, then all flags, then the label; readLevelRecord
// relies on this grouping, so the two must change together.
void writeTessellation(Writer& w, std::uint32_t node, const RynkPart* part, int first, int second, int levels)
{
    w.begin(RecordTessellation);
    w.u32(node);
    w.i32(first);
    w.i32(second);
    w.u32(static_cast<std::uint32_t>(levels));
    for (int level = 0; level < levels; ++level)
    {
        RynkTessParams* params = nullptr;
        part->getTessParams(level, params);
        for (int id = 0; id < RynkTessParams::parameterCount; ++id)
        {
            float value = 0;
            params->getParameter(id, value);
            w.f32(value);
        }
        for (int id = 0; id < RynkTessParams::parameterCount; ++id)
        {
            int value = 0;
            params->getFlagParameter(id, value);
            w.i32(value);
        }
        w.str(params->label());
    }
    w.end();
}

// Dispatches on the type, with tessellation as the fall-through case: a type that matches no test
// here is read as a tessellation record, so callers must pass only types that isLevelRecord
// accepts.
bool readLevelRecord(std::uint16_t type, Reader& r, RynkPart* part, std::string& error)
{
    if (type == RecordTessAssociations)
        return readTessAssociations(r, part, error);
    if (type == RecordTransmitBody)
        return readTransmitBody(r, part, error);
    if (type == RecordShape || type == RecordPrimSet)
    {
        const std::uint32_t level = r.u32();
        const std::uint16_t kind = r.u16();
        if (!r.ok() || level >= static_cast<std::uint32_t>(RynkPart::maxLevels))
            return damaged(error, type == RecordShape ? "shape" : "primitive set");
        if (type == RecordShape)
        {
            RynkShape* shape = rynkCreateShape(kind);
            if (!shape)
                return damaged(error, "shape");
            // The lists are read straight into the new shape, which joins the part only when they
            // are complete. The unref below runs in both cases and gives up the reference held
            // here.
            const bool ok = readLists(r, shape->primitives());
            if (ok)
                part->addShape(static_cast<int>(level), shape);
            shape->unref();
            return ok || damaged(error, "shape");
        }
        RynkPrim* set = rynkCreatePrim(kind);
        const std::uint32_t count = r.u32();
        // The set is created before the count is known to be good, so the failing path has to
        // release it if it exists. With 40 bytes left, at most 10 values are accepted.
        if (!set || !r.ok() || count > r.left() / 4)
        {
            if (set)
                set->unref();
            return damaged(error, "primitive set");
        }
        std::vector<float> values(count);
        for (float& v : values)
            v = r.f32();
        set->setValues(std::move(values));
        part->addPrimSet(static_cast<int>(level), set);
        set->unref();
        return true;
    }
    if (type == RecordWireframe)
    {
        RynkWireframe* existing = nullptr;
        // A part has one wireframe, so a repeated record is refused instead of replacing the
        // first.
        if (part->getWireframe(existing) == 1)
            return (error = "a part has a second wireframe record"), false;
        auto* wireframe = new RynkWireframe;
        const bool ok = readLists(r, wireframe->polylines());
        if (ok)
            part->setWireframe(wireframe);
        wireframe->unref();
        return ok || damaged(error, "wireframe");
    }
    int levels = 0;
    part->numTessLevels(levels);
    if (levels != 0)
        return (error = "a part has a second tessellation record"), false;
    const std::int32_t first = r.i32(), second = r.i32();
    // A level is 96 bytes of parameters and a text of at least 4.
    const std::uint32_t count = r.u32();
    // 96 bytes of parameters and the 4 of the label's length make 100: with 250 bytes left, 2
    // levels can fit and 3 are refused.
    if (!r.ok() || count > static_cast<std::uint32_t>(RynkPart::maxLevels) || count > r.left() / 100)
        return damaged(error, "tessellation");
    for (std::uint32_t level = 0; level < count; ++level)
    {
        float values[RynkTessParams::parameterCount];
        int flags[RynkTessParams::parameterCount];
        for (float& v : values)
            v = r.f32();
        for (int& f : flags)
            f = r.i32();
        const RynkString label = r.str();
        // The count check covers only the smallest possible level; a longer label can still run
        // past the end, so the reader is tested again before the level is created.
        if (!r.ok())
            return damaged(error, "tessellation");
        RynkTessParams* params =
            RynkEntityFactory::createTessParams(values[1], values[2], values[3], values[4], values[5], values[6],
                                                values[7], flags[0], label);
        // The factory call takes only values 1 to 7 and the first flag, so every parameter and
        // flag is set again by id to restore the rest as well.
        for (int id = 0; id < RynkTessParams::parameterCount; ++id)
        {
            params->setParameter(id, values[id]);
            params->setFlagParameter(id, flags[id]);
        }
        part->addTessParams(params);
        params->unref();
    }
    // Set last, so the stored version pair reaches the part only when all levels were read.
    part->setVersionPair(first, second);
    return true;
}
} // namespace rynk_format
