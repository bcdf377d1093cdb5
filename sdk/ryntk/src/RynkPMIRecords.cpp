/*
 * Writes PMI entities with their fields, references and members, and a node's associations, as
 * file records, and rebuilds entities and associations from such records. writePMIEntityBody and
 * readPMIEntity have to keep one order: identity, properties, then for some classes a flag,
 * references, fields, general attributes and validation values. References name nodes by index, so
 * reading leaves them open and collects PendingLink entries that tie a stored reference to a node
 * index. A reader that fails returns null or false and leaves a reason in error.
 */
#include "RynkPMIRecords.h"

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "RynkPMIClasses.h"
#include "RynkPMIKinds.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynk_format
{
namespace
{
// A link: index, identifier kind and an empty text.
constexpr std::size_t minLink = 4 + 1 + 4;
// No links, an empty path, then type and id.
constexpr std::size_t minPMIReference = 4 + 4 + 4 + 4;
// A PMI reference, its code and its origin flag.
constexpr std::size_t minVisualReference = minPMIReference + 4 + 4;
// Number, kind and count of an empty field.
constexpr std::size_t minField = 2 + 1 + 4;

// The values are written as one byte. readFields refuses a kind above FieldChildren, so a kind
// added at the end has to move that bound and get a width there.
enum FieldKind : std::uint8_t
{
    FieldInts = 0,
    FieldReals = 1,
    FieldTexts = 2,
    FieldChildren = 3
};
// A sub-object: its name and an empty field block.
constexpr std::size_t minChild = 4 + 4;
// Sub-objects inside sub-objects: deeper than this a record is refused, so that no file can make the
// reader recurse without end.
constexpr int maxChildDepth = 16;

// A field is written with one kind only: children, texts or reals, whichever has entries first in
// that order, and otherwise integers. A field holding nothing becomes an integer field with a
// count of 0.
void writeFields(Writer& w, const RynkPMIGenericEntity* entity)
{
    const auto& values = entity->fieldValues();
    w.u32(static_cast<std::uint32_t>(values.size()));
    for (const auto& [number, value] : values)
    {
        w.u16(static_cast<std::uint16_t>(number));
        if (!value.children.empty())
        {
            w.u8(FieldChildren);
            w.u32(static_cast<std::uint32_t>(value.children.size()));
            for (const RynkHeld<RynkPMIGenericEntity>& child : value.children)
            {
                // The child's class is not stored: on reading, the make function of the parent's
                // field decides it. Name and nested field block follow each other directly, the
                // smallest being the 8 bytes of minChild.
                RynkString name;
                child.get()->getName(name);
                w.str(name);
                writeFields(w, child.get());
            }
        }
        else if (!value.texts.empty())
        {
            w.u8(FieldTexts);
            w.u32(static_cast<std::uint32_t>(value.texts.size()));
            for (const RynkString& t : value.texts)
                w.str(t);
        }
        else if (!value.reals.empty())
        {
            w.u8(FieldReals);
            w.u32(static_cast<std::uint32_t>(value.reals.size()));
            for (double v : value.reals)
                w.f64(v);
        }
        else
        {
            w.u8(FieldInts);
            w.u32(static_cast<std::uint32_t>(value.ints.size()));
            for (int v : value.ints)
                w.i32(v);
        }
    }
}

// Fields the entity's class does not have are read past (sub-objects of them too); a field of its class
// whose values do not fit it refuses the record.
bool readFields(Reader& r, RynkPMIGenericEntity* entity, std::string& error, int depth = 0)
{
    const std::uint32_t count = r.u32();
    if (!r.ok() || count > r.left() / minField)
    {
        error = "the fields of a PMI entity are longer than its record";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const int number = r.u16();
        const std::uint8_t kind = r.u8();
        const std::uint32_t values = r.u32();
        // The smallest size of one value of this kind. With 20 bytes left, up to 5 integers, 2
        // reals, 5 texts or 2 sub-objects pass. An unknown kind also gets a width here but is
        // refused just below.
        const std::size_t width = kind == FieldInts ? 4 : kind == FieldReals ? 8 : kind == FieldTexts ? 4 : minChild;
        // The entity itself is at depth 0 and each sub-object one deeper, so sub-objects can nest
        // 16 levels; a child field met at depth 16 is refused.
        if (!r.ok() || kind > FieldChildren || values > r.left() / width ||
            (kind == FieldChildren && depth >= maxChildDepth))
        {
            error = "a field of a PMI entity is damaged";
            return false;
        }
        // Null for a field the class does not have. Its values are still read below, since the
        // next field can only be found by reading past them.
        const rynk_pmi::FieldInfo* field = rynk_pmi::fieldOf(entity, number);
        RynkPMIGenericEntity::FieldValue value;
        for (std::uint32_t k = 0; k < values && r.ok(); ++k)
        {
            if (kind == FieldInts)
                value.ints.push_back(r.i32());
            else if (kind == FieldReals)
                value.reals.push_back(r.f64());
            else if (kind == FieldTexts)
                value.texts.push_back(r.str());
            else
            {
                // A sub-object of a field the class lacks is read into a bare entity and dropped.
                const bool known = field && field->kind == rynk_pmi::Kind::Child;
                RynkHeld<RynkPMIGenericEntity> child(known ? field->make() : new RynkPMIGenericEntity);
                child.get()->setName(r.str());
                if (!r.ok() || !readFields(r, child.get(), error, depth + 1))
                {
                    // A nested readFields has set its own reason, which is kept; the reason is
                    // still empty when the child's name could not be read.
                    if (error.empty())
                        error = "a field of a PMI entity is damaged";
                    return false;
                }
                value.children.push_back(child);
            }
        }
        if (!r.ok())
        {
            error = "a field of a PMI entity is damaged";
            return false;
        }
        if (!field)
            continue;
        // The kind byte is not compared with the field's kind above, so this is where, say,
        // integers stored for a text field are caught.
        if (!rynk_pmi::fits(*field, value))
        {
            error = std::string("the PMI field ") + field->name + " holds values it cannot have";
            return false;
        }
        entity->setFieldValue(number, std::move(value));
    }
    return true;
}
} // namespace

// A link takes one of three forms. A node that index knows is written as its index, with kind 0
// and an empty text. A node index does not know gives -1 and its label, or kind 0 when it has
// none. A link without a node gives -1 and the identifier it carries itself.
void writeReference(Writer& w, const RynkReference& reference, const NodeIndex& index)
{
    int count = 0;
    reference.numLinks(count);
    w.u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        RynkReferenceLink link;
        reference.getLink(i, link);
        std::int32_t at = link.getNode() ? index(link.getNode()) : -1;
        int kind = 0;
        RynkString id;
        if (at < 0 && link.getNode())
        {
            // A node of another file is named by its label, for a later resolve.
            if (link.getNode()->getReferenceId(5, id))
                kind = 5;
        }
        else if (at < 0)
            link.getReferenceId(kind, id);
        w.i32(at);
        w.u8(static_cast<std::uint8_t>(kind));
        w.str(id);
    }
    // Only a text set of its own: the links are written as links.
    RynkReference bare;
    RynkString path;
    reference.getPath(path);
    // Without links there is nothing to derive a path from, so the text is then written as it
    // stands.
    if (count > 0)
    {
        // Puts the same links into a reference that has no text set, so that its path follows from
        // the links alone. If that equals the real path, an empty text is stored in its place.
        for (int i = 0; i < count; ++i)
        {
            RynkReferenceLink link;
            reference.getLink(i, link);
            bare.addLink(link);
        }
        RynkString derived;
        bare.getPath(derived);
        if (derived == path)
            path = RynkString();
    }
    w.str(path);
}

