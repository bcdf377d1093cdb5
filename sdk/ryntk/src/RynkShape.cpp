/*
 * Keeps vertex lists packed in one float array with a table of offsets, makes shapes and
 * primitives by type number, and holds entities and colours for them. A list's index is its place
 * in the offset table, and a shape's colours follow the index of its primitives.
 */
#include "ryntk/RynkShape.h"

int RynkVertexLists::get(int index, const float*& xyz, int& vertexCount) const
{
    if (index < 0 || index >= count())
        return 0;
    const std::size_t i = static_cast<std::size_t>(index);
    xyz = m_xyz.data() + m_starts[i];
    // Offsets count floats, not vertices. Lists of 2 and 3 vertices give offsets 0, 6, 15, so the
    // second has (15 - 6) / 3 = 3 vertices.
    vertexCount = static_cast<int>((m_starts[i + 1] - m_starts[i]) / 3);
    return 1;
}

void RynkVertexLists::add(const float* xyz, int vertexCount)
{
    if (vertexCount > 0 && xyz)
        m_xyz.insert(m_xyz.end(), xyz, xyz + 3 * static_cast<std::size_t>(vertexCount));
    // Null or empty input still adds a list, of no vertices, so later lists keep the index the
    // caller expects.
    m_starts.push_back(m_xyz.size());
}

float* RynkVertexLists::append(int vertexCount)
{
    const std::size_t start = m_xyz.size();
    m_xyz.resize(start + 3 * static_cast<std::size_t>(vertexCount > 0 ? vertexCount : 0));
    m_starts.push_back(m_xyz.size());
    // The caller fills the new vertices through this pointer, which holds only until m_xyz grows
    // again.
    return m_xyz.data() + start;
}

void RynkVertexLists::extendLast(const float xyz[3])
{
    // With no list yet, an empty one is opened first, since moving the leading 0 would break the
    // offsets.
    if (m_starts.size() < 2)
        m_starts.push_back(m_xyz.size());
    m_xyz.insert(m_xyz.end(), xyz, xyz + 3);
    m_starts.back() = m_xyz.size();
}

void RynkVertexLists::clear()
{
    std::vector<float>().swap(m_xyz);
    // The leading 0 has to stay: get() reads the entry at the index and the one after it. Swapping
    // also gives the storage back.
    std::vector<std::size_t>{0}.swap(m_starts);
}

void RynkShape::removePrimitives()
{
    m_primitives.clear();
    std::vector<std::array<float, 4>>().swap(m_colours);
}

RynkShape* rynkCreateShape(int type)
{
#define RYNK_MAKE_KIND(Class, Family, Id, Word)                                                              \
    if (type == Id)                                                                                          \
        return new Class;
    // The macro expands to one type test per kind in the list. The caller gets the new object, or
    // null for a number that is not in it.
    RYNK_SHAPE_KINDS(RYNK_MAKE_KIND)
    return nullptr;
}

RynkPrim* rynkCreatePrim(int type)
{
    RYNK_PRIM_KINDS(RYNK_MAKE_KIND)
#undef RYNK_MAKE_KIND
    return nullptr;
}

RynkEntityList::RynkEntityList(int reserve)
{
    if (reserve > 0)
        m_entities.reserve(static_cast<std::size_t>(reserve));
}

RynkEntityList::~RynkEntityList()
{
    // Releases just what add() took: reference-counted entities. Others are held as plain pointers
    // and are left alone, and null entries are skipped.
    for (RynkEntity* e : m_entities)
        if (e && e->isOfSubType(RynkRefCounted::classTypeID))
            static_cast<RynkRefCounted*>(e)->unref();
}

void RynkEntityList::add(RynkEntity* entity)
{
    if (entity && entity->isOfSubType(RynkRefCounted::classTypeID))
        static_cast<RynkRefCounted*>(entity)->ref();
    m_entities.push_back(entity);
}

RynkEntity* RynkEntityList::operator[](int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_entities[static_cast<std::size_t>(index)];
}

int RynkShape::getColourData(int index, const float*& rgb, int& colourCount) const
{
    if (index < 0 || index >= m_primitives.count())
        return 0;
    const std::size_t i = static_cast<std::size_t>(index);
    // The fourth float marks a colour as set. A primitive without one still returns 1, with a null
    // rgb and a count of 0.
    const bool has = i < m_colours.size() && m_colours[i][3] != 0.0f;
    rgb = has ? m_colours[i].data() : nullptr;
    colourCount = has ? 1 : 0;
    return 1;
}

void RynkShape::setColour(int index, const float rgb[3])
{
    if (index < 0 || index >= m_primitives.count() || !rgb)
        return;
    const std::size_t i = static_cast<std::size_t>(index);
    if (m_colours.size() <= i)
        m_colours.resize(i + 1, {0.0f, 0.0f, 0.0f, 0.0f});
    m_colours[i] = {rgb[0], rgb[1], rgb[2], 1.0f};
}
