/*
 * Holds a part's boundary representation in memory: a brep has regions, these have shells, then
 * faces, then edges, and beside them the brep has wires with curve geometry. It is built from the
 * top down, each add method returning the new child to be filled. Regions, shells, faces and edges
 * belong to their parent alone, while wires, wire geometry, materials and texture images are
 * counted references. Getters lend pointers without adding a reference, so a caller who keeps one
 * longer must take his own.
 */
#include <cmath>
#include "ryntk/RynkBrep.h"

#include <utility>

#include "ryntk/RynkMaterial.h"

namespace
{
void copy3(const double* from, double* to)
{
    for (int i = 0; i < 3; ++i)
        to[i] = from[i];
}
} // namespace

// The pointers lead into the box itself: they live as long as it does, and a later setCorners
// changes what they show.
int RynkBox::getCorners(RynkPoint*& lower, RynkPoint*& upper)
{
    if (!m_set)
        return 0;
    lower = &m_corners[0];
    upper = &m_corners[1];
    return 1;
}

void RynkBox::setCorners(const double lower[3], const double upper[3])
{
    m_corners[0] = RynkPoint(lower[0], lower[1], lower[2]);
    m_corners[1] = RynkPoint(upper[0], upper[1], upper[2]);
    m_set = true;
}

// The role indexes both arrays without a check, so it must be one of the class's own roles, such
// as Start or End.
void RynkWireGeometry::setPoint(int role, double x, double y, double z)
{
    m_points[role] = RynkPoint(x, y, z);
    m_hasPoint[role] = true;
}

// The result is 1 whether or not the points were set, so it says nothing about their presence.
int RynkLine::getEndPoints(RynkPoint*& start, RynkPoint*& end)
{
    start = point(Start);
    end = point(End);
    return 1;
}

// The axis is copied out to the caller's array, which must have room for three doubles; the points
// are lent as pointers.
int RynkCircle::getGeometry(RynkPoint*& start, RynkPoint*& end, RynkPoint*& centre, double axis[3])
{
    start = point(Start);
    end = point(End);
    centre = point(Centre);
    copy3(m_axis, axis);
    return 1;
}

void RynkCircle::setAxis(const double axis[3])
{
    copy3(axis, m_axis);
}

int RynkEllipse::getGeometry(RynkPoint*& start, RynkPoint*& end, RynkPoint*& centre, double& firstRadius,
                             double& secondRadius, double axis[3], double refDirection[3])
{
    start = point(Start);
    end = point(End);
    centre = point(Centre);
    firstRadius = m_radii[0];
    secondRadius = m_radii[1];
    copy3(m_axis, axis);
    copy3(m_refDirection, refDirection);
    return 1;
}

void RynkEllipse::setShape(double firstRadius, double secondRadius, const double axis[3],
                           const double refDirection[3])
{
    m_radii[0] = firstRadius;
    m_radii[1] = secondRadius;
    copy3(axis, m_axis);
    copy3(refDirection, m_refDirection);
}

// Takes the arrays over as they are, with none of the checks that setKnots and setControlPoints
// make.
RynkXYZCurve::RynkXYZCurve(int degree, int dimension, std::vector<double> knots, std::vector<double> points)
    : m_degree(degree), m_dimension(dimension), m_knots(std::move(knots)), m_points(std::move(points))
{
}

// The stepwise way: degree and point count are fixed here, and setKnots and setControlPoints are
// then held to them.
RynkXYZCurve::RynkXYZCurve(int degree, int count) : m_degree(degree), m_dimension(3), m_count(count) {}

