// Mapping surfaces of the file library: placement, surface space and the projections (FORMAT.md).
#include <cmath>
#include <cstring>

#include "ryn930/RynMapping.h"
#include "ryn930/RynScene.h"

// Gives meshes texture coordinates by projecting their vertex positions from a placed surface.
// _genTexCoords multiplies the inverse placement by the surface's own matrix, _compTexCoords
// carries the positions through that product and turns them into u, v pairs, and _setTexCoords
// stores them in the mesh's vertex record pool. Points are row vectors, so the left matrix of a
// product applies first and row 3 holds the translation. Plane, cylinder and triplanar sizes enter
// as scales in the matrix, while angles are divided out during projection.
const RynType RynXform::classTypeID{"RynXform", &RynBase::classTypeID};
const RynType RynMappingSurface::classTypeID{"RynMappingSurface", &RynNotifyBase::classTypeID};
const RynType RynMappingPlane::classTypeID{"RynMappingPlane", &RynMappingSurface::classTypeID};
const RynType RynMappingSphere::classTypeID{"RynMappingSphere", &RynMappingSurface::classTypeID};
const RynType RynMappingCylinder::classTypeID{"RynMappingCylinder", &RynMappingSurface::classTypeID};
const RynType RynMappingTriPlanar::classTypeID{"RynMappingTriPlanar", &RynMappingSurface::classTypeID};

namespace
{
constexpr double pi = 3.14159265358979323846;

// The product is gathered in r and copied at the end, so out may be the same array as a or b;
// _genTexCoords relies on that.
void multiply(const double a[4][4], const double b[4][4], double out[4][4])
{
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
        }
    std::memcpy(out, r, sizeof r);
}

// Inverse of a placement for row vectors (last column 0, 0, 0, 1); false when it has none.
bool invertPlacement(const double m[4][4], double out[4][4])
{
    if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0 || m[3][3] != 1)
        return false;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!std::isfinite(det) || det == 0)
        return false;
    double inv[4][4] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Row and column are swapped to give the adjugate, and the cyclic indices already
            // carry the cofactor signs. For i = 0, j = 1 this is (m[2][1] * m[0][2] - m[2][2] *
            // m[0][1]) / det.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    // The inverse translation is -t times the inverted 3x3 block, so that block has to be complete
    // first. A pure move by (5, 0, 0) inverts to a move by (-5, 0, 0).
    for (int j = 0; j < 3; ++j)
        inv[3][j] = -(m[3][0] * inv[0][j] + m[3][1] * inv[1][j] + m[3][2] * inv[2][j]);
    inv[3][3] = 1;
    // A tiny determinant can pass the test above and still overflow the quotients.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(inv[i][j]))
                return false;
    std::memcpy(out, inv, sizeof inv);
    return true;
}

// With row vectors, scaling columns scales the resulting coordinates. Row 3 is included so that
// the translation is scaled with them.
void scaleColumns(double m[4][4], double x, double y, double z)
{
    for (int r = 0; r < 4; ++r)
    {
        m[r][0] *= x;
        m[r][1] *= y;
        m[r][2] *= z;
    }
}

// Sizes and angles become divisors later, so zero, negatives, NaN and infinity are refused.
bool positive(double value)
{
    return std::isfinite(value) && value > 0;
}

// Angle around z in [0, 1) of the turn `angle`.
float around(const float p[3], double angle)
{
    // atan2 yields -pi to pi with 0 along +x, and adding pi moves the start of the turn to the -x
    // side. A point on +x gives pi / (2 pi) = 0.5 for a full turn, and 1 when angle is pi.
    return static_cast<float>((std::atan2(static_cast<double>(p[1]), static_cast<double>(p[0])) + pi) / angle);
}

bool readable(const std::vector<float>& positions, const std::uint32_t* ids, int n)
{
    for (int i = 0; i < n; ++i)
        if (ids[i] >= positions.size() / 3)
            return false;
    return true;
}