void writePMIReference(Writer& w, const RynkPMIReference& reference, const NodeIndex& index)
{
    writeReference(w, reference, index);
    int type = -1, id = -1;
    reference.getEntityType(type);
    reference.getEntityId(id);
    w.i32(type);
    w.i32(id);
}

// Fills out and gives in links a pair of link position and node index for each link that names a
// node. The loop counter serves as the position, so out has to come in without links. If only the
// last of three links names node 7, links holds the one pair 2, 7.
bool readReference(Reader& r, std::uint32_t nodeCount, RynkReference& out,
                   std::vector<std::pair<int, std::uint32_t>>& links, std::string& error)
{
    links.clear();
    const std::uint32_t count = r.u32();
    if (!r.ok() || count > r.left() / minLink)
    {
        error = "a reference is longer than its record";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int32_t at = r.i32();
        const std::uint8_t kind = r.u8();
        RynkString id = r.str();
        // -1 stands for no node. nodeCount is widened to a signed 64-bit number because, compared
        // as unsigned, -1 would turn into a very large index and be refused.
        if (!r.ok() || at < -1 || at >= static_cast<std::int64_t>(nodeCount) ||
            kind > RynkHierarchy::hiddenIdentifierCount)
        {
            error = "a reference link is damaged or names a node out of range";
            return false;
        }
        RynkReferenceLink link;
        // Kind 0 means that no identifier was stored, so the link stays as constructed.
        if (kind != 0)
            link.setReferenceId(kind, id);
        out.addLink(link);
        if (at >= 0)
            links.emplace_back(static_cast<int>(i), static_cast<std::uint32_t>(at));
    }
    RynkString path = r.str();
    if (!r.ok())
    {
        error = "a reference is damaged";
        return false;
    }
    out.setPath(path);
    return true;
}

