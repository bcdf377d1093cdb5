#include "RynkPMIRecords.h"

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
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
} // namespace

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
    if (count > 0)
    {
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
        if (!r.ok() || at < -1 || at >= static_cast<std::int64_t>(nodeCount) ||
            kind > RynkHierarchy::hiddenIdentifierCount)
        {
            error = "a reference link is damaged or names a node out of range";
            return false;
        }
        RynkReferenceLink link;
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

void addPending(RynkReference* reference, const std::vector<std::pair<int, std::uint32_t>>& links,
                std::vector<PendingLink>& pending)
{
    for (const auto& [link, node] : links)
        pending.push_back({reference, link, node});
}

void writePMIEntity(Writer& w, std::uint32_t node, const RynkPMIEntity* entity, const NodeIndex& index)
{
    const auto* generic = static_cast<const RynkPMIGenericEntity*>(entity);
    w.begin(static_cast<Record>(RecordPMIEntity));
    w.u32(node);
    w.u16(static_cast<std::uint16_t>(entity->typeID()));
    RynkString text;
    entity->getName(text);
    w.str(text);
    int id = -1, cadType = 0, pmiType = 0, count = 0;
    entity->getId(id);
    entity->getCadType(cadType);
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
    if (entity->isOfSubType(RynkTypeId::PMIVisualEntity))
    {
        const auto* visual = static_cast<const RynkPMIVisualEntity*>(entity);
        int references = 0;
        visual->numReference(references);
        w.u8(1);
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
    }
    w.end();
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
    if (!r.ok() || count > r.left() / minProperty)
    {
        error = "a PMI entity record is damaged";
        return nullptr;
    }
    if (type != RynkTypeId::PMIGenericEntity && type != RynkTypeId::PMIFolder &&
        type != RynkTypeId::PMIContainer)
    {
        error = "a PMI entity has the unknown type " + std::to_string(type);
        return nullptr;
    }
    struct Property
    {
        RynkString key, value;
        std::int32_t type;
    };
    std::vector<Property> properties;
    for (std::uint32_t i = 0; i < count && r.ok(); ++i)
    {
        RynkString key = r.str();
        RynkString value = r.str();
        const std::int32_t valueType = r.i32();
        properties.push_back({key, value, valueType});
    }
    // Records of files without references end here.
    const bool visual = r.ok() && r.left() > 0 && r.u8() == 1;
    if (!r.ok() || (visual && type != RynkTypeId::PMIGenericEntity))
    {
        error = "a PMI entity record is damaged";
        return nullptr;
    }
    auto* entity = static_cast<RynkPMIGenericEntity*>(
        RynkEntityFactory::createPMI(visual ? RynkTypeId::PMIVisualEntity : type, nullptr));
    entity->setName(name);
    entity->setId(id);
    entity->setCadType(cadType);
    entity->setPMIType(pmiType, pmiTypeName);
    for (const Property& p : properties)
        entity->addAttrProperty(p.key, p.value, p.type);
    if (!visual)
        return entity;

    auto* owner = static_cast<RynkPMIVisualEntity*>(entity);
    const std::uint32_t references = r.u32();
    if (!r.ok() || references > r.left() / minVisualReference)
    {
        entity->unref();
        error = "the references of a PMI entity are longer than its record";
        return nullptr;
    }
    std::vector<std::vector<std::pair<int, std::uint32_t>>> links(references);
    for (std::uint32_t i = 0; i < references; ++i)
    {
        RynkPMIReference reference;
        const bool ok = readPMIReference(r, nodeCount, reference, links[i], error);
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
    // Only now are the references in their places.
    for (std::uint32_t i = 0; i < references; ++i)
        addPending(owner->editReference(static_cast<int>(i)), links[i], pending);
    return entity;
}
} // namespace rynk_format
