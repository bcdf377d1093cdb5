/*
 * Writes a feature with all it holds as one record and reads it back. Both directions recurse over
 * the parts, and the order of values in writeBody must match readStrips, readFields and readBody
 * exactly, as the record has no marks to find a place again. Tables built partly from
 * RynkFeatureClasses.def say which fields and parts a class may hold; reading checks against them,
 * and the functions at the end offer the same checks to other code. Counts are compared with the
 * bytes left before anything is read by them.
 */
#include "RynkFeatureRecords.h"

#include "RynkPMIKinds.h"

namespace rynk_format
{
namespace
{
// The shape of a field's value, that is, how many ints, reals and texts it has. The names must
// cover those used in the K column of the .def file, which FEATURE_FIELD pastes behind Kind::.
enum class Kind
{
    Int,
    Real,
    Text,
    Vector,
    Matrix,
    Ints3,
    Ints,
    Reals,
    Texts,
    Label
};

struct FieldRow
{
    int classId;
    int number;
    Kind kind;
};

// A row holds for its class and the classes derived from it, so the Feature rows serve every
// feature. A FEATURE_FACES entry takes two numbers, No for ints and No + 1 for texts, so No + 1
// must stay free in that class.
const FieldRow fieldRows[] = {
    {RynkTypeId::Feature, 1, Kind::Int},     {RynkTypeId::Feature, 2, Kind::Int},
    {RynkTypeId::Feature, 3, Kind::Int},     {RynkTypeId::Feature, 4, Kind::Text},
    {RynkTypeId::Feature, 5, Kind::Text},    {RynkTypeId::Feature, 6, Kind::Text},
    {RynkTypeId::Feature, 7, Kind::Texts},   {RynkTypeId::Feature, 8, Kind::Texts},
    {RynkTypeId::Feature, 9, Kind::Ints},    {RynkTypeId::Feature, 10, Kind::Ints},
    {RynkTypeId::Feature, 11, Kind::Ints},   {RynkTypeId::Feature, 12, Kind::Texts},
    {RynkTypeId::Feature, 13, Kind::Ints},   {RynkTypeId::Feature, 14, Kind::Reals},
    {RynkTypeId::Feature, 15, Kind::Text},   {RynkTypeId::Feature, 16, Kind::Label},
    {RynkTypeId::Feature, 17, Kind::Int},    {RynkTypeId::Feature, 18, Kind::Real},
#define FEATURE_CLASS(C, Base, Id)
#define FEATURE_FIELD(C, No, Name, K) {C::classTypeID, No, Kind::K},
#define FEATURE_FACES(C, No) {C::classTypeID, No, Kind::Ints}, {C::classTypeID, No + 1, Kind::Texts},
#include "ryntk/RynkFeatureClasses.def"
};

// The parts a class holds, by the class of the part.
struct PartRow
{
    int classId;
    int partId;
};
const PartRow partRows[] = {
#define FEATURE_PARTS(C, Name, T) {C::classTypeID, T::classTypeID},
#include "ryntk/RynkFeatureClasses.def"
};

const FieldRow* fieldOf(const RynkRefCounted* entity, int number)
{
    // The number alone is not enough, as classes may use the same one for different things; the
    // first row that matches both counts.
    for (const FieldRow& row : fieldRows)
        if (row.number == number && entity->isOfSubType(row.classId))
            return &row;
    return nullptr;
}

// The list that a kind does not use must be empty. A Vector is exactly 3 reals, so 2 reals, or 3
// reals and a text, are refused, while Ints, Reals and Texts take any length, also 0.
bool fits(Kind kind, const RynkFieldStore::FieldValue& v)
{
    const std::size_t i = v.ints.size(), r = v.reals.size(), t = v.texts.size();
    switch (kind)
    {
    case Kind::Int:
        return i == 1 && r == 0 && t == 0;
    case Kind::Real:
        return i == 0 && r == 1 && t == 0;
    case Kind::Text:
        return i == 0 && r == 0 && t == 1;
    case Kind::Vector:
        return i == 0 && r == 3 && t == 0;
    case Kind::Matrix:
        return i == 0 && r == 16 && t == 0;
    case Kind::Ints3:
        return i == 3 && r == 0 && t == 0;
    case Kind::Label:
        return i == 0 && r == 9 && t == 0;
    case Kind::Ints:
        return r == 0 && t == 0;
    case Kind::Reals:
        return i == 0 && t == 0;
    case Kind::Texts:
        return i == 0 && r == 0;
    }
    return false;
}

// Both sides match by sub-type, so a row also admits classes derived from the parent's and the
// part's class.
bool holds(const RynkRefCounted* parent, const RynkRefCounted* part)
{
    for (const PartRow& row : partRows)
        if (parent->isOfSubType(row.classId) && part->isOfSubType(row.partId))
            return true;
    return false;
}

int typeOf(const RynkRefCounted* entity)
{
    const int type = entity->typeID();
    // Type 0 is written as Feature, a number that rynkMakeFeatureEntity can turn into an entity
    // again.
    return type ? type : RynkTypeId::Feature;
}

// Nested groups deeper than this are refused: the reader recurses once per level.
constexpr int maxDepth = 64;

void writeBody(Writer& w, const RynkRefCounted* entity)
{
    w.u16(static_cast<std::uint16_t>(typeOf(entity)));
    // A strip set has its own layout and ends here: no fields, attributes or parts follow, and
    // readBody branches in the same way.
    if (entity->isOfSubType(RynkTypeId::TriStripSet))
    {
        const auto* set = static_cast<const RynkShape*>(entity);
        int count = 0;
        set->getNumPrimitives(count);
        w.u32(static_cast<std::uint32_t>(count));
        for (int p = 0; p < count; ++p)
        {
            const float* xyz = nullptr;
            const float* rgb = nullptr;
            int vertices = 0, colours = 0;
            set->getVertexData(p, xyz, vertices);
            w.u32(static_cast<std::uint32_t>(vertices));
            for (int k = 0; k < 3 * vertices; ++k)
                w.f32(xyz[k]);
            set->getColourData(p, rgb, colours);
            // One flag byte, then a single colour for the whole strip, taken from the first entry
            // of its colour data.
            w.u8(colours ? 1 : 0);
            for (int k = 0; colours && k < 3; ++k)
                w.f32(rgb[k]);
        }
        return;
    }
    const auto* feature = entity->isOfSubType(RynkTypeId::Feature) ? static_cast<const RynkFeature*>(entity) : nullptr;
    // The store is a base of both RynkFeature and RynkFeaturePart, so the cast has to go through
    // the class the entity really has.
    const RynkFieldStore* store = feature ? static_cast<const RynkFieldStore*>(feature)
                                          : static_cast<const RynkFieldStore*>(static_cast<const RynkFeaturePart*>(entity));
    if (feature)
    {
        int id = -1;
        RynkString name;
        feature->getId(id);
        feature->getName(name);
        w.i32(id);
        w.str(name);
    }
    w.u32(static_cast<std::uint32_t>(store->fieldValues().size()));
    // Each field carries its number and all three counts, even those that are 0, so a reader can
    // step over a field it does not know.
    for (const auto& [number, value] : store->fieldValues())
    {
        w.u16(static_cast<std::uint16_t>(number));
        w.u32(static_cast<std::uint32_t>(value.ints.size()));
        for (int v : value.ints)
            w.i32(v);
        w.u32(static_cast<std::uint32_t>(value.reals.size()));
        for (double v : value.reals)
            w.f64(v);
        w.u32(static_cast<std::uint32_t>(value.texts.size()));
        for (const RynkString& v : value.texts)
            w.str(v);
    }
    if (feature)
        writeGeneralAttributes(w, feature);
    w.u32(static_cast<std::uint32_t>(store->parts().size()));
    for (const RynkRefCounted* part : store->parts())
        writeBody(w, part);
}

bool damaged(std::string& error, const std::string& what)
{
    // `what` may be `error` itself, as in readBody; the new text is complete before it is
    // assigned, so nothing is lost.
    error = "a feature record is damaged: " + what;
    return false;
}

bool readStrips(Reader& r, RynkShape* set, std::string& error)
{
    const std::uint32_t count = r.u32();
    // A strip takes at least 5 bytes, 4 for its vertex count and 1 for its colour flag. With 100
    // bytes left, a count above 20 is refused.
    if (!r.ok() || count > r.left() / 5)
        return damaged(error, "more strips than the record holds");
    for (std::uint32_t p = 0; p < count; ++p)
    {
        const std::uint32_t vertices = r.u32();
        // A vertex is three floats of 4 bytes. The check comes before append, so a false count
        // cannot ask for a huge array, and it keeps 3 * vertices from overflowing.
        if (!r.ok() || vertices > r.left() / 12)
            return damaged(error, "more vertices than the record holds");
        float* xyz = set->primitives().append(static_cast<int>(vertices));
        for (std::uint32_t k = 0; k < 3 * vertices; ++k)
            xyz[k] = r.f32();
        const std::uint8_t coloured = r.u8();
        if (coloured > 1)
            return damaged(error, "an unknown colour flag");
        if (coloured)
        {
            // Values in a braced list are evaluated from left to right, so the three reads keep
            // the order of the record.
            const float rgb[3] = {r.f32(), r.f32(), r.f32()};
            set->setColour(static_cast<int>(p), rgb);
        }
    }
    return r.ok() || damaged(error, "a strip is cut short");
}

bool readFields(Reader& r, RynkRefCounted* entity, RynkFieldStore* store, std::string& error)
{
    const std::uint32_t count = r.u32();
    // Number and three empty counts.
    if (!r.ok() || count > r.left() / 14)
        return damaged(error, "more fields than the record holds");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const int number = r.u16();
        RynkFieldStore::FieldValue value;
        const std::uint32_t ints = r.u32();
        // 4 bytes for each int, below 8 for each real and 4 for the length of each text, so the
        // loops are bounded by what the record can hold.
        if (!r.ok() || ints > r.left() / 4)
            return damaged(error, "a field is cut short");
        for (std::uint32_t k = 0; k < ints; ++k)
            value.ints.push_back(r.i32());
        const std::uint32_t reals = r.u32();
        if (!r.ok() || reals > r.left() / 8)
            return damaged(error, "a field is cut short");
        for (std::uint32_t k = 0; k < reals; ++k)
            value.reals.push_back(r.f64());
        const std::uint32_t texts = r.u32();
        if (!r.ok() || texts > r.left() / 4)
            return damaged(error, "a field is cut short");
        for (std::uint32_t k = 0; k < texts && r.ok(); ++k)
            value.texts.push_back(r.str());
        if (!r.ok())
            return damaged(error, "a field is cut short");
        // Looked up only after the whole value was read: a number that the class does not have is
        // skipped, and the reader stands at the next field.
        const FieldRow* row = fieldOf(entity, number);
        if (!row)
            continue;
        if (!fits(row->kind, value))
            return damaged(error, "field " + std::to_string(number) + " holds values it cannot have");
        store->setFieldValue(number, std::move(value));
    }
    return true;
}

// Returns an entity whose reference the caller owns, or null with `error` set. `parent` is null
// only for the outermost entity, which must be a feature; the others must be parts that their
// parent's class may hold.
RynkRefCounted* readBody(Reader& r, const RynkRefCounted* parent, int depth, std::string& error)
{
    const int type = r.u16();
    RynkRefCounted* entity = r.ok() ? rynkMakeFeatureEntity(type) : nullptr;
    if (!entity)
    {
        damaged(error, r.ok() ? "the unknown type " + std::to_string(type) : "it is cut short");
        return nullptr;
    }
    bool good = true;
    // Place and depth are checked before the content is read. The outermost entity has depth 0, so
    // 64 levels below it are accepted and the next is refused.
    if (parent ? !holds(parent, entity) : !entity->isOfSubType(RynkTypeId::Feature))
        good = damaged(error, "a " + std::string(entity->typeIDName()) + " where it cannot be");
    else if (depth > maxDepth)
        good = damaged(error, "groups nested deeper than " + std::to_string(maxDepth));
    else if (entity->isOfSubType(RynkTypeId::TriStripSet))
        good = readStrips(r, static_cast<RynkShape*>(entity), error);
    else
    {
        auto* feature = entity->isOfSubType(RynkTypeId::Feature) ? static_cast<RynkFeature*>(entity) : nullptr;
        RynkFieldStore* store = feature ? static_cast<RynkFieldStore*>(feature)
                                        : static_cast<RynkFieldStore*>(static_cast<RynkFeaturePart*>(entity));
        if (feature)
        {
            feature->setId(r.i32());
            feature->setName(r.str());
        }
        good = r.ok() ? readFields(r, entity, store, error) : damaged(error, "it is cut short");
        // The attributes stand between the fields and the parts, as writeBody puts them, and only
        // features have them.
        if (good && feature && !readGeneralAttributes(r, feature, error))
            good = damaged(error, error);
        // From here on nothing is read once `good` is false, which keeps the first error as the
        // one reported.
        const std::uint32_t parts = good ? r.u32() : 0;
        // A part is at least its type and an empty strip list or field count.
        if (good && (!r.ok() || parts > r.left() / 6))
            good = damaged(error, "more parts than the record holds");
        for (std::uint32_t p = 0; good && p < parts; ++p)
        {
            RynkRefCounted* part = readBody(r, entity, depth + 1, error);
            if (!part)
                good = false;
            else
            {
                store->addPart(part);
                // addPart took a reference of its own; dropping the one from readBody leaves the
                // store as the only owner.
                part->unref();
            }
        }
    }
    if (!good)
    {
        // Parts already added go with the entity, as its store lets go of them, so a failure at
        // any depth leaves nothing behind.
        entity->unref();
        return nullptr;
    }
    return entity;
}
} // namespace