int RynkXYZCurve::setKnots(const double* knots, int knotCount)
{
    // A curve has degree + count + 1 knots: a cubic with 4 points needs 3 + 4 + 1 = 8. The sum is
    // made in long long because two large ints could overflow.
    if (!knots || m_count < 0 || static_cast<long long>(knotCount) != static_cast<long long>(m_degree) + m_count + 1)
        return 0;
    // Knots must be finite and must not fall; equal neighbours are allowed. All are checked before
    // any is stored, so a refused array leaves the old knots in place.
    for (int i = 0; i < knotCount; ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return 0;
    m_knots.assign(knots, knots + knotCount);
    return 1;
}

// The count must be the one given at construction. The array holds count times dimension doubles,
// so 4 points of dimension 4 are 16 values.
int RynkXYZCurve::setControlPoints(const double* points, int count, int dimension)
{
    if (!points || count != m_count || (dimension != 3 && dimension != 4))
        return 0;
    m_dimension = dimension;
    m_points.assign(points, points + static_cast<std::size_t>(count) * static_cast<std::size_t>(dimension));
    return 1;
}

int RynkXYZCurve::getCurveData(int& degree, int& count, const double*& knots, int& knotCount,
                               const double*& points, int& dimension) const
{
    // Also keeps the division below from a zero dimension.
    if (m_dimension != 3 && m_dimension != 4)
        return 0;
    degree = m_degree;
    dimension = m_dimension;
    // Worked out from the stored values and not from m_count, which the constructor with whole
    // arrays does not set: 12 values of dimension 3 are 4 points. Before setControlPoints the
    // count is 0.
    count = static_cast<int>(m_points.size() / static_cast<std::size_t>(m_dimension));
    // Knots and points are lent from the curve's own vectors; setting them again can make these
    // pointers stale.
    knots = m_knots.data();
    knotCount = static_cast<int>(m_knots.size());
    points = m_points.data();
    return 1;
}

// The setters with null let go of what the wire holds, the same way a replacement does.
RynkWire::~RynkWire()
{
    setGeometry(nullptr);
    setMaterial(nullptr);
}

int RynkWire::getGeometry(RynkWireGeometry*& geometry) const
{
    if (!m_geometry)
        return 0;
    geometry = m_geometry;
    return 1;
}

void RynkWire::setGeometry(RynkWireGeometry* geometry)
{
    rynkAssign(m_geometry, geometry);
}

int RynkWire::getCurveData(int& degree, int& count, const double*& knots, int& knotCount, const double*& points,
                           int& dimension) const
{
    // The cast below is right only for this type, so a line, circle or ellipse answers 0 here and
    // is read through getGeometry.
    if (!m_geometry || m_geometry->isOfType(RynkTypeId::XYZCurve) != 1)
        return 0;
    return static_cast<const RynkXYZCurve*>(m_geometry)->getCurveData(degree, count, knots, knotCount, points,
                                                                      dimension);
}

int RynkWire::getId(int& id) const
{
    // -1 stands for no id. The caller's variable stays untouched then, unlike in the edge's and
    // face's getId.
    if (m_id == -1)
        return 0;
    id = m_id;
    return 1;
}

int RynkWire::getMaterial(RynkMaterial*& material) const
{
    if (!m_material)
        return 0;
    material = m_material;
    return 1;
}

void RynkWire::setMaterial(RynkMaterial* material)
{
    rynkAssign(m_material, material);
}

int RynkWire::getLineStyle(int& style, int& weight, float& width) const
{
    // Without a setLineStyle call there is no style to give, which is told apart from a style
    // whose numbers are all zero.
    if (!m_styled)
        return 0;
    style = m_style;
    weight = m_weight;
    width = m_width;
    return 1;
}

void RynkWire::setLineStyle(int style, int weight, float width)
{
    m_styled = true;
    m_style = style;
    m_weight = weight;
    m_width = width;
}

RynkFace::~RynkFace()
{
    setMaterial(nullptr);
    setTexImage(nullptr);
}

void RynkFace::setMaterial(RynkMaterial* material)
{
    rynkAssign(m_material, material);
}

int RynkFace::getMaterial(RynkMaterial*& material) const
{
    if (!m_material)
        return 0;
    material = m_material;
    return 1;
}

void RynkFace::setTexImage(RynkTexImage* image)
{
    rynkAssign(m_texImage, image);
}

int RynkFace::getTexImage(RynkTexImage*& image) const
{
    if (!m_texImage)
        return 0;
    image = m_texImage;
    return 1;
}

// Writes the id even when it returns 0, so the caller then finds -1 in it.
int RynkEdge::getId(int& id) const
{
    id = m_id;
    return m_id == -1 ? 0 : 1;
}

int RynkFace::getId(int& id) const
{
    id = m_id;
    return m_id == -1 ? 0 : 1;
}

int RynkFace::numEdges(int& count) const
{
    count = static_cast<int>(m_edges.size());
    return 1;
}

int RynkFace::getEdge(int index, RynkEdge*& edge) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_edges.size())
        return 0;
    edge = m_edges[static_cast<std::size_t>(index)].get();
    return 1;
}