bool readPMIReference(Reader& r, std::uint32_t nodeCount, RynkPMIReference& out,
                      std::vector<std::pair<int, std::uint32_t>>& links, std::string& error)
{
    if (!readReference(r, nodeCount, out, links, error))
        return false;
    const std::int32_t type = r.i32();
    const std::int32_t id = r.i32();
    if (!r.ok())
    {
        error = "a PMI reference is damaged";
        return false;
    }
    out.setEntityType(type);
    out.setEntityId(id);
    return true;
}

// Keeps the address of reference, which must therefore be the one held by the entity or node, not
// a local copy, and must stay in place until the links are resolved.
void addPending(RynkReference* reference, const std::vector<std::pair<int, std::uint32_t>>& links,
                std::vector<PendingLink>& pending)
{
    for (const auto& [link, node] : links)
        pending.push_back({reference, link, node});
}

namespace
{
// Entities that go on after their properties: display data and references, fields, general attributes.
bool HasTail(const RynkPMIEntity* entity)
{
    return entity->isOfSubType(RynkTypeId::PMIVisualEntity) || entity->isOfSubType(RynkTypeId::PMIFolder) ||
           rynk_pmi::classById(entity->typeID());
}

void writePMIEntityBody(Writer& w, const RynkPMIEntity* entity, const NodeIndex& index)
{
    const auto* generic = static_cast<const RynkPMIGenericEntity*>(entity);
    w.u16(static_cast<std::uint16_t>(entity->typeID()));
    RynkString text;
    entity->getName(text);
    w.str(text);
    int id = -1, cadType = 0, pmiType = 0, count = 0;
    entity->getId(id);
    entity->getCadType(cadType);
    // text is used again: the entity's name has been written by now, and from here it holds the
    // type's name.
    generic->getPMIType(pmiType, text);
    w.i32(id);
    w.i32(cadType);
    w.i32(pmiType);
    w.str(text);
    entity->numProperties(count);
    w.u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        RynkString name, value;
        int type = 0;
        generic->getAttrProperty(i, name, value, type);
        w.str(name);
        w.str(value);
        w.i32(type);
    }
    if (HasTail(entity))
    {
        const bool isVisual = entity->isOfSubType(RynkTypeId::PMIVisualEntity);
        const auto* visual = isVisual ? static_cast<const RynkPMIVisualEntity*>(entity) : nullptr;
        int references = 0;
        if (isVisual)
            visual->numReference(references);
        // Folders and table classes without display data write a flag of 0 and a count of 0, so
        // the reader finds their fields in the same place as those of visual entities.
        w.u8(isVisual ? 1 : 0);
        w.u32(static_cast<std::uint32_t>(references));
        for (int i = 0; i < references; ++i)
        {
            RynkPMIReference reference;
            int code = 0, origin = 0;
            visual->getReference(i, reference, code, origin);
            writePMIReference(w, reference, index);
            w.i32(code);
            w.i32(origin);
        }
        // The reader accepts a record that ends before any of the blocks from here on, so their
        // order is fixed and a new block has to come after them.
        writeFields(w, generic);
        writeGeneralAttributes(w, rynkGeneralAttributes(const_cast<RynkPMIEntity*>(entity)));
        if (entity->isOfSubType(RynkTypeId::PMIAnnotation))
            writeValidationValues(w, *static_cast<const RynkPMIAnnotation*>(entity));
    }
}
} // namespace