bool featureHolds(const RynkRefCounted* parent, const RynkRefCounted* part)
{
    return holds(parent, part);
}

bool featureFieldFits(const RynkRefCounted* entity, int number, const RynkFieldStore::FieldValue& value)
{
    const FieldRow* row = fieldOf(entity, number);
    // A number that the class does not have gives false here, whereas readFields passes over it.
    return row && fits(row->kind, value);
}

RynkFieldStore* featureStore(RynkRefCounted* entity)
{
    if (entity->isOfSubType(RynkTypeId::Feature))
        return static_cast<RynkFeature*>(entity);
    if (entity->isOfSubType(RynkTypeId::FeaturePart))
        return static_cast<RynkFeaturePart*>(entity);
    return nullptr;
}

// The node number stands before the body. readFeature starts at the type, so its caller has to
// read that number first.
void writeFeature(Writer& w, std::uint32_t node, const RynkFeature* feature)
{
    w.begin(static_cast<Record>(RecordFeature));
    w.u32(node);
    writeBody(w, feature);
    w.end();
}

RynkFeature* readFeature(Reader& r, std::string& error)
{
    // With no parent, readBody accepts only a feature, which makes the cast valid; null passes
    // through it.
    return static_cast<RynkFeature*>(readBody(r, nullptr, 0, error));
}
} // namespace rynk_format
