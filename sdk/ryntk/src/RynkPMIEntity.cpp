#include "ryntk/RynkPMIEntity.h"

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

RynkPMIEntity::~RynkPMIEntity() = default;
RynkPMIGenericEntity::~RynkPMIGenericEntity() = default;
RynkPMIFolder::~RynkPMIFolder() = default;
RynkPMIVisualEntity::~RynkPMIVisualEntity() = default;

int RynkPMIVisualEntity::getReference(int index, RynkPMIReference& reference, int& code, int& origin) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_references.size())
        return 0;
    const Entry& e = m_references[static_cast<std::size_t>(index)];
    reference = e.reference;
    code = e.code;
    origin = e.origin;
    return 1;
}

int RynkPMIVisualEntity::addReference(const RynkPMIReference& reference, int code, int origin)
{
    m_references.push_back({reference, code, origin});
    return 1;
}

RynkPMIReference* RynkPMIVisualEntity::editReference(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_references.size())
        return nullptr;
    return &m_references[static_cast<std::size_t>(index)].reference;
}

int RynkPMIGenericEntity::getAttrProperty(int index, RynkString& name, RynkString& value, int& type) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_properties.size())
        return 0;
    const AttrProperty& p = m_properties[static_cast<std::size_t>(index)];
    name = p.name;
    value = p.value;
    type = p.type;
    return 1;
}

int RynkPMIGenericEntity::addAttrProperty(const RynkString& name, const RynkString& value, int type)
{
    m_properties.push_back({name, value, type});
    return 1;
}

RynkPMIEntity* RynkEntityFactory::createPMI(int type, RynkHierarchy* target)
{
    RynkPMIEntity* entity = nullptr;
    if (type == RynkTypeId::PMIGenericEntity)
        entity = new RynkPMIGenericEntity;
    else if (type == RynkTypeId::PMIVisualEntity)
        entity = new RynkPMIVisualEntity;
    else if (type == RynkTypeId::PMIFolder || type == RynkTypeId::PMIContainer)
        entity = new RynkPMIFolder(type);
    if (entity && target)
        target->addAttrib(entity);
    return entity;
}
