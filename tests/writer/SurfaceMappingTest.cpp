// Texture coordinates projected onto meshes of the file library, and the walk over its scene.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "ryn930/RynMapping.h"
#include "ryn930/RynScene.h"
#include "varnel60/Schema.h"
#include "writer/RynaMappingCube.h"
#include "writer/SurfaceMapping.h"

namespace
{
using rynadapter::MappingGeometryMap;
using varnel_api::String;
using namespace varnel60;

// The translation sits in the last row, as in the moved matrix further down, so this placement
// leaves positions where they are.
const double kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
// Three lower bounds, then three upper ones. Lower above upper means that the box holds no point;
// 3.4e38 lies just inside the range of a float.
const float kEmptyBox[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};

// Takes over the one reference that new or Shape hands out, adds none, and gives it up at the end
// of the scope.
template <typename T> struct Ref
{
    T* p;
    explicit Ref(T* made) : p(made) {}
    ~Ref() { p->unref(); }
    T* operator->() const { return p; }
};

// The unit cube's corners, bit d of a record's id its coordinate d.
std::shared_ptr<RynVtxRecPool> CubePool()
{
    std::vector<float> xyz;
    for (int i = 0; i < 8; ++i)
        for (int d = 0; d < 3; ++d)
            xyz.push_back(static_cast<float>((i >> d) & 1));
    return std::make_shared<RynVtxRecPool>(xyz);
}

// Six quads facing out: the face along axis a on side s, and its outward normal.
struct CubeFace
{
    int axis, side;
    std::vector<std::uint32_t> ids;
};

std::vector<CubeFace> CubeFaces()
{
    std::vector<CubeFace> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            // The other two axes follow in cyclic order, so u cross v points along the positive
            // axis: axis 1 gives u = 2 and v = 0, and z cross x is y. The winding below relies on
            // it.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            CubeFace face{axis, side, {}};
            for (int k = 0; k < 4; ++k)
            {
                // Counter-clockwise seen from outside: (u, v) on the upper side, (v, u) on the lower.
                const int a = side ? corners[k][0] : corners[k][1], b = side ? corners[k][1] : corners[k][0];
                // One fixed bit picks the side while the other two walk round the quad. Axis 0
                // gives 1, 3, 7, 5 on side 1 and 0, 4, 6, 2 on side 0.
                face.ids.push_back(static_cast<std::uint32_t>((side << axis) | (a << u) | (b << v)));
            }
            faces.push_back(face);
        }
    return faces;
}

std::shared_ptr<RynTopoMesh> CubeMesh(const std::vector<CubeFace>& faces)
{
    // There is one offset more than there are faces, so face i runs from starts[i] up to starts[i
    // + 1]. Six quads give 0, 4, 8 and so on to 24.
    std::vector<std::uint32_t> starts{0}, ids;
    for (const CubeFace& f : faces)
    {
        ids.insert(ids.end(), f.ids.begin(), f.ids.end());
        starts.push_back(static_cast<std::uint32_t>(ids.size()));
    }
    return std::make_shared<RynPolygonTopoMesh>(CubePool(), starts, ids);
}

TEST(SurfaceMappingCube, EachCubeFaceIsProjectedAlongItsAxisOnRecordsOfItsOwn)
{
    const std::vector<CubeFace> faces = CubeFaces();
    std::shared_ptr<RynTopoMesh> mesh = CubeMesh(faces);
    Ref<RynaMappingCube> cube(new RynaMappingCube);
    int channel = 0;
    ASSERT_TRUE(cube->_compTexCoords(mesh, kIdentity, channel));
    const auto& pool = mesh->vtxRecPool();
    // Every corner is on three faces: its first face keeps it, the two others get a split record each.
    ASSERT_EQ(pool->size(), 24u);
    ASSERT_EQ(pool->splits().size(), 16u);
    const std::vector<float>& uv = pool->texCoords(0);
    ASSERT_EQ(uv.size(), 48u);
    // Follows the split order: the first use of a record keeps its number, a later one takes the
    // next number from 8 on. The two x faces claim all eight corners, so the lower y face 0, 1, 5,
    // 4 takes records 8 to 11.
    std::vector<bool> used(8, false);
    std::uint32_t next = 8;
    for (const CubeFace& f : faces)
        for (std::uint32_t r : f.ids)
        {
            const std::uint32_t slot = used[r] ? next++ : r;
            if (slot >= 8)
            {
                EXPECT_EQ(pool->splits()[slot - 8], r);
            }
            used[r] = true;
            const float x = static_cast<float>(r & 1), y = static_cast<float>((r >> 1) & 1),
                        z = static_cast<float>((r >> 2) & 1);
            // x faces: (+-y, z); y faces: (-+x, z), so the face with normal (0, 1, 0) reads u = -x; z faces: (+-x, y).
            const float expected[3][2][2] = {{{-y, z}, {y, z}}, {{x, z}, {-x, z}}, {{-x, y}, {x, y}}};
            // Exact comparison works because the coordinates are 0 or 1 and at most change sign; a
            // negative zero compares equal to zero.
            EXPECT_EQ(uv[2 * slot], expected[f.axis][f.side][0]) << "axis " << f.axis << " side " << f.side;
            EXPECT_EQ(uv[2 * slot + 1], expected[f.axis][f.side][1]) << "axis " << f.axis << " side " << f.side;
        }
}

