// A part's levels of detail, its tessellation parameters and the meshes tessellated from its B-rep.
#include "gelmorite/gk.h"
#include "ryntk/RynkHierarchy.h"

namespace
{
// A level that is negative or not stored yet has size 0. levelItem relies on this: its index check
// then fails for a bad level as well.
template <typename T> int levelSize(const std::vector<std::vector<T*>>& levels, int level)
{
    if (level < 0 || static_cast<std::size_t>(level) >= levels.size())
        return 0;
    return static_cast<int>(levels[static_cast<std::size_t>(level)].size());
}

// Hands out the stored pointer without adding a reference, and leaves out unchanged on failure.
template <typename T> int levelItem(const std::vector<std::vector<T*>>& levels, int level, int index, T*& out)
{
    if (index < 0 || index >= levelSize(levels, level))
        return 0;
    out = levels[static_cast<std::size_t>(level)][static_cast<std::size_t>(index)];
    return 1;
}

// Takes its own reference to the item, so the caller keeps and releases its own.
template <typename T> int addToLevel(std::vector<std::vector<T*>>& levels, int level, T* item)
{
    if (!item || level < 0 || level >= RynkPart::maxLevels)
        return 0;
    // Levels may be filled in any order. Adding to level 2 of an empty part creates levels 0 and 1
    // as empty ones.
    if (static_cast<std::size_t>(level) >= levels.size())
        levels.resize(static_cast<std::size_t>(level) + 1);
    item->ref();
    levels[static_cast<std::size_t>(level)].push_back(item);
    return 1;
}

// The six sides of a box, each a planar face as a strip of two triangles.
RynkShape* boxMesh(const double lower[3], const double upper[3])
{
    const double* c[2] = {lower, upper};
    auto* strips = new RynkTriStripSet;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            // The other two axes in cyclic order, so that u × v points along +axis: for axis 1
            // they are 2 and 0.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            float xyz[12];
            // Corners in the order (0,0) (1,0) (0,1) (1,1) of (u, v), flipped on the lower side.
            for (int k = 0; k < 4; ++k)
            {
                // Bit 0 of k steps along u and bit 1 along v on the upper side; the lower side
                // swaps them. Corner k = 1 is (1,0) above but (0,1) below, which reverses the
                // winding and makes both faces point outward.
                const int a = side ? (k & 1) : ((k >> 1) & 1), b = side ? ((k >> 1) & 1) : (k & 1);
                xyz[3 * k + axis] = static_cast<float>(c[side][axis]);
                xyz[3 * k + u] = static_cast<float>(c[a][u]);
                xyz[3 * k + v] = static_cast<float>(c[b][v]);
            }
            strips->addPrimitive(xyz, 4);
        }
    return strips;
}
} // namespace

int RynkPart::numShapes(int level) const
{
    return levelSize(m_shapes, level);
}

int RynkPart::getShape(int level, int index, RynkShape*& shape) const
{
    return levelItem(m_shapes, level, index, shape);
}

int RynkPart::addShape(int level, RynkShape* shape)
{
    return addToLevel(m_shapes, level, shape);
}

int RynkPart::numPrimSets(int level) const
{
    return levelSize(m_prims, level);
}

int RynkPart::getPrimSet(int level, int index, RynkPrim*& set) const
{
    return levelItem(m_prims, level, index, set);
}

int RynkPart::addPrimSet(int level, RynkPrim* set)
{
    return addToLevel(m_prims, level, set);
}

int RynkPart::getWireframe(RynkWireframe*& wireframe) const
{
    if (!m_wireframe)
        return 0;
    wireframe = m_wireframe;
    return 1;
}

// The level is the position in the order of the addTessParams calls. The pointer is borrowed.
int RynkPart::getTessParams(int level, RynkTessParams*& params) const
{
    if (level < 0 || static_cast<std::size_t>(level) >= m_tessParams.size())
        return 0;
    params = m_tessParams[static_cast<std::size_t>(level)];
    return 1;
}

// The first call fills level 0, the next level 1, up to maxLevels entries; the same object may be
// added more than once.
int RynkPart::addTessParams(RynkTessParams* params)
{
    if (!params || m_tessParams.size() >= static_cast<std::size_t>(maxLevels))
        return 0;
    params->ref();
    m_tessParams.push_back(params);
    return 1;
}

// The mesh is the bounding box of the B-rep, as a single shape; the tessellation parameters are
// not used. The caller receives the new list.
int RynkPart::tessellateBrep(RynkTessParams*, RynkEntityList*& mesh)
{
    RynkPoint *lower = nullptr, *upper = nullptr;
    // The part's own box is asked for when the B-rep gives none. Without a B-rep the call fails,
    // even if the part has a box.
    if (!m_brep || (m_brep->getBoundingBox(lower, upper) != 1 && getBoundingBox(lower, upper) != 1))
        return 0;
    double a[3], b[3];
    lower->getCoordinates(a);
    upper->getCoordinates(b);
    mesh = new RynkEntityList(1);
    RynkShape* shape = boxMesh(a, b);
    mesh->add(shape);
    // Gives up the reference from creating the shape, leaving it to the list.
    shape->unref();
    return 1;
}

// Makes one box per solid or sheet body and counts them in value. Bodies of another type, or whose
// type or box the kernel can't give, are skipped, so shape i need not belong to body i.
int RynkPart::tessellateKernelBrep(RynkTessParams*, RynkEntityList*& mesh, int& value)
{
    value = 0;
    RynkEntityList* list = nullptr;
    for (int tag : m_bodies)
    {
        int type = GK_BODY_TYPE_unset;
        gk_box_t box{};
        if (GK_BODY_ask_type(tag, &type) != GK_OK || (type != GK_BODY_TYPE_solid && type != GK_BODY_TYPE_sheet) ||
            GK_TOPOL_find_box(tag, &box) != GK_OK)
            continue;
        // Created at the first usable body, so a part without one returns 0 with value 0 and mesh
        // untouched.
        if (!list)
            list = new RynkEntityList(static_cast<int>(m_bodies.size()));
        // The kernel box holds the lower corner in its first three values and the upper corner in
        // the last three.
        RynkShape* shape = boxMesh(box.coord, box.coord + 3);
        list->add(shape);
        shape->unref();
        ++value;
    }
    if (!list)
        return 0;
    mesh = list;
    return 1;
}
