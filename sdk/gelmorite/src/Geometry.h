// Curve forms as the entities keep them, shared by the curve calls, the wire bodies and transmit.
#pragma once
#include <vector>

#include "Kernel.h"

namespace gelmorite
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// The session precision (GK_SESSION_ask_precision).
constexpr double kPrecision = 1.0e-8;

// Standard forms into entities: false, with the reason, for a form the kernel does not accept.
// Lines keep location and direction; circles centre, axis, reference and radius; ellipses the same with two
// radii. B-curves keep {degree, vertices, dimension, rational, periodic, closed, self-intersection, distinct
// knot count, multiplicities...} in ints and the vertices followed by the distinct knots in values.
bool MakeLine(const gk_line_sf_t& sf, Entity& e, const char*& why);
bool MakeCircle(const gk_circle_sf_t& sf, Entity& e, const char*& why);
bool MakeEllipse(const gk_ellipse_sf_t& sf, Entity& e, const char*& why);
bool MakeBCurve(const gk_bcurve_sf_t& sf, Entity& e, const char*& why);

bool IsPeriodicCurve(const Entity& curve);
void CurveInterval(const Entity& curve, double interval[2]);
void EvalCurve(const Entity& curve, double t, double point[3]);
// The interval lies where the curve is defined (a periodic curve's is at most one period long).
bool IntervalFits(const Entity& curve, const double interval[2]);

// A B-curve's fields, read out of its entity.
struct BCurveView
{
    explicit BCurveView(const Entity& e);
    int degree, count, dim;
    std::vector<double> knots; // the full knot vector
    std::vector<double> points; // homogeneous, four per vertex
};
} // namespace gelmorite
