/*
 * Keeps the name, value and type properties of PMI entities as a list read by position, and ends
 * the lifetimes of entities and member lists.
 */
#include "ryntk/RynkPMIEntity.h"

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

RynkPMIEntity::~RynkPMIEntity() = default;
RynkPMIGenericEntity::~RynkPMIGenericEntity() = default;

RynkPMIMemberList::~RynkPMIMemberList()
{
    // The list owns one reference on each member and gives it back here.
    for (RynkPMIGenericEntity* member : m_members)
        member->unref();
}

int RynkPMIGenericEntity::getAttrProperty(int index, RynkString& name, RynkString& value, int& type) const
{
    // An index out of range returns 0 and leaves the outputs untouched.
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