// Both triangles lie in one plane and face the same way, yet the records they share are split: use
// by a second face is enough, whatever its direction.
TEST(SurfaceMappingCube, StripsBecomeTrianglesAndUnusedRecordsGetZero)
{
    // One strip of two triangles over records 0-3 of a square in z = 0; record 4 is used by no face.
    auto pool = std::make_shared<RynVtxRecPool>(std::vector<float>{0, 0, 0, 2, 0, 0, 0, 3, 0, 2, 3, 0, 7, 7, 7});
    std::shared_ptr<RynTopoMesh> mesh =
        std::make_shared<RynTriStripTopoMesh>(pool, std::vector<std::uint32_t>{0, 4}, std::vector<std::uint32_t>{0, 1, 2, 3});
    Ref<RynaMappingCube> cube(new RynaMappingCube);
    // Through a placement: positions move by (1, 1, 0) first.
    double moved[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 0, 1}};
    int channel = 0;
    ASSERT_TRUE(cube->_compTexCoords(mesh, moved, channel));
    // The second triangle, turned to (2, 1, 3), shares 2 and 1 with the first: two splits, in that order.
    EXPECT_EQ(pool->splits(), (std::vector<std::uint32_t>{2, 1}));
    // Two values per record after the move: record 1 goes from (2, 0) to (3, 1). The fifth pair is
    // the unused record 4, zero although its position would give (8, 8). The last two pairs repeat
    // records 2 and 1. Without the turn the second triangle would face down and get -x for u.
    const std::vector<float> expected = {1, 1, 3, 1, 1, 4, 3, 4, 0, 0, 1, 4, 3, 1};
    EXPECT_EQ(pool->texCoords(0), expected);
}

TEST(SurfaceMappingCube, MeshesThatDoNotFitTheirRecordsAreRefused)
{
    struct Case
    {
        const char* what;
        bool strips;
        // With offsets 0, 3, 2, 6 the second face would end before it begins, and with 0, 3, 9 it
        // would need six entries beyond the three given.
        std::vector<std::uint32_t> starts, ids;
    } cases[] = {
        {"an entry not below the record count", false, {0, 3}, {0, 1, 8}},
        {"face offsets that do not ascend", false, {0, 3, 2, 6}, {0, 1, 2, 3, 4, 5}},
        {"offsets past the entries", false, {0, 3, 9}, {0, 1, 2}},
        {"strip offsets that do not ascend", true, {0, 4, 3}, {0, 1, 2, 3}},
        {"a strip entry not below the record count", true, {0, 3}, {0, 1, 99}},
    };
    for (const Case& c : cases)
    {
        auto pool = CubePool();
        std::shared_ptr<RynTopoMesh> mesh;
        if (c.strips)
            mesh = std::make_shared<RynTriStripTopoMesh>(pool, c.starts, c.ids);
        else
            mesh = std::make_shared<RynPolygonTopoMesh>(pool, c.starts, c.ids);
        Ref<RynaMappingCube> cube(new RynaMappingCube);
        int channel = 0;
        EXPECT_FALSE(cube->_compTexCoords(mesh, kIdentity, channel)) << c.what;
        // A refused mesh must stay as it was: no coordinates half filled in and no split records
        // added to the eight corners.
        EXPECT_TRUE(pool->texCoords(0).empty()) << c.what;
        EXPECT_EQ(pool->size(), 8u) << c.what;
    }
    Ref<RynaMappingCube> cube(new RynaMappingCube);
    std::shared_ptr<RynTopoMesh> none;
    int channel = 0;
    // Clearing first means that last() reports on the call with the null mesh and not on a refusal
    // above.
    RynError::clear();
    EXPECT_FALSE(cube->_compTexCoords(none, kIdentity, channel));
    EXPECT_EQ(RynError::last().className, "RynaMappingCube");
    EXPECT_EQ(RynError::last().tag, "iopTM");
    EXPECT_EQ(RynError::last().code, 1);
}

