/*
 * Turns the direction between two points into a pair of perpendicular vectors of chosen lengths,
 * by rotating vectors laid on the x and y axes. A table of unit circle points stands beside it.
 */
#include "pmi_tess/LeaderAxes.h"

#include <cmath>

namespace rynadapter
{

// Index is degrees / 15, so 90 degrees is entry 6, (0, 1). Entry 24 repeats entry 0, letting a
// loop join i to i + 1 without wrapping.
const double kUnitCircle15[25][2] = {
    {1.0, 0.0},           {0.965925826, 0.258819045},   {0.866025404, 0.5},   {0.707106781, 0.707106781},
    {0.5, 0.866025404},   {0.258819045, 0.965925826},   {0.0, 1.0},           {-0.258819045, 0.965925826},
    {-0.5, 0.866025404},  {-0.707106781, 0.707106781},  {-0.866025404, 0.5},  {-0.965925826, 0.258819045},
    {-1.0, 0.0},          {-0.965925826, -0.258819045}, {-0.866025404, -0.5}, {-0.707106781, -0.707106781},
    {-0.5, -0.866025404}, {-0.258819045, -0.965925826}, {0.0, -1.0},          {0.258819045, -0.965925826},
    {0.5, -0.866025404},  {0.707106781, -0.707106781},  {0.866025404, -0.5},  {0.965925826, -0.258819045},
    {1.0, 0.0},
};

void LeaderAxes(const double* from, const double* to, double alongLength, double acrossLength,
                varnel_api::Vector& along, varnel_api::Vector& across)
{
    // Coinciding points give atan2(0, 0) = 0, so the figure then lies along the x axis.
    const float angle = std::atan2(static_cast<float>(to[1] - from[1]), static_cast<float>(to[0] - from[0]));
    const float c = std::cos(angle), s = std::sin(angle);
    const double rows[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const varnel_api::Transf turn = varnel_api::Transf::FromMatrix4x4(rows);
    along = varnel_api::Vector(alongLength, 0.0, 0.0);
    across = varnel_api::Vector(0.0, acrossLength, 0.0);
    along *= turn;
    across *= turn;
}

} // namespace rynadapter