// Does no bounds check, so ids have to pass readable first. The id is widened before the
// multiplication so that 3 * id cannot wrap in 32 bits.
const float* at(const std::vector<float>& positions, std::uint32_t id)
{
    return positions.data() + 3 * std::size_t{id};
}

void unit(double x, double y, double z, float normal[3])
{
    const double length = std::sqrt(x * x + y * y + z * z);
    const double s = length > 0 && std::isfinite(length) ? 1 / length : 0;
    normal[0] = static_cast<float>(x * s);
    normal[1] = static_cast<float>(y * s);
    normal[2] = static_cast<float>(z * s);
}
} // namespace

void RynXform::setMatrix(const double matrix[4][4])
{
    std::memcpy(m_matrix, matrix, sizeof m_matrix);
}

// The inverse is computed only as a test and dropped. A refused matrix leaves the previous
// parameters in place.
bool RynMappingSurface::setParamMatrix(const double matrix[4][4])
{
    double check[4][4];
    if (!matrix || !invertPlacement(matrix, check))
        return false;
    std::memcpy(m_params, matrix, sizeof m_params);
    return true;
}

void RynMappingSurface::surfaceMatrix(double matrix[4][4]) const
{
    std::memcpy(matrix, m_params, sizeof m_params);
}

void RynMappingSurface::project(const float position[3], float uv[2]) const
{
    uv[0] = position[0];
    uv[1] = position[1];
}

// Raises code 1 for a missing argument and 2 for a placement without an inverse. Listeners are
// notified only after coordinates were stored.
bool RynMappingSurface::_genTexCoords(RynXform* xform, std::shared_ptr<RynTopoMesh>& mesh, int channel)
{
    if (!xform || !mesh)
    {
        RynError::raise("RynMappingSurface", "_genTexCoords", xform ? "iopTM" : "iopXform", 1);
        return false;
    }
    double placed[4][4], surface[4][4];
    if (!invertPlacement(xform->matrix(), placed))
    {
        RynError::raise("RynMappingSurface", "_genTexCoords", "iopXform", 2);
        return false;
    }
    surfaceMatrix(surface);
    multiply(placed, surface, placed);
    const bool done = _compTexCoords(mesh, placed, channel);
    if (done)
        sendNotification(1);
    return done;
}

// Works record by record without looking at faces: record r owns floats 3r to 3r + 2 of positions
// and 2r, 2r + 1 of uv.
bool RynMappingSurface::_compTexCoords(std::shared_ptr<RynTopoMesh>& mesh, const double matrix[4][4], int& channel)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(matrix[i / 4][i % 4]);
    std::vector<float> positions;
    if (!mesh || !mesh->vtxRecPool() || !RynMappingTriPlanar::s_transVtxCoords(mesh, m, positions))
        return false;
    std::vector<float> uv(positions.size() / 3 * 2);
    for (std::size_t r = 0; r < positions.size() / 3; ++r)
        project(positions.data() + 3 * r, uv.data() + 2 * r);
    return _setTexCoords(mesh->vtxRecPool(), uv, channel);
}

// Appended records raise the count that _setTexCoords compares against, so splitting has to come
// before the coordinates are stored. The channel is only checked here.
bool RynMappingSurface::_splitVtxRecs(const std::shared_ptr<RynVtxRecPool>& pool,
                                      const std::vector<std::uint32_t>& splits, int channel)
{
    if (!pool || channel < 0)
        return false;
    for (std::uint32_t source : splits)
        if (!pool->appendSplit(source))
            return false;
    return true;
}

bool RynMappingSurface::_setTexCoords(const std::shared_ptr<RynVtxRecPool>& pool, const std::vector<float>& uv,
                                      int channel)
{
    if (!pool || channel < 0 || uv.size() != 2 * std::size_t{pool->size()})
        return false;
    pool->setTexCoords(channel, uv);
    return true;
}

