// Texture coordinates for mapped textures, generated on the saved file by the file library.
#include "writer/SurfaceMapping.h"

#include <array>
#include <exception>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ryn930/RynMapping.h"
#include "ryn930/RynPartition.h"
#include "ryn930/RynScene.h"
#include "varnel60/Schema.h"
#include "writer/RynaMappingCube.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// Reopens a saved file, gives each textured shape with a known mapping its texture coordinates,
// and saves it again. ApplySurfaceMappings owns the file, ApplySurfaceMappingToNode walks the node
// tree and carries the box of the enclosing part down to the shapes, and MapShape applies one
// mapping, with the surface built by MakeMappingSurface. Shapes are matched to mappings by texture
// name. The first failure stops the walk, and the file is then closed without being saved.
constexpr int kMappingFailed = 524;
const char* const kMappingFailedText = "Failed to post apply surface mapping for textures";
// The empty box: single-precision 3.4e38 either way, so that its centre is 0.
constexpr float kEmptyBox[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f};

// Holds one library reference.
template <typename T> struct Ref
{
    // Null means nothing is held. A function that hands the object to its caller empties this with
    // std::exchange, so that the destructor does not release it.
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* made) : p(made) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            p->unref();
    }
};

void Identity(double m[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

// The name of the texture the shape's texture image gives, when the map has a mapping for it.
MappingGeometry* MappingOf(RynTriStripSet* shape, const MappingGeometryMap& map, String& name)
{
    // Goes through the texture images in attribute order and returns the first whose name is in
    // the map. An unnamed image, or one with a name property of another type, is skipped.
    const RynStringPropAtom key("RYN_PROP_NAME");
    for (int i = 0; i < shape->numAttributes(); ++i)
    {
        RynAttribute* attribute = shape->attribute(i);
        if (!attribute || !attribute->isA(RynTexImage::classTypeID))
            continue;
        RynPropAtom* value = attribute->propValue(key, true);
        if (!value || &value->typeID() != &RynStringPropAtom::classTypeID)
            continue;
        name = String(static_cast<RynStringPropAtom*>(value)->text().c_str());
        if (MappingGeometry* const* mapping = map.Find(name))
            return *mapping;
    }
    return nullptr;
}

// True also means there was nothing to do: no 0xF00 binding bits or no mapping for the texture.
// False is kept for a mapping that was wanted and failed, with the texture and reason in failure
// if the caller passed one.
bool MapShape(RynTriStripSet* shape, const float box[6], const MappingGeometryMap& map, SurfaceMappingFailure* failure)
{
    if ((shape->vertexBindings() & 0xF00u) == 0)
        return true;
    String name;
    MappingGeometry* mapping = MappingOf(shape, map, name);
    if (!mapping)
        return true;
    const auto fail = [&](const char* reason)
    {
        if (failure)
            *failure = SurfaceMappingFailure{name, reason};
        return false;
    };
    // Filled by MakeMappingSurface and then put into the last row of an identity matrix, which
    // moves the mapping geometry to its place.
    double offset[3] = {0, 0, 0};
    Ref<RynMappingSurface> surface(MakeMappingSurface(*mapping, box, offset));
    if (!surface.p)
        return fail("its mapping geometry is of no known kind or its parameters were refused");
    std::shared_ptr<RynTopoMesh> mesh = shape->topoMesh();
    Ref<RynXform> transform(new RynXform);
    double matrix[4][4];
    Identity(matrix);
    for (int i = 0; i < 3; ++i)
        matrix[3][i] = offset[i];
    transform.p->setMatrix(matrix);
    surface.p->setCoordSystem(3);
    // Catching here lets the report name the texture; an exception left to ApplySurfaceMappings
    // would be reported with its text alone.
    try
    {
        if (!surface.p->_genTexCoords(transform.p, mesh, 0))
            return fail("its mesh could not be mapped");
    }
    catch (const std::exception& e)
    {
        return fail(e.what());
    }
    return true;
}
} // namespace

// The caller owns the returned reference. Null means an unknown kind or refused parameters, and
// offset is written only on success, in all three entries.
RynMappingSurface* MakeMappingSurface(const MappingGeometry& mapping, const float box[6], double offset[3])
{
    double identity[4][4];
    Identity(identity);
    double centre[3];
    // A box from -1 to 3 has its centre at 1. For the empty box the two bounds cancel to 0, so
    // shapes outside any part are mapped around the origin.
    for (int i = 0; i < 3; ++i)
        centre[i] = static_cast<double>((box[i] + box[i + 3]) * 0.5f);
    const eMappingGeometryEnum kind = mapping.GetType();
    if (kind == eMappingGeometryEnumTriPlanar)
    {
        const double length = mapping.GetLength();
        Ref<RynaMappingCube> cube(new RynaMappingCube);
        if (!cube.p->setTriPlanarParams(identity, length))
            return nullptr;
        // A length of 10 gives -5 on each axis. The box centre plays no part for this kind or for
        // the plane.
        offset[0] = offset[1] = offset[2] = -length / 2;
        return std::exchange(cube.p, nullptr);
    }
    if (kind == eMappingGeometryEnumPlane)
    {
        const double width = mapping.GetWidth(), height = mapping.GetHeight();
        Ref<RynMappingPlane> plane(new RynMappingPlane);
        if (!plane.p->setPlaneParams(identity, width, height))
            return nullptr;
        // A plane 4 wide and 2 high is moved by -2 and -1, so that it is centred on the origin in
        // x and y.
        offset[0] = -width / 2;
        offset[1] = -height / 2;
        offset[2] = 0.5;
        return std::exchange(plane.p, nullptr);
    }
    if (kind == eMappingGeometryEnumSphere)
    {
        double flipped[4][4];
        Identity(flipped);
        flipped[2][2] = -1.0;
        Ref<RynMappingSphere> sphere(new RynMappingSphere);
        if (!sphere.p->setSphereParams(flipped, mapping.GetHorizontalAngle(), mapping.GetVerticalAngle()))
            return nullptr;
        for (int i = 0; i < 3; ++i)
            offset[i] = centre[i];
        return std::exchange(sphere.p, nullptr);
    }
    if (kind == eMappingGeometryEnumCylinder)
    {
        const double height = mapping.GetHeight();
        Ref<RynMappingCylinder> cylinder(new RynMappingCylinder);
        if (!cylinder.p->setCylinderParams(identity, mapping.GetHorizontalAngle(), height))
            return nullptr;
        offset[0] = centre[0];
        offset[1] = centre[1];
        // Only the z offset takes the height into account: a centre at 1 and a height of 6 give
        // -2, so the cylinder reaches equally far to both sides of the centre.
        offset[2] = centre[2] - height / 2;
        return std::exchange(cylinder.p, nullptr);
    }
    return nullptr;
}

// Uses its own stack, so deep trees do not use up the call stack. On failure the shapes done
// before keep their new coordinates in memory, and the caller decides whether to save.
bool ApplySurfaceMappingToNode(RynNode* node, const float box[6], const MappingGeometryMap& map,
                               SurfaceMappingFailure* failure)
{
    struct Step
    {
        RynNode* node;
        std::array<float, 6> box;
    };
    std::vector<Step> pending;
    std::unordered_set<const RynNode*> visited;
    pending.push_back({node, {box[0], box[1], box[2], box[3], box[4], box[5]}});
    // Depth first, children in order; a node reached again (shared, or a part file used twice) was done.
    while (!pending.empty())
    {
        // Copied before the pop, since a reference to the last element would be invalid after it.
        Step step = pending.back();
        pending.pop_back();
        // Because a node is done once, a shape shared by two parts is mapped with the box of the
        // part reached first.
        if (!step.node || !visited.insert(step.node).second)
            continue;
        // A part replaces the inherited box with its own, and its children receive that one. Other
        // nodes pass on the box they were given.
        if (step.node->isA(LumoPartNode::classTypeID))
            step.node->bBox(step.box.data(), 1);
        else if (step.node->isA(RynTriStripSet::classTypeID) &&
                 !MapShape(static_cast<RynTriStripSet*>(step.node), step.box.data(), map, failure))
            return false;
        // Pushed from last to first, so that child 0 is on top of the stack and is visited next.
        for (int i = step.node->numChildren() - 1; i >= 0; --i)
            pending.push_back({step.node->child(i), step.box});
    }
    return true;
}

// An empty map returns before the file is opened. Errors, including exceptions from the file
// library, end up in the Result with the common text in front.
Result ApplySurfaceMappings(const String& directory, const String& fileName, const MappingGeometryMap& map)
{
    Result result;
    if (map.IsEmpty())
        return result;
    const auto fail = [&result](const String& detail)
    { result.AddError(kMappingFailed, 2, String(kMappingFailedText) + String(": ") + detail); };
    Ref<RynFSStorageLocation> location;
    Ref<RynPartition> root;
    try
    {
        location.p = new RynFSStorageLocation(RynString(directory.Data(), static_cast<int>(directory.Length())),
                                              RynString(fileName.Data(), static_cast<int>(fileName.Length())));
        if (!RynPartition::openPartition(location.p, nullptr, root.p))
        {
            fail(String("cannot reopen ") + directory + fileName + String(" (") +
                 String(RynError::last().tag.c_str()) + String(")"));
            return result;
        }
        // The partitions must be open before the walk, which only follows the children a node has
        // in memory.
        RynPartition::openAllPartitions(root.p, true);
        SurfaceMappingFailure failure;
        // Saved only after the whole walk succeeded, so a failed mapping leaves the file on disk
        // as it was.
        if (ApplySurfaceMappingToNode(root.p, kEmptyBox, map, &failure))
            RynPartition::saveAllPartitions(root.p);
        else
        {
            RynPartition::close(root.p);
            fail(String("texture \"") + failure.texture + String("\": ") + String(failure.reason.c_str()));
        }
    }
    catch (const std::exception& e)
    {
        RynPartition::close(root.p);
        fail(String(e.what()));
    }
    return result;
}

} // namespace rynadapter
