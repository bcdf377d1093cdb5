/*
 * Keeps general attributes as an indexed list and converts simple PMI entities, features and
 * validation data to and from file records. rynkBareKind reduces an entity to a small number that
 * goes into its record, and rynkMakeBareKind turns that number back into an object, so the two
 * have to agree. The same number picks the class to cast to when attributes or ids are needed.
 * Each reader takes the values in the order its writer put them and compares counts with the bytes
 * left before it loops.
 */
#include "RynkPMIKinds.h"

#include "ryntk/RynkTypes.h"

int RynkGeneralAttributes::getGeneralAttribute(int index, RynkString& name, RynkString& value,
                                               RynkString& category, RynkString& unit, int& measure, int& type,
                                               int& editable) const
{
    // Out of range returns 0 and leaves the outputs as the caller set them.
    if (index < 0 || static_cast<std::size_t>(index) >= m_attributes.size())
        return 0;
    const Attribute& a = m_attributes[static_cast<std::size_t>(index)];
    name = a.name;
    value = a.value;
    category = a.category;
    unit = a.unit;
    measure = a.measure;
    type = a.type;
    editable = a.editable;
    return 1;
}

int RynkGeneralAttributes::numGeneralAttributeListValues(int index, int& count) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_attributes.size())
        return 0;
    count = static_cast<int>(m_attributes[static_cast<std::size_t>(index)].list.size());
    return 1;
}

int RynkGeneralAttributes::getGeneralAttributeListValue(int index, int listIndex, RynkString& value) const
{
    int count = 0;
    // The count call also checks index, so the list is reached only for an attribute that exists.
    if (!numGeneralAttributeListValues(index, count) || listIndex < 0 || listIndex >= count)
        return 0;
    value = m_attributes[static_cast<std::size_t>(index)].list[static_cast<std::size_t>(listIndex)];
    return 1;
}

int RynkGeneralAttributes::addGeneralAttribute(const RynkString& name, const RynkString& value,
                                               const RynkString& unit, const RynkString& category, int measure,
                                               int type, int editable)
{
    m_attributes.push_back({name, value, unit, category, measure, type, editable, {}});
    return 1;
}

int RynkGeneralAttributes::addGeneralAttributeListValue(int index, const RynkString& value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_attributes.size())
        return 0;
    // Values are appended, so their list indices follow the order of the calls.
    m_attributes[static_cast<std::size_t>(index)].list.push_back(value);
    return 1;
}

// Gives 0 for null and for types without a number. Kinds 1, 2 and 6 are tested with isOfSubType,
// the others with isOfType. The numbers are stored in files, so changing one changes what existing
// records mean.
int rynkBareKind(const RynkAttrib* attrib)
{
    if (!attrib)
        return 0;
    if (attrib->isOfSubType(RynkTypeId::PMIAnnotation))
        return 1;
    if (attrib->isOfSubType(RynkTypeId::PMIReferenceGeometry))
        return 2;
    if (attrib->isOfType(RynkTypeId::PMIModelView))
        return 3;
    if (attrib->isOfType(RynkTypeId::PMIDesignGroup))
        return 4;
    if (attrib->isOfType(RynkTypeId::PMIViewSet))
        return 5;
    if (attrib->isOfSubType(RynkTypeId::Feature))
        return 6;
    return 0;
}

// The inverse of rynkBareKind, with null for 0 and unknown numbers. A class derived from an
// annotation is written as kind 1 and so comes back as a plain RynkPMIAnnotation.
RynkAttrib* rynkMakeBareKind(int kind)
{
    switch (kind)
    {
    case 1:
        return new RynkPMIAnnotation;
    case 2:
        return new RynkPMIReferenceGeometry;
    case 3:
        return new RynkPMIModelView;
    case 4:
        return new RynkPMIDesignGroup;
    case 5:
        return new RynkPMIViewSet;
    case 6:
        return new RynkFeature;
    default:
        return nullptr;
    }
}

// Casts to the concrete class first, so that the compiler can find its RynkGeneralAttributes part.
// Kinds 4 and 5 and entities without a kind give null, which the record functions take as having
// no attributes.
RynkGeneralAttributes* rynkGeneralAttributes(RynkAttrib* attrib)
{
    switch (rynkBareKind(attrib))
    {
    case 1:
        return static_cast<RynkPMIAnnotation*>(attrib);
    case 2:
        return static_cast<RynkPMIReferenceGeometry*>(attrib);
    case 3:
        return static_cast<RynkPMIModelView*>(attrib);
    case 6:
        return static_cast<RynkFeature*>(attrib);
    default:
        return nullptr;
    }
}

