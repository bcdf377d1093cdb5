#pragma once
#include "varnel/Geometry.h"

namespace rynadapter
{

// (cos, sin) of 0, 15, ..., 360 degrees to nine decimals.
extern const double kUnitCircle15[25][2];

// Figures drawn on a leader: `along` runs from `from` towards `to`, `across` a quarter turn anticlockwise
// from it; their lengths are the given ones (a negative length along turns it away). The angle is taken in
// single precision, in the plane z = 0.
void LeaderAxes(const double* from, const double* to, double alongLength, double acrossLength,
                varnel_api::Vector& along, varnel_api::Vector& across);

} // namespace rynadapter