void writePMIEntity(Writer& w, std::uint32_t node, const RynkPMIEntity* entity, const NodeIndex& index)
{
    w.begin(static_cast<Record>(RecordPMIEntity));
    w.u32(node);
    writePMIEntityBody(w, entity, index);
    w.end();
    // Members follow their entity, each in a record of its own.
    const auto* generic = static_cast<const RynkPMIGenericEntity*>(entity);
    for (int i = 0; i < generic->numMembers(); ++i)
    {
        // The record repeats the node but does not name the entity the member belongs to; only its
        // place after that entity's record tells. The body has the same layout as the entity's
        // own.
        w.begin(static_cast<Record>(RecordPMIMember));
        w.u32(node);
        writePMIEntityBody(w, generic->member(i), index);
        w.end();
    }
}

RynkPMIEntity* readPMIEntity(Reader& r, std::uint32_t nodeCount, std::vector<PendingLink>& pending,
                             std::string& error)
{
    const int type = r.u16();
    RynkString name = r.str();
    const std::int32_t id = r.i32();
    const std::int32_t cadType = r.i32();
    const std::int32_t pmiType = r.i32();
    RynkString pmiTypeName = r.str();
    const std::uint32_t count = r.u32();
    // Two empty texts and a type: the smallest a property can be.
    constexpr std::size_t minProperty = 4 + 4 + 4;
    // A property takes at least 12 bytes, so 100 bytes left allow a count of 8 at most.
    if (!r.ok() || count > r.left() / minProperty)
    {
        error = "a PMI entity record is damaged";
        return nullptr;
    }
    const rynk_pmi::ClassInfo* tableClass = rynk_pmi::classById(type);
    // Checked before an object is made, so this exit has nothing to release.
    if (type != RynkTypeId::PMIGenericEntity && type != RynkTypeId::PMIFolder &&
        type != RynkTypeId::PMIContainer && !tableClass)
    {
        error = "a PMI entity has the unknown type " + std::to_string(type);
        return nullptr;
    }
    struct Property
    {
        RynkString key, value;
        std::int32_t type;
    };
    // Held back until the entity exists, because the flag that follows the properties has a say in
    // which class is made.
    std::vector<Property> properties;
    for (std::uint32_t i = 0; i < count && r.ok(); ++i)
    {
        RynkString key = r.str();
        RynkString value = r.str();
        const std::int32_t valueType = r.i32();
        properties.push_back({key, value, valueType});
    }
    // Records of files without references end here; entities of the class table go on with a flag (1
    // for display data), the references and the fields.
    const bool tail = r.ok() && r.left() > 0;
    // A record that ends here counts as having flag 0, so a generic entity is then made without
    // display data.
    const std::uint8_t flag = tail ? r.u8() : 0;
    const bool visual = flag == 1;
    // The generic type with flag 1 becomes a PMIVisualEntity, as the type id alone does not tell
    // that display data follows. For other types the id decides and the flag is only compared with
    // the result.
    auto* entity = static_cast<RynkPMIGenericEntity*>(RynkEntityFactory::createPMI(
        visual && type == RynkTypeId::PMIGenericEntity ? RynkTypeId::PMIVisualEntity : type, nullptr));
    const bool hasDisplay = entity->isOfSubType(RynkTypeId::PMIVisualEntity);
    const bool folder = type == RynkTypeId::PMIFolder || type == RynkTypeId::PMIContainer;
    // The entity exists even when reading has failed, so it is released here. With a tail, the
    // flag has to agree with the class that was made, and the cast to RynkPMIVisualEntity further
    // down relies on this. A plain generic entity may not have a tail with flag 0.
    if (!r.ok() || (tail && (flag > 1 || (!visual && !tableClass && !folder) || visual != hasDisplay)))
    {
        entity->unref();
        error = "a PMI entity record is damaged";
        return nullptr;
    }
    entity->setName(name);
    entity->setId(id);
    entity->setCadType(cadType);
    entity->setPMIType(pmiType, pmiTypeName);
    for (const Property& p : properties)
        entity->addAttrProperty(p.key, p.value, p.type);
    if (!tail)
        return entity;

    auto* owner = visual ? static_cast<RynkPMIVisualEntity*>(entity) : nullptr;
    const std::uint32_t references = r.u32();
    // A reference with its code and origin takes at least 24 bytes, which also bounds the size of
    // the links table made below.
    if (!r.ok() || references > r.left() / minVisualReference)
    {
        entity->unref();
        error = "the references of a PMI entity are longer than its record";
        return nullptr;
    }
    // After this, a count above 0 means that owner is not null, which the loops below depend on.
    if (references && !owner)
    {
        entity->unref();
        error = "a PMI entity without display data has references";
        return nullptr;
    }
    // One list of links for each reference, kept aside until the entity holds them all and their
    // addresses can be taken.
    std::vector<std::vector<std::pair<int, std::uint32_t>>> links(references);
    for (std::uint32_t i = 0; i < references; ++i)
    {
        RynkPMIReference reference;
        const bool ok = readPMIReference(r, nodeCount, reference, links[i], error);
        // Code and origin are read even after a failed reference; the test below covers all three,
        // and a reason already set is kept.
        const std::int32_t code = r.i32();
        const std::int32_t origin = r.i32();
        if (!ok || !r.ok())
        {
            entity->unref();
            if (ok)
                error = "a PMI entity reference is damaged";
            return nullptr;
        }
        owner->addReference(reference, code, origin);
    }
    // Visual entities of older files end after their references.
    if (r.left() > 0 && (!readFields(r, entity, error) ||
                         (r.left() > 0 && !readGeneralAttributes(r, rynkGeneralAttributes(entity), error)) ||
                         (r.left() > 0 && entity->isOfSubType(RynkTypeId::PMIAnnotation) &&
                          !readValidationValues(r, *static_cast<RynkPMIAnnotation*>(entity), error))))
    {
        // Fields, attributes and validation values may each be absent at the end of a record, but
        // a block that has begun must read whole. Their readers have set error by now.
        entity->unref();
        return nullptr;
    }
    // Only now are the references in their places.
    for (std::uint32_t i = 0; i < references; ++i)
        addPending(owner->editReference(static_cast<int>(i)), links[i], pending);
    return entity;
}