namespace
{
// Features are cast to a class of their own; anything else is taken to be a RynkPMIEntity, so
// callers must pass one of the two. The id stays -1 when getId sets none.
int entityId(const RynkAttrib* entity)
{
    int id = -1;
    if (rynkBareKind(entity) == 6)
        static_cast<const RynkFeature*>(entity)->getId(id);
    else
        static_cast<const RynkPMIEntity*>(entity)->getId(id);
    return id;
}

void setEntityId(RynkAttrib* entity, int id)
{
    if (rynkBareKind(entity) == 6)
        static_cast<RynkFeature*>(entity)->setId(id);
    else
        static_cast<RynkPMIEntity*>(entity)->setId(id);
}
} // namespace

namespace rynk_format
{
void writeGeneralAttributes(Writer& w, const RynkGeneralAttributes* attributes)
{
    // Null is written like an empty list, as a count of 0.
    int count = 0;
    if (attributes)
        attributes->numGeneralAttributes(count);
    w.u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        RynkString name, value, category, unit, text;
        int measure = -1, type = 6, editable = 0, values = 0;
        attributes->getGeneralAttribute(i, name, value, category, unit, measure, type, editable);
        // The unit goes before the category here, though the getter returns them the other way
        // round. The reader hands the four texts to addGeneralAttribute in this same order.
        for (const RynkString* s : {&name, &value, &unit, &category})
            w.str(*s);
        w.i32(measure);
        w.i32(type);
        w.i32(editable);
        attributes->numGeneralAttributeListValues(i, values);
        w.u32(static_cast<std::uint32_t>(values));
        for (int v = 0; v < values; ++v)
        {
            attributes->getGeneralAttributeListValue(i, v, text);
            w.str(text);
        }
    }
}

bool readGeneralAttributes(Reader& r, RynkGeneralAttributes* attributes, std::string& error)
{
    const std::uint32_t count = r.u32();
    // Four empty texts, three integers and a list count: the smallest an attribute can be.
    constexpr std::size_t minAttribute = 4 * 4 + 3 * 4 + 4;
    // An attribute takes at least 32 bytes, so 100 bytes left allow a count of 3 at most. Dividing
    // the bytes left avoids the overflow that multiplying the count could bring.
    if (!r.ok() || count > r.left() / minAttribute)
    {
        error = "the general attributes of an entity are damaged";
        return false;
    }
    // A count of 0 is accepted for null, since that is what the writer stores for it.
    if (count && !attributes)
    {
        error = "an entity of a kind without general attributes has some";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        RynkString texts[4];
        for (RynkString& s : texts)
            s = r.str();
        const std::int32_t measure = r.i32();
        const std::int32_t type = r.i32();
        const std::int32_t editable = r.i32();
        const std::uint32_t values = r.u32();
        // A list text takes at least the 4 bytes of its length.
        if (!r.ok() || values > r.left() / 4)
        {
            error = "the general attributes of an entity are damaged";
            return false;
        }
        attributes->addGeneralAttribute(texts[0], texts[1], texts[2], texts[3], measure, type, editable);
        // i is the attribute's index in the entity only if the entity had none before, so
        // attributes must come in empty.
        for (std::uint32_t v = 0; v < values && r.ok(); ++v)
            attributes->addGeneralAttributeListValue(static_cast<int>(i), r.str());
    }
    // The last list loop may have stopped at a text cut short, which shows only in the reader's
    // state.
    if (!r.ok())
    {
        error = "the general attributes of an entity are damaged";
        return false;
    }
    return true;
}

void writeValidationValues(Writer& w, const RynkValidationValues& validation)
{
    // The kinds carry no tag: each writes its count, even when it is 0, and its position tells
    // which kind it is. The number of kinds and their order are therefore part of the record's
    // layout.
    for (int kind = 0; kind < RynkValidationValues::KindCount; ++kind)
    {
        const auto& values = validation.validationValues(kind);
        w.u32(static_cast<std::uint32_t>(values.size()));
        for (const RynkValidationValues::Value& v : values)
        {
            w.i32(v.type);
            // A centroid has three reals and no unit, 4 + 3 * 8 = 28 bytes. Other kinds have one
            // real and a unit, 4 + 8 + 4 = 16 bytes. The reader divides by these sizes.
            for (int i = 0; i < (kind == RynkValidationValues::Centroid ? 3 : 1); ++i)
                w.f64(v.values[i]);
            if (kind != RynkValidationValues::Centroid)
                w.i32(v.units);
        }
    }
}

