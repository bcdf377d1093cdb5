#include "RynkPMIRecords.h"

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynk_format
{
void writePMIEntity(Writer& w, std::uint32_t node, const RynkPMIEntity* entity)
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
    w.end();
}

RynkPMIEntity* readPMIEntity(Reader& r, std::string& error)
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
    auto* entity = static_cast<RynkPMIGenericEntity*>(RynkEntityFactory::createPMI(type, nullptr));
    entity->setName(name);
    entity->setId(id);
    entity->setCadType(cadType);
    entity->setPMIType(pmiType, pmiTypeName);
    for (std::uint32_t i = 0; i < count && r.ok(); ++i)
    {
        RynkString key = r.str();
        RynkString value = r.str();
        const std::int32_t valueType = r.i32();
        entity->addAttrProperty(key, value, valueType);
    }
    if (!r.ok())
    {
        entity->unref();
        error = "a PMI entity record is damaged";
        return nullptr;
    }
    return entity;
}
} // namespace rynk_format