void writePMIAssociations(Writer& w, std::uint32_t node, const RynkHierarchy* hierarchy, const NodeIndex& index)
{
    int count = 0;
    hierarchy->numPMIAssociations(count);
    for (int i = 0; i < count; ++i)
    {
        int type = 0;
        RynkPMIReference first, second;
        hierarchy->getPMIAssociation(i, type, first, second);
        // One record for each association, with the type ahead of the two references, as
        // readPMIAssociation expects them after the node index.
        w.begin(static_cast<Record>(RecordPMIAssociation));
        w.u32(node);
        w.i32(type);
        writePMIReference(w, first, index);
        writePMIReference(w, second, index);
        w.end();
    }
}

bool readPMIAssociation(Reader& r, std::uint32_t nodeCount, RynkHierarchy* node, std::vector<PendingLink>& pending,
                        std::string& error)
{
    const std::int32_t type = r.i32();
    RynkPMIReference first, second;
    std::vector<std::pair<int, std::uint32_t>> firstLinks, secondLinks;
    if (!r.ok() || !readPMIReference(r, nodeCount, first, firstLinks, error) ||
        !readPMIReference(r, nodeCount, second, secondLinks, error))
    {
        // readPMIReference sets a reason whenever it fails, so this one serves for a type that
        // could not be read.
        if (error.empty())
            error = "a PMI association record is damaged";
        return false;
    }
    // The count before adding is the index of the new association: with two present, the new one
    // is number 2.
    int at = 0;
    node->numPMIAssociations(at);
    node->addPMIAssociation(type, first, second);
    // The pending links have to point at the node's own references, 0 for the first and 1 for the
    // second, since the local ones end with this call.
    addPending(node->editPMIAssociation(at, 0), firstLinks, pending);
    addPending(node->editPMIAssociation(at, 1), secondLinks, pending);
    return true;
}
} // namespace rynk_format
