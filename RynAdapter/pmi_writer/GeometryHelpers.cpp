// Units and the angles of model-view cameras. The single-precision steps are part of what stored angles
// mean: the import rebuilds the up vector from them with the same reference directions.
#include <cmath>

#include "common/VectorHelpers.h"
#include "pmi_writer/RYNPMIWriter.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// Applied to each component separately, not to the distance between the points.
constexpr double kEqualTolerance = 1e-5;

bool Equal(const Vector& a, const Vector& b)
{
    int equal = 0;
    RYNPMIWriter::PointsEqual(a, b, kEqualTolerance, equal);
    return equal == 1;
}
} // namespace

// Units below 1 get the factor 1.0 and never reach the unsigned cast, where a negative value would
// turn into a huge one.
Result RYNPMIWriter::GetUnitsPerMetre(int units, double& factor)
{
    if (units < 1)
        factor = 1.0;
    else
        RYNWriter::GetUnitsPerMetre(static_cast<std::uint32_t>(units), factor);
    return Result();
}

// The comparison is strict, so a difference equal to the tolerance is unequal, and so is any NaN
// component.
void RYNPMIWriter::PointsEqual(const Vector& a, const Vector& b, double tolerance, int& equal)
{
    equal = std::fabs(a.X() - b.X()) < tolerance && std::fabs(a.Y() - b.Y()) < tolerance &&
            std::fabs(a.Z() - b.Z()) < tolerance;
}

// Expands along the first row of a matrix stored row by row, so m[3] starts the second row.
double RYNPMIWriter::Determinant3(const double m[9])
{
    return (m[4] * m[8] - m[5] * m[7]) * m[0] - (m[3] * m[8] - m[6] * m[5]) * m[1] +
           (m[3] * m[7] - m[6] * m[4]) * m[2];
}

// The arc cosine yields only 0 to 180 degrees, so the side is found by trial: from is turned by
// the angle about the reversed axis and compared with to. On a match the angle stands, otherwise
// 360 minus it; 90 becomes 270 when the turn ends on the opposite side. The turned vector is
// normalised, so to must have unit length.
void RYNPMIWriter::AngleAboutAxis(const Vector& from, const Vector& to, const Vector& axis, double& degrees)
{
    degrees = 0;
    float c = static_cast<float>((from % to) / from.Length() / to.Length());
    // A zero vector gives no angle; rounding can take the cosine just past 1.
    if (!std::isfinite(c))
        return;
    c = std::fmax(-1.0f, std::fmin(1.0f, c));
    const double angle = static_cast<double>(std::acos(c) * 180.0f) / 3.141592653589793;
    varnel_api::Transf turn;
    Quaternion(-axis, angle).ToTransf(turn);
    Vector turned = turn.ApplyToVector(from);
    turned.Normalise();
    degrees = Equal(turned, to) ? angle : 360.0 - angle;
}

// Measures the angle from up to a reference direction, about the eye direction. The arithmetic
// expects a unit eye vector: the square root below needs the dot product to stay within -1 and 1.
void RYNPMIWriter::EyeRotationAngle(const Vector& eye, const Vector& up, double& degrees)
{
    Vector reference(0, 1, 0);
    const double d = (reference - eye).Length();
    // An eye along plus or minus Y has no usable projection of the Y reference, so Z takes over.
    // For the eye (0, -1, 0) the distance is 2 and the reference becomes (0, 0, 1).
    if (d * d < 1e-5)
        reference = Vector(0, 0, -1);
    else if (d > 1.99999)
        reference = Vector(0, 0, 1);
    degrees = 0;
    if (Equal(up, reference))
        return;
    if (Equal(-1.0 * up, reference))
    {
        degrees = 180.0;
        return;
    }
    const double along = eye % reference;
    // The reference is already at right angles to the eye and needs no projection.
    if (std::fabs(along) <= 1e-5)
    {
        AngleAboutAxis(up, reference, eye, degrees);
        return;
    }
    // The reference projected into the plane at right angles to the eye: D.W = 0, R.W = s, C.W = 0.
    const Vector cross = eye * reference;
    const double s = std::sqrt(1 - along * along);
    const Vector rows[3] = {eye, reference, cross};
    const double rhs[3] = {0, s, 0};
    double m[9];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m[r * 3 + k] = rows[r][static_cast<std::size_t>(k)];
    const float det = static_cast<float>(Determinant3(m));
    if (det == 0.0f)
        return;
    Vector projected;
    // Cramer's rule: each component is the determinant with that column replaced by the right-hand
    // side, divided by det. With s on the right, the solution has unit length, as AngleAboutAxis
    // needs.
    for (int column = 0; column < 3; ++column)
    {
        double n[9];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                n[r * 3 + k] = k == column ? rhs[r] : m[r * 3 + k];
        projected[static_cast<std::size_t>(column)] = static_cast<float>(Determinant3(n)) / det;
    }
    AngleAboutAxis(up, projected, eye, degrees);
}

// One open, null or non-polyline curve rejects the whole composition. Without curves the result is
// false as well, since at least one must be filled.
bool RYNPMIWriter::IsClosedFilledComposition(const GeometryComposition* composition)
{
    if (!composition)
        return false;
    int filled = 0;
    for (Curve* curve : composition->GetCurves())
    {
        if (!curve || !curve->Is(varnelClassPolyLine) || !PolyLine::Cast(curve)->GetClosed())
            return false;
        if (curve->GetFilled())
            ++filled;
    }
    return filled > 0;
}

} // namespace rynadapter
