#pragma once
#include <vector>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkReference.h"

class RynkHierarchy;

// Base of the PMI entities a node carries as attributes: an entity id (-1 when none), a name, a CAD
// type and attribute properties (name, value, type), kept in their order.
class RynkPMIEntity : public RynkAttrib
{
    RYNK_ENTITY_CLASS(RynkPMIEntity, RynkAttrib, RynkTypeId::PMIEntity)
public:
    int getId(int& id) const
    {
        id = m_id;
        return 1;
    }
    void setId(int id) { m_id = id; }
    int getCadType(int& type) const
    {
        type = m_cadType;
        return 1;
    }
    void setCadType(int type) { m_cadType = type; }
    int numProperties(int& count) const
    {
        count = static_cast<int>(m_properties.size());
        return 1;
    }

protected:
    struct AttrProperty
    {
        RynkString name, value;
        int type;
    };
    RynkPMIEntity() = default;
    ~RynkPMIEntity() override;
    std::vector<AttrProperty> m_properties;

private:
    int m_id = -1;
    int m_cadType = 0;
};

// A PMI entity of a kind named by its PMI type (a code and a name such as "Part Transform"). The
// specific PMI kinds derive from it, so that a node's attributes of type 93 are all its PMI entities.
class RynkPMIGenericEntity : public RynkPMIEntity
{
    RYNK_ENTITY_TYPE(RynkPMIGenericEntity, RynkPMIEntity, RynkTypeId::PMIGenericEntity)
public:
    RynkPMIGenericEntity() = default;

    int getPMIType(int& type, RynkString& name) const
    {
        type = m_pmiType;
        name = m_pmiTypeName;
        return 1;
    }
    void setPMIType(int type, const RynkString& name)
    {
        m_pmiType = type;
        m_pmiTypeName = name;
    }
    // 1 for an index below numProperties; the out values are untouched otherwise.
    int getAttrProperty(int index, RynkString& name, RynkString& value, int& type) const;
    int addAttrProperty(const RynkString& name, const RynkString& value, int type);

protected:
    ~RynkPMIGenericEntity() override;

private:
    int m_pmiType = 0;
    RynkString m_pmiTypeName;
};

// A folder of PMI entities on a node (a container when made as such).
class RynkPMIFolder : public RynkPMIGenericEntity
{
    RYNK_ENTITY_CLASS(RynkPMIFolder, RynkPMIGenericEntity, RynkTypeId::PMIFolder)
public:
    // 126 for a folder, 229 for a PMI container.
    explicit RynkPMIFolder(int type) : m_type(type) {}
    int typeID() const override { return m_type; }
    static constexpr int containerTypeID = RynkTypeId::PMIContainer;

private:
    ~RynkPMIFolder() override;
    int m_type;
};

// A generic PMI entity that points at what it annotates: references, each with the relationship code
// and origin flag the reader hands on. Of toolkit type 93 like every PMI entity.
class RynkPMIVisualEntity : public RynkPMIGenericEntity
{
    RYNK_ENTITY_CLASS(RynkPMIVisualEntity, RynkPMIGenericEntity, RynkTypeId::PMIVisualEntity)
public:
    RynkPMIVisualEntity() = default;

    int numReference(int& count) const
    {
        count = static_cast<int>(m_references.size());
        return 1;
    }
    // 1 for an index below numReference; the out values are untouched otherwise.
    int getReference(int index, RynkPMIReference& reference, int& code, int& origin) const;
    int addReference(const RynkPMIReference& reference, int code, int origin);
    // The stored reference, for the file reader to complete its links; null for an index out of range.
    RynkPMIReference* editReference(int index);

private:
    ~RynkPMIVisualEntity() override;
    struct Entry
    {
        RynkPMIReference reference;
        int code;
        int origin;
    };
    std::vector<Entry> m_references;
};