TEST(SurfaceMappingKinds, EachKindGetsItsSurfaceAndOffsetOnTheBox)
{
    // The centre of this box is (1, 2, 3), which is the sphere's offset. The cylinder starts half
    // its height below it, 3 - 10 / 2 = -2, and the tri-planar offset is minus half the length of
    // 2 on each axis. On the empty box the bounds cancel out to a centre of 0.
    const float box[6] = {0, 0, 0, 2, 4, 6};
    struct Case
    {
        const char* what;
        eMappingGeometryEnum kind;
        double length, width, height;
        const float* box;
        bool made;
        double offset[3];
    } cases[] = {
        {"tri-planar", eMappingGeometryEnumTriPlanar, 2, 0, 0, box, true, {-1, -1, -1}},
        {"plane", eMappingGeometryEnumPlane, 0, 2, 4, box, true, {-1, -2, 0.5}},
        {"sphere", eMappingGeometryEnumSphere, 0, 0, 0, box, true, {1, 2, 3}},
        {"cylinder", eMappingGeometryEnumCylinder, 0, 0, 10, box, true, {1, 2, -2}},
        {"sphere on the empty box", eMappingGeometryEnumSphere, 0, 0, 0, kEmptyBox, true, {0, 0, 0}},
        {"no kind", eMappingGeometryEnumUnset, 2, 2, 2, box, false, {}},
        {"tri-planar of length 0", eMappingGeometryEnumTriPlanar, 0, 0, 0, box, false, {}},
        {"cylinder of height -1", eMappingGeometryEnumCylinder, 0, 0, -1, box, false, {}},
    };
    for (const Case& c : cases)
    {
        MappingGeometry mapping;
        if (c.kind != eMappingGeometryEnumUnset)
            mapping.SetType(c.kind);
        mapping.SetLength(c.length);
        mapping.SetWidth(c.width);
        mapping.SetHeight(c.height);
        mapping.SetHorizontalAngle(2 * M_PI);
        mapping.SetVerticalAngle(M_PI);
        // None of the expected offsets is 9, so a component that the call does not set fails the
        // comparison.
        double offset[3] = {9, 9, 9};
        RynMappingSurface* surface = rynadapter::MakeMappingSurface(mapping, c.box, offset);
        EXPECT_EQ(surface != nullptr, c.made) << c.what;
        if (!surface)
            continue;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(offset[i], c.offset[i]) << c.what << " " << i;
        EXPECT_EQ(dynamic_cast<RynaMappingCube*>(surface) != nullptr, c.kind == eMappingGeometryEnumTriPlanar) << c.what;
        // The caller owns the surface it was given and has to give up the reference.
        surface->unref();
    }
}

// A tri-strip set of one square, textured with `texture` (null: no image; "": an image without name).
RynTriStripSet* Shape(std::uint32_t bindings, const char* texture)
{
    auto* shape = new RynTriStripSet;
    shape->setVertexBindings(bindings);
    // A unit square in the plane z = 1. Each shape gets a pool of its own, so coordinates written
    // for one cannot show up in another.
    auto pool = std::make_shared<RynVtxRecPool>(std::vector<float>{0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1});
    shape->setTopoMesh(std::make_shared<RynTriStripTopoMesh>(pool, std::vector<std::uint32_t>{0, 4},
                                                             std::vector<std::uint32_t>{0, 1, 2, 3}));
    if (texture)
    {
        auto* image = new RynTexImage;
        // An empty text leaves the property off altogether: the image exists but has no name to
        // look up.
        if (*texture)
        {
            auto* name = new RynStringPropAtom(texture);
            image->setProp("RYN_PROP_NAME", name);
            name->unref();
        }
        shape->addAttribute(image);
        image->unref();
    }
    return shape;
}

