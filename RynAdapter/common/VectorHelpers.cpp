/*
 * Small vector, frame and rotation helpers for geometry conversion. Most are plain arithmetic on
 * three doubles with a defined answer for degenerate input. The frame functions build a temporary
 * kernel transform and rewrite a flat coordinate array in place, and Quaternion turns an axis and
 * angle into a host transform.
 */
#include "common/VectorHelpers.h"

#include <cmath>

#include "gelmorite/gk.h"
#include "varnel60/Schema.h"

namespace rynadapter
{

varnel_api::Vector ToVector(const double v[3], double factor)
{
    return varnel_api::Vector(v[0] * factor, v[1] * factor, v[2] * factor);
}

varnel_api::Vector UnitOr(const varnel_api::Vector& v, const varnel_api::Vector& fallback)
{
    varnel_api::Vector unit = v;
    return v.Length() > 1e-10 && unit.Normalise() ? unit : fallback;
}
using varnel_api::Vector;

Vector UnitOrWarn(varnel_api::Result& out, const Vector& v, const Vector& fallback, const char* message)
{
    // The length is tested before normalising, so a NaN or infinite component leads to the
    // fallback and the warning.
    Vector unit = v;
    if (std::isfinite(unit.Length()) && unit.Length() > 1e-10)
    {
        unit.Normalise();
        return unit;
    }
    out.AddError(1, 2, varnel_api::String(message));
    return fallback;
}

void ScaleVector(const double a[3], double s, double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = s * a[i];
}

void CrossProduct(const double a[3], const double b[3], double out[3])
{
    // All three results are computed before the first is stored, so out may be the same array as a
    // or b.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

bool EqualDoubleArrays(const double* a, const double* b, int n)
{
    if (!a || !b)
        return !a && !b;
    // The negated comparison makes a NaN element count as different.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(a[i] - b[i]) < 1e-8))
            return false;
    return true;
}

void PerpendicularDirection(const double p0[3], const double p1[3], Vector& out)
{
    const Vector d(p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]);
    const double length = d.Length();
    if (length == 0.0)
    {
        out = Vector(0, 1, 0);
        return;
    }
    const Vector u = d * (1.0 / length);
    // Picks a coordinate axis other than the one d mostly follows, so the cross product below
    // cannot vanish. For d = (0, 0, 5) the axis is (1, 0, 0) and the result (0, 1, 0).
    const double ax = std::fabs(d.X()), ay = std::fabs(d.Y()), az = std::fabs(d.Z());
    Vector axis;
    if (ax >= ay && ax >= az)
        axis = Vector(0, 1, 0);
    else if (ay >= az)
        axis = Vector(-1, 0, 0);
    else
        axis = Vector(1, 0, 0);
    out = u * axis;
    out.Normalise();
}

int TransformPointsToFrame(varnel_api::Array<double>& points, const Vector& origin, const Vector& xAxis,
                           const Vector& yAxis, const Vector& zAxis)
{
    // Each row holds one axis, so a new coordinate is the offset's dot product with that axis. The
    // matrix has no translation because the origin is subtracted from each point first.
    gk_transf_sf_t sf{};
    const Vector* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            sf.matrix[r][c] = (*axes[r])[static_cast<std::size_t>(c)];
    sf.matrix[3][3] = 1.0;
    gk_tag_t transf = 0;
    GK_TRANSF_create(&sf, &transf);
    // Only complete triples are converted: of 7 values the first 6 change and the last stays.
    for (std::size_t i = 0; i + 2 < points.Count(); i += 3)
    {
        gk_vector_t v{{points[i] - origin.X(), points[i + 1] - origin.Y(), points[i + 2] - origin.Z()}};
        gk_vector_t out = v;
        GK_VECTOR_transform(v, transf, &out);
        for (std::size_t k = 0; k < 3; ++k)
            points[i + k] = out.coord[k];
    }
    // The transform is a kernel entity, so it has to be deleted explicitly.
    GK_ENTITY_delete(transf);
    return 0;
}

void SurfacePositionToPoints(varnel_api::Array<double>& points, const varnel60::SurfacePosition* position)
{
    if (!position)
        return;
    const Vector x = position->GetXAxis();
    const Vector z = position->GetZAxis();
    TransformPointsToFrame(points, position->GetOrigin(), x, z * x, z);
}

Quaternion::Quaternion(const Vector& axis, double angleDegrees)
{
    // This is half the angle in radians, as a quaternion needs: 90 degrees gives about 0.785, and
    // w about 0.707.
    const float h = static_cast<float>(angleDegrees * M_PI / 360.0);
    Vector unit = axis;
    unit.Normalise();
    const double s = std::sin(h);
    w = std::cos(h);
    x = s * unit.X();
    y = s * unit.Y();
    z = s * unit.Z();
}

void Quaternion::ToTransf(varnel_api::Transf& out) const
{
    double r[3][3] = {
        {2 * (w * w + x * x) - 1, 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 2 * (w * w + y * y) - 1, 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 2 * (w * w + z * z) - 1},
    };
    double m[16] = {};
    // Transposes r, which is in column-vector form. For 90 degrees about Z, r[1][0] = 1 lands in
    // m[1], so the first row becomes (0, 1, 0), the image of X.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i * 4 + j] = r[j][i];
    m[15] = 1.0;
    out = varnel_api::Transf::FromMatrix4x4(m);
}

} // namespace rynadapter