bool readValidationValues(Reader& r, RynkValidationValues& validation, std::string& error)
{
    for (int k = 0; k < RynkValidationValues::KindCount; ++k)
    {
        const bool centroid = k == RynkValidationValues::Centroid;
        const std::uint32_t values = r.u32();
        // Values have a fixed size, so this one check covers the loop below: with 60 bytes left,
        // up to 2 centroids or 3 values of another kind pass.
        if (!r.ok() || values > r.left() / (centroid ? 28 : 16))
        {
            error = "the validation values of an annotation are damaged";
            return false;
        }
        for (std::uint32_t v = 0; v < values; ++v)
        {
            RynkValidationValues::Value value{r.i32(), {0, 0, 0}, 0};
            for (int i = 0; i < (centroid ? 3 : 1); ++i)
                value.values[i] = r.f64();
            if (!centroid)
                value.units = r.i32();
            validation.add(k, value);
        }
    }
    return true;
}

void writeBareEntity(Writer& w, std::uint32_t node, const RynkAttrib* entity)
{
    w.begin(static_cast<Record>(RecordBareEntity));
    w.u32(node);
    w.u8(static_cast<std::uint8_t>(rynkBareKind(entity)));
    w.i32(entityId(entity));
    RynkString text;
    entity->getName(text);
    w.str(text);
    // The const_cast is there because rynkGeneralAttributes takes a mutable pointer; the
    // attributes are only read. Kinds without attributes get a count of 0.
    writeGeneralAttributes(w, rynkGeneralAttributes(const_cast<RynkAttrib*>(entity)));
    // An annotation's validation values follow its attributes.
    if (rynkBareKind(entity) == 1)
        writeValidationValues(w, *static_cast<const RynkPMIAnnotation*>(entity));
    w.end();
}

void writeNodeValidation(Writer& w, std::uint32_t node, const RynkHierarchy* hierarchy)
{
    int version = 0, count = 0;
    // Stored as a flag beside the version, so that a node without a version stays distinct from
    // one whose version is 0.
    const bool versioned = hierarchy->getPMIFidelityVersion(version) == 1;
    hierarchy->numValidationCounts(count);
    if (!versioned && count == 0)
        return;
    w.begin(static_cast<Record>(RecordNodeValidation));
    w.u32(node);
    w.u8(versioned ? 1 : 0);
    w.i32(version);
    w.u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        int kind = 0, value = 0;
        hierarchy->getValidationCount(i, kind, value);
        w.i32(kind);
        w.i32(value);
    }
    w.end();
}

bool readNodeValidation(Reader& r, RynkHierarchy* node, std::string& error)
{
    const std::uint8_t versioned = r.u8();
    const std::int32_t version = r.i32();
    const std::uint32_t count = r.u32();
    // An entry is two integers, 8 bytes, so once this check passes the loop cannot run past the
    // record.
    if (!r.ok() || versioned > 1 || count > r.left() / 8)
    {
        error = "a validation record is damaged";
        return false;
    }
    if (versioned)
        node->setPMIFidelityVersion(version);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Read in a statement of its own, because C++ does not fix the order in which the
        // arguments of a call are evaluated.
        const std::int32_t kind = r.i32();
        node->addValidationCount(kind, r.i32());
    }
    return true;
}

RynkAttrib* readBareEntity(Reader& r, std::string& error)
{
    const int kind = r.u8();
    const std::int32_t id = r.i32();
    RynkString name = r.str();
    RynkAttrib* entity = rynkMakeBareKind(kind);
    if (!r.ok() || !entity)
    {
        // The object is made before the reader's state is looked at, so a damaged record can
        // already have one to release.
        if (entity)
            entity->unref();
        // The kind is named only when reading went well; otherwise the number may not have come
        // from the record.
        error = r.ok() ? "a PMI kind or feature record names the unknown kind " + std::to_string(kind)
                       : "a PMI kind or feature record is damaged";
        return nullptr;
    }
    setEntityId(entity, id);
    entity->setName(name);
    // Records written before annotations kept validation values end after the attributes.
    if (!readGeneralAttributes(r, rynkGeneralAttributes(entity), error) ||
        (kind == 1 && r.left() > 0 && !readValidationValues(r, *static_cast<RynkPMIAnnotation*>(entity), error)))
    {
        // The entity is half filled and the caller gets null, so the reader's reference is dropped
        // here.
        entity->unref();
        error = "a PMI kind or feature record is damaged: " + error;
        return nullptr;
    }
    return entity;
}
} // namespace rynk_format
