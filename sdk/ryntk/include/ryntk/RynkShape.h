#pragma once
#include <array>
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkTypes.h"

// Lists of vertices (x, y, z floats), one list per primitive: a strip, a line strip, a polygon or the
// points of a point set.
class RynkVertexLists
{
public:
    int count() const { return static_cast<int>(m_starts.size()) - 1; }
    // 0 for an index out of range.
    int get(int index, const float*& xyz, int& vertexCount) const;
    void add(const float* xyz, int vertexCount);
    // Room for `floats` coordinates, and a new list of `vertexCount` vertices to fill in.
    void reserve(std::size_t floats) { m_xyz.reserve(floats); }
    float* append(int vertexCount);
    // One vertex more in the last list (a first list when there is none).
    void extendLast(const float xyz[3]);
    long long vertexTotal() const { return static_cast<long long>(m_xyz.size() / 3); }
    // No lists left, and their memory given back.
    void clear();

private:
    std::vector<float> m_xyz;
    std::vector<std::size_t> m_starts{0};
};

// Tessellated geometry of one level of detail: tri-strip, point, line-strip and polygon sets.
class RynkShape : public RynkRefCounted
{
    RYNK_ENTITY_CLASS(RynkShape, RynkRefCounted, RynkTypeId::ShapeFamily)
public:
    int getNumPrimitives(int& count) const
    {
        count = m_primitives.count();
        return 1;
    }
    // The vertices of primitive i (they belong to the shape); 0 for an index out of range.
    int getVertexData(int index, const float*& xyz, int& vertexCount) const
    {
        return m_primitives.get(index, xyz, vertexCount);
    }
    void addPrimitive(const float* xyz, int vertexCount) { m_primitives.add(xyz, vertexCount); }
    // A vertex at the end of the last primitive: a point set made point by point keeps one primitive.
    void addPoint(const float xyz[3]) { m_primitives.extendLast(xyz); }
    long long vertexTotal() const { return m_primitives.vertexTotal(); }
    // Drops every primitive with its vertices and colour; the shape stays where it is, empty.
    void removePrimitives();
    RynkVertexLists& primitives() { return m_primitives; }
    // The colour of primitive i (one red, green, blue triple; none when it was given none).
    int getColourData(int index, const float*& rgb, int& colourCount) const;
    void setColour(int index, const float rgb[3]);

protected:
    RynkShape() = default;
    ~RynkShape() override = default;

private:
    RynkVertexLists m_primitives;
    // Red, green, blue and a set flag per primitive, as far as the last one given a colour.
    std::vector<std::array<float, 4>> m_colours;
};

// Primitive sets (boxes, cylinders, ...): their numbers are handed on whole.
class RynkPrim : public RynkRefCounted
{
    RYNK_ENTITY_CLASS(RynkPrim, RynkRefCounted, RynkTypeId::PrimitiveSetFamily)
public:
    const std::vector<float>& values() const { return m_values; }
    void setValues(std::vector<float> values) { m_values = std::move(values); }

protected:
    RynkPrim() = default;
    ~RynkPrim() override = default;

private:
    std::vector<float> m_values;
};

// The kinds: class, family, type id, name in the text form.
#define RYNK_SHAPE_KINDS(X)                                                                                  \
    X(RynkTriStripSet, RynkShape, RynkTypeId::TriStripSet, "tristrip")                                       \
    X(RynkPointSet, RynkShape, RynkTypeId::PointSet, "point")                                                \
    X(RynkLineStripSet, RynkShape, RynkTypeId::LineStripSet, "linestrip")                                    \
    X(RynkPolygonSet, RynkShape, RynkTypeId::PolygonSet, "polygon")
#define RYNK_PRIM_KINDS(X)                                                                                   \
    X(RynkBoxSet, RynkPrim, RynkTypeId::BoxSet, "box")                                                       \
    X(RynkCylinderSet, RynkPrim, RynkTypeId::CylinderSet, "cylinder")                                        \
    X(RynkPyramidSet, RynkPrim, RynkTypeId::PyramidSet, "pyramid")                                           \
    X(RynkSphereSet, RynkPrim, RynkTypeId::SphereSet, "sphere")                                              \
    X(RynkTriPrismSet, RynkPrim, RynkTypeId::TriPrismSet, "triprism")

#define RYNK_DECLARE_KIND(Class, Family, Id, Word)                                                           \
    class Class final : public Family                                                                        \
    {                                                                                                        \
        RYNK_ENTITY_TYPE(Class, Family, Id)                                                                  \
    public:                                                                                                  \
        Class() = default;                                                                                   \
                                                                                                             \
    private:                                                                                                 \
        ~Class() override = default;                                                                         \
    };
RYNK_SHAPE_KINDS(RYNK_DECLARE_KIND)
RYNK_PRIM_KINDS(RYNK_DECLARE_KIND)
#undef RYNK_DECLARE_KIND

// A new shape or primitive set of the type id (one reference, the caller's); null for other types.
RynkShape* rynkCreateShape(int type);
RynkPrim* rynkCreatePrim(int type);

// The wireframe representation of a part: polylines.
class RynkWireframe final : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkWireframe, RynkRefCounted, RynkTypeId::Wireframe)
public:
    RynkWireframe() = default;
    int numPolylines() const { return m_lines.count(); }
    int getPolyline(int index, const float*& xyz, int& vertexCount) const
    {
        return m_lines.get(index, xyz, vertexCount);
    }
    void addPolyline(const float* xyz, int vertexCount) { m_lines.add(xyz, vertexCount); }
    RynkVertexLists& polylines() { return m_lines; }

private:
    ~RynkWireframe() override = default;
    RynkVertexLists m_lines;
};

// An ordered list of entities; it holds a reference on each reference-counted one.
class RynkEntityList final : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkEntityList, RynkRefCounted, RynkTypeId::EntityList)
public:
    explicit RynkEntityList(int reserve = 0);
    void add(RynkEntity* entity);
    int count() const { return static_cast<int>(m_entities.size()); }
    // Null for an index out of range.
    RynkEntity* operator[](int index) const;

private:
    ~RynkEntityList() override;
    std::vector<RynkEntity*> m_entities;
};
