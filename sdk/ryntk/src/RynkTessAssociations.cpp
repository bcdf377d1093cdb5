// Tessellation associations and transmit-format bodies of parts.
#include "ryntk/RynkTessAssociations.h"

#include <algorithm>
#include <unordered_set>

#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

// Each association holds its own reference to the shape, dropped in the destructor. The copy
// constructor delegates here so that a copy counts as well; a plain copy of the pointer would be
// released twice.
RynkTessAssociation::RynkTessAssociation(int faceId, RynkShape* shape) : m_faceId(faceId), m_shape(shape)
{
    if (m_shape)
        m_shape->ref();
}

RynkTessAssociation::RynkTessAssociation(const RynkTessAssociation& other)
    : RynkTessAssociation(other.m_faceId, other.m_shape)
{
}

RynkTessAssociation& RynkTessAssociation::operator=(const RynkTessAssociation& other)
{
    m_faceId = other.m_faceId;
    rynkAssign(m_shape, other.m_shape);
    return *this;
}

RynkTessAssociation::~RynkTessAssociation()
{
    if (m_shape)
        m_shape->unref();
}

// Without a shape this returns 0 and leaves the argument as it was. With one, no reference is
// added for the caller.
int RynkTessAssociation::getShape(RynkShape*& shape) const
{
    if (!m_shape)
        return 0;
    shape = m_shape;
    return 1;
}

int RynkTessAssociations::getAssociation(int index, const RynkTessAssociation*& association) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_list.size())
        return 0;
    // The result points at the entry in m_list itself, not at a copy of it.
    association = &m_list[static_cast<std::size_t>(index)];
    return 1;
}

void RynkTessAssociations::addAssociation(int faceId, RynkShape* shape)
{
    m_list.emplace_back(faceId, shape);
}

// Either the whole list fits the part or nothing is attached. Each association must name a face id
// found in the B-rep and a shape found, by pointer, in one of the part's shape levels; the first
// that does not ends the call with false.
bool RynkTessAssociations::apply(RynkPart* part)
{
    RynkBrep* brep = nullptr;
    if (!part || part->getBrep(brep) != 1 || !brep)
        return false;
    // Sets of what the part holds, so that applying stays linear in the part's size.
    std::unordered_set<int> faces;
    RynkEntity* entity = nullptr;
    int regions = 0;
    brep->numSubEntities(RynkRegion::classTypeID, regions);
    // Face ids are gathered by walking regions, shells and faces. A region, shell or face that
    // cannot be fetched adds no id, so an association naming it fails below.
    for (int r = 0; r < regions; ++r)
    {
        if (!brep->getSubEntity(RynkRegion::classTypeID, r, entity))
            continue;
        auto* region = static_cast<RynkRegion*>(entity);
        int shells = 0;
        region->numShells(shells);
        for (int s = 0; s < shells; ++s)
        {
            RynkShell* shell = nullptr;
            int count = 0;
            if (!region->getShell(s, shell) || !shell->numFaces(count))
                continue;
            for (int f = 0; f < count; ++f)
            {
                RynkFace* face = nullptr;
                int id = 0;
                if (shell->getFace(f, face) && face->getId(id))
                    faces.insert(id);
            }
        }
    }
    std::unordered_set<const RynkShape*> shapes;
    for (int level = 0; level < part->numShapeLevels(); ++level)
        for (int i = 0; i < part->numShapes(level); ++i)
        {
            RynkShape* shape = nullptr;
            if (part->getShape(level, i, shape))
                shapes.insert(shape);
        }
    for (const RynkTessAssociation& association : m_list)
    {
        RynkShape* shape = nullptr;
        if (!faces.count(association.getFaceId()) || !association.getShape(shape) || !shapes.count(shape))
            return false;
    }
    // Its result is not needed: applying the same list again finds it already kept, and that still
    // counts as success.
    part->keepTessAssociations(this);
    return true;
}

int RynkPart::getTessAssociations(int index, RynkTessAssociations*& associations) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_tessAssociations.size())
        return 0;
    associations = m_tessAssociations[static_cast<std::size_t>(index)];
    return 1;
}

int RynkPart::keepTessAssociations(RynkTessAssociations* associations)
{
    // Refusing null and duplicates keeps one reference per list held.
    if (!associations ||
        std::find(m_tessAssociations.begin(), m_tessAssociations.end(), associations) != m_tessAssociations.end())
        return 0;
    associations->ref();
    m_tessAssociations.push_back(associations);
    return 1;
}

int RynkPart::addTransmitBody(RynkTransmitBody* body, int& units)
{
    if (!body)
        return 0;
    // A body is held once. Adding it again returns 0 and does not change the units kept with it.
    for (const auto& held : m_transmitBodies)
        if (held.first == body)
            return 0;
    body->ref();
    m_transmitBodies.emplace_back(body, units);
    return 1;
}

int RynkPart::getTransmitBody(int index, RynkTransmitBody*& body, int& units) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_transmitBodies.size())
        return 0;
    body = m_transmitBodies[static_cast<std::size_t>(index)].first;
    units = m_transmitBodies[static_cast<std::size_t>(index)].second;
    return 1;
}