bool RynMappingPlane::setPlaneParams(const double matrix[4][4], double width, double height)
{
    // The sizes are tested before setParamMatrix stores anything, so a refused call changes
    // neither matrix nor sizes. The sphere, cylinder and triplanar setters keep the same order.
    if (!positive(width) || !positive(height) || !setParamMatrix(matrix))
        return false;
    m_width = width;
    m_height = height;
    return true;
}

void RynMappingPlane::surfaceMatrix(double matrix[4][4]) const
{
    RynMappingSurface::surfaceMatrix(matrix);
    // Makes one width span one unit of u: with width 4, x = 2 becomes 0.5. z keeps its scale
    // because project ignores it.
    scaleColumns(matrix, 1 / m_width, 1 / m_height, 1);
}

void RynMappingPlane::project(const float position[3], float uv[2]) const
{
    uv[0] = position[0];
    uv[1] = position[1];
}

bool RynMappingSphere::setSphereParams(const double matrix[4][4], double horizontalAngle, double verticalAngle)
{
    if (!positive(horizontalAngle) || !positive(verticalAngle) || !setParamMatrix(matrix))
        return false;
    m_horizontal = horizontalAngle;
    m_vertical = verticalAngle;
    return true;
}

void RynMappingSphere::project(const float p[3], float uv[2]) const
{
    const double x = p[0], y = p[1], z = p[2];
    const double r = std::sqrt(x * x + y * y + z * z);
    // The centre has no direction and would divide by zero below, so it gets 0, 0. The negated
    // test catches NaN as well.
    if (!(r > 0) || !std::isfinite(r))
    {
        uv[0] = uv[1] = 0;
        return;
    }
    uv[0] = around(p, m_horizontal);
    // asin gives the latitude from -pi/2 to pi/2, shifted to start at the lower pole. With a
    // vertical angle of pi the equator gives 0.5 and the upper pole 1.
    uv[1] = static_cast<float>((std::asin(z / r) + pi / 2) / m_vertical);
}

bool RynMappingCylinder::setCylinderParams(const double matrix[4][4], double horizontalAngle, double height)
{
    if (!positive(horizontalAngle) || !positive(height) || !setParamMatrix(matrix))
        return false;
    m_horizontal = horizontalAngle;
    m_height = height;
    return true;
}

void RynMappingCylinder::surfaceMatrix(double matrix[4][4]) const
{
    RynMappingSurface::surfaceMatrix(matrix);
    // Only z is scaled, since the angle around the axis does not depend on the radius. Height 10
    // turns z = 5 into v = 0.5.
    scaleColumns(matrix, 1, 1, 1 / m_height);
}

void RynMappingCylinder::project(const float p[3], float uv[2]) const
{
    uv[0] = around(p, m_horizontal);
    uv[1] = p[2];
}

bool RynMappingTriPlanar::setTriPlanarParams(const double matrix[4][4], double length)
{
    if (!positive(length) || !setParamMatrix(matrix))
        return false;
    m_length = length;
    return true;
}

void RynMappingTriPlanar::surfaceMatrix(double matrix[4][4]) const
{
    RynMappingSurface::surfaceMatrix(matrix);
    scaleColumns(matrix, 1 / m_length, 1 / m_length, 1 / m_length);
}

bool RynMappingTriPlanar::s_transVtxCoords(const std::shared_ptr<RynTopoMesh>& mesh, const float m[16],
                                           std::vector<float>& positions)
{
    if (!mesh || !mesh->vtxRecPool() || !m)
        return false;
    const std::vector<float>& xyz = mesh->vtxRecPool()->positions();
    positions.resize(xyz.size() / 3 * 3);
    for (std::size_t r = 0; r + 2 < xyz.size(); r += 3)
        for (int c = 0; c < 3; ++c)
            positions[r + static_cast<std::size_t>(c)] =
                xyz[r] * m[c] + xyz[r + 1] * m[4 + c] + xyz[r + 2] * m[8 + c] + m[12 + c];
    return true;
}