RynkEdge* RynkFace::addEdge(int id)
{
    // The edge is allocated on its own, so the pointer returned stays good when the vector grows.
    m_edges.push_back(std::make_unique<RynkEdge>(id));
    return m_edges.back().get();
}

int RynkShell::numFaces(int& count) const
{
    count = static_cast<int>(m_faces.size());
    return 1;
}

int RynkShell::getFace(int index, RynkFace*& face)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_faces.size())
        return 0;
    face = m_faces[static_cast<std::size_t>(index)].get();
    return 1;
}

RynkFace* RynkShell::addFace(int id)
{
    m_faces.push_back(std::make_unique<RynkFace>(id));
    return m_faces.back().get();
}

int RynkRegion::numShells(int& count) const
{
    count = static_cast<int>(m_shells.size());
    return 1;
}

int RynkRegion::getShell(int index, RynkShell*& shell)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_shells.size())
        return 0;
    shell = m_shells[static_cast<std::size_t>(index)].get();
    return 1;
}

RynkShell* RynkRegion::addShell()
{
    m_shells.push_back(std::make_unique<RynkShell>());
    return m_shells.back().get();
}

RynkBrep::~RynkBrep()
{
    // Only the wires need this: the regions, and all below them, go with their unique_ptr.
    for (RynkWire* wire : m_wires)
        wire->unref();
}

// Wires are counted directly, faces by walking the shells of each region: two shells with 6 and 4
// faces give 10. Another type gives 0, which looks the same as having none.
int RynkBrep::numEntities(int type) const
{
    if (type == RynkTypeId::Wire)
        return static_cast<int>(m_wires.size());
    if (type != RynkTypeId::Face)
        return 0;
    int faces = 0;
    for (const auto& region : m_regions)
    {
        int shells = 0;
        region->numShells(shells);
        for (int s = 0; s < shells; ++s)
        {
            RynkShell* shell = nullptr;
            int count = 0;
            if (region->getShell(s, shell) == 1)
                shell->numFaces(count);
            faces += count;
        }
    }
    return faces;
}

int RynkBrep::getWire(RynkWire*& wire, int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_wires.size())
        return 0;
    wire = m_wires[static_cast<std::size_t>(index)];
    return 1;
}

// Only wires can be removed. The later ones move down: after index 0 is removed, the former wire 1
// is wire 0, so a loop that removes several should run from the end.
int RynkBrep::removeEntity(int type, int index)
{
    if (type != RynkTypeId::Wire || index < 0 || static_cast<std::size_t>(index) >= m_wires.size())
        return 0;
    // The brep's reference goes first, while the slot still has the pointer; the wire may be freed
    // by it.
    m_wires[static_cast<std::size_t>(index)]->unref();
    m_wires.erase(m_wires.begin() + index);
    return 1;
}

void RynkBrep::addWire(RynkWire* wire)
{
    if (!wire)
        return;
    // The brep takes a reference of its own and the caller keeps his. A wire added twice is held
    // twice, and each removal gives back one.
    wire->ref();
    m_wires.push_back(wire);
}

// Answers for wires and regions only, the two kinds that hang directly on the brep. Faces are
// counted by numEntities.
int RynkBrep::numSubEntities(int classType, int& count) const
{
    if (classType == RynkWire::classTypeID)
        count = static_cast<int>(m_wires.size());
    else if (classType == RynkRegion::classTypeID)
        count = static_cast<int>(m_regions.size());
    else
        return 0;
    return 1;
}

int RynkBrep::getSubEntity(int classType, int index, RynkEntity*& entity)
{
    if (classType == RynkWire::classTypeID)
    {
        RynkWire* wire = nullptr;
        if (getWire(wire, index) != 1)
            return 0;
        // Assigned through a RynkWire pointer of its own, since getWire cannot fill a RynkEntity
        // pointer directly.
        entity = wire;
        return 1;
    }
    if (classType != RynkRegion::classTypeID || index < 0 || static_cast<std::size_t>(index) >= m_regions.size())
        return 0;
    entity = m_regions[static_cast<std::size_t>(index)].get();
    return 1;
}

RynkRegion* RynkBrep::addRegion()
{
    m_regions.push_back(std::make_unique<RynkRegion>());
    return m_regions.back().get();
}
