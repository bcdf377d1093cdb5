#pragma once
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkTypes.h"

class RynkPart;
class RynkShape;

// One face of a B-rep, by its id, and the shape that tessellates it (held with a reference; may be none).
class RynkTessAssociation
{
public:
    RynkTessAssociation(int faceId, RynkShape* shape);
    RynkTessAssociation(const RynkTessAssociation& other);
    RynkTessAssociation& operator=(const RynkTessAssociation& other);
    ~RynkTessAssociation();
    int getFaceId() const { return m_faceId; }
    // 1 with the shape when there is one.
    int getShape(RynkShape*& shape) const;

private:
    int m_faceId;
    RynkShape* m_shape;
};

// Tessellation associations: which shapes tessellate which faces. Applied onto a part, they become the
// part's own.
class RynkTessAssociations final : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkTessAssociations, RynkRefCounted, RynkTypeId::TessAssociation)
public:
    RynkTessAssociations() = default;
    int numAssociations(int& count) const
    {
        count = static_cast<int>(m_list.size());
        return 1;
    }
    // 0 for an index out of range.
    int getAssociation(int index, const RynkTessAssociation*& association) const;
    void addAssociation(int faceId, RynkShape* shape);
    // True when the part's B-rep has every face named and the part holds every shape named (at any
    // level); the part then keeps these associations (once). False, and the part unchanged, otherwise.
    bool apply(RynkPart* part);

private:
    ~RynkTessAssociations() override = default;
    std::vector<RynkTessAssociation> m_list;
};