// Cross product of the edges from the first corner, so corner order decides the side it points to:
// (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1).
bool RynMappingTriPlanar::s_compTriNormal(const std::vector<float>& positions, const std::uint32_t* ids,
                                          float normal[3])
{
    if (!ids || !readable(positions, ids, 3))
        return false;
    const float *a = at(positions, ids[0]), *b = at(positions, ids[1]), *c = at(positions, ids[2]);
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    unit(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0], normal);
    return true;
}

bool RynMappingTriPlanar::s_compPolyNormal(const std::vector<float>& positions, const std::uint32_t* ids, int n,
                                           float normal[3])
{
    if (!ids || n < 3 || !readable(positions, ids, n))
        return false;
    // Newell's normal: sound for any planar polygon, convex or not.
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < n; ++i)
    {
        const float *p = at(positions, ids[i]), *q = at(positions, ids[(i + 1) % n]);
        x += (double(p[1]) - q[1]) * (double(p[2]) + q[2]);
        y += (double(p[2]) - q[2]) * (double(p[0]) + q[0]);
        z += (double(p[0]) - q[0]) * (double(p[1]) + q[1]);
    }
    unit(x, y, z, normal);
    return true;
}

bool RynMappingTriPlanar::s_findProjectAxis(const std::vector<float>& positions, const std::uint32_t* ids, int n,
                                            int& axis)
{
    float normal[3];
    if (!s_compPolyNormal(positions, ids, n, normal))
        return false;
    // The strict comparison keeps the lower axis on a tie, and a zero normal yields axis 0.
    axis = 0;
    for (int d = 1; d < 3; ++d)
        if (std::fabs(normal[d]) > std::fabs(normal[axis]))
            axis = d;
    return true;
}

bool RynMappingTriPlanar::_compTexCoords(std::shared_ptr<RynTopoMesh>& mesh, const double matrix[4][4], int& channel)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(matrix[i / 4][i % 4]);
    std::vector<float> positions;
    if (!s_transVtxCoords(mesh, m, positions))
        return false;
    // Strips become single triangles over the same pool, so their ids still index positions. Other
    // mesh kinds are refused.
    std::shared_ptr<RynPolygonTopoMesh> faces = std::dynamic_pointer_cast<RynPolygonTopoMesh>(mesh);
    if (auto strips = std::dynamic_pointer_cast<RynTriStripTopoMesh>(mesh))
        faces = RynPolygonTopoMesh::fromStrips(*strips);
    if (!faces)
        return false;
    const std::vector<std::uint32_t>& starts = faces->faceStarts();
    const std::vector<std::uint32_t>& ids = faces->faceVertices();
    if (starts.empty() || starts.back() != ids.size())
        return false;
    std::vector<float> uv(positions.size() / 3 * 2, 0.0f);
    std::vector<bool> done(positions.size() / 3, false);
    for (std::size_t f = 0; f + 1 < starts.size(); ++f)
    {
        if (starts[f + 1] < starts[f])
            return false;
        const int n = static_cast<int>(starts[f + 1] - starts[f]);
        int axis = 0;
        // A face with fewer than three corners or an id outside positions ends the whole
        // computation with nothing stored. The indexing of done and uv below depends on this id
        // check.
        if (!s_findProjectAxis(positions, ids.data() + starts[f], n, axis))
            return false;
        for (int i = 0; i < n; ++i)
        {
            const std::uint32_t r = ids[starts[f] + static_cast<std::size_t>(i)];
            // A record shared by several faces takes its coordinates from the first one that lists
            // it.
            if (done[r])
                continue;
            done[r] = true;
            const float* p = at(positions, r);
            // The two remaining axes in cyclic order: axis 0 gives y, z, axis 1 gives z, x and
            // axis 2 gives x, y.
            uv[2 * r] = p[(axis + 1) % 3];
            uv[2 * r + 1] = p[(axis + 2) % 3];
        }
    }
    return _setTexCoords(mesh->vtxRecPool(), uv, channel);
}
