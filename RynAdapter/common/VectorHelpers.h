#pragma once
#include "varnel/Containers.h"
#include "varnel/Geometry.h"
#include "varnel/Result.h"

namespace varnel60
{
class SurfacePosition;
}

namespace rynadapter
{

// Vectors are three doubles; nothing is normalised unless said.
// The three values times the factor.
varnel_api::Vector ToVector(const double v[3], double factor = 1.0);
// The unit vector along v, or the fallback when v is no longer than 1e-10.
varnel_api::Vector UnitOr(const varnel_api::Vector& v, const varnel_api::Vector& fallback);
// The same for a v that is also finite; the fallback comes with the message as a warning.
varnel_api::Vector UnitOrWarn(varnel_api::Result& out, const varnel_api::Vector& v,
                              const varnel_api::Vector& fallback, const char* message);
void ScaleVector(const double a[3], double s, double out[3]);
void CrossProduct(const double a[3], const double b[3], double out[3]);
// Equal when every element differs by less than 1e-8; two null arrays are equal, one is not.
bool EqualDoubleArrays(const double* a, const double* b, int n);
// A unit direction perpendicular to p0 - p1; (0, 1, 0) when the points coincide.
void PerpendicularDirection(const double p0[3], const double p1[3], varnel_api::Vector& out);
// Re-expresses each (x, y, z) of the array, as p - origin, in the frame of the three axes, in place.
// Always 0.
int TransformPointsToFrame(varnel_api::Array<double>& points, const varnel_api::Vector& origin,
                           const varnel_api::Vector& xAxis, const varnel_api::Vector& yAxis,
                           const varnel_api::Vector& zAxis);
// The same in the frame of a surface position (Y = Z x X); nothing for a null position.
void SurfacePositionToPoints(varnel_api::Array<double>& points, const varnel60::SurfacePosition* position);

struct Quaternion
{
    double w = 1.0, x = 0.0, y = 0.0, z = 0.0;

    // Rotation about the axis (normalised unless zero) by an angle in degrees, in single precision.
    Quaternion(const varnel_api::Vector& axis, double angleDegrees);
    ~Quaternion() = default;
    // The rotation as a host transform (row-vector form of the rotation matrix, no translation).
    void ToTransf(varnel_api::Transf& out) const;
};

} // namespace rynadapter