std::vector<float> Coordinates(RynNode* node)
{
    // The cast is unchecked, so the node must be a tri-strip set. An empty result means that the
    // shape was not mapped.
    return static_cast<RynTriStripSet*>(node)->topoMesh()->vtxRecPool()->texCoords(0);
}

TEST(SurfaceMappingWalk, ShapesTakeTheBoxOfTheirOwnPartAndUnmappedShapesStayAsTheyAre)
{
    // A sphere serves here because its offset follows the box, so the coordinates tell which box a
    // shape was given.
    MappingGeometry sphere;
    sphere.SetType(eMappingGeometryEnumSphere);
    sphere.SetHorizontalAngle(2 * M_PI);
    sphere.SetVerticalAngle(M_PI);
    MappingGeometryMap map;
    map.Add(String("Grain"), &sphere);

    Ref<RynGroupNode> root(new RynGroupNode);
    Ref<LumoPartNode> part(new LumoPartNode);
    const float box[6] = {0, 0, 0, 2, 4, 6};
    part->setBBox(box);
    Ref<RynTriStripSet> inPart(Shape(0x101, "Grain")), after(Shape(0x101, "Grain")), noBits(Shape(0x1, "Grain")),
        noName(Shape(0x101, "")), other(Shape(0x101, "Other")), bare(Shape(0x101, nullptr));
    part->addChild(inPart.p);
    root->addChild(part.p);
    // The shape named after comes right behind the part, so the walk reaches it with the part's
    // box just used and must have gone back to the root's.
    for (RynNode* n : {static_cast<RynNode*>(after.p), static_cast<RynNode*>(noBits.p), static_cast<RynNode*>(noName.p),
                       static_cast<RynNode*>(other.p), static_cast<RynNode*>(bare.p)})
        root->addChild(n);
    ASSERT_TRUE(rynadapter::ApplySurfaceMappingToNode(root.p, kEmptyBox, map));

    // The same shapes alone: one under the part's box, one under the empty box.
    Ref<RynTriStripSet> alonePart(Shape(0x101, "Grain")), aloneEmpty(Shape(0x101, "Grain"));
    ASSERT_TRUE(rynadapter::ApplySurfaceMappingToNode(alonePart.p, box, map));
    ASSERT_TRUE(rynadapter::ApplySurfaceMappingToNode(aloneEmpty.p, kEmptyBox, map));
    // Needed before the comparisons, since two shapes that were both skipped would have equal,
    // empty coordinates.
    ASSERT_FALSE(Coordinates(inPart.p).empty());
    EXPECT_EQ(Coordinates(inPart.p), Coordinates(alonePart.p));
    EXPECT_EQ(Coordinates(after.p), Coordinates(aloneEmpty.p));
    // If the two boxes gave the same coordinates, the equalities above could not tell which box
    // was used.
    EXPECT_NE(Coordinates(after.p), Coordinates(inPart.p));
    for (RynTriStripSet* skipped : {noBits.p, noName.p, other.p, bare.p})
    {
        EXPECT_TRUE(Coordinates(skipped).empty());
        EXPECT_EQ(skipped->topoMesh()->vtxRecPool()->size(), 4u);
    }
}

TEST(SurfaceMappingWalk, TheFirstFailureStopsTheWalkAndNamesTheTexture)
{
    MappingGeometry unknown; // no kind
    MappingGeometry cube;
    // A valid mapping, of the kind and length that the offset test accepts, so the second shape
    // stays bare because the walk stopped and not because its own mapping was refused.
    cube.SetType(eMappingGeometryEnumTriPlanar);
    cube.SetLength(2);
    MappingGeometryMap map;
    map.Add(String("Bad"), &unknown);
    map.Add(String("Grain"), &cube);
    Ref<RynGroupNode> root(new RynGroupNode);
    Ref<RynTriStripSet> first(Shape(0x101, "Bad")), second(Shape(0x101, "Grain"));
    root->addChild(first.p);
    root->addChild(second.p);
    rynadapter::SurfaceMappingFailure failure;
    EXPECT_FALSE(rynadapter::ApplySurfaceMappingToNode(root.p, kEmptyBox, map, &failure));
    EXPECT_EQ(failure.texture, String("Bad"));
    EXPECT_TRUE(Coordinates(second.p).empty());
}
} // namespace
