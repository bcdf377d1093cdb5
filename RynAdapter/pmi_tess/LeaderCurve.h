#pragma once
#include <cstddef>

#include "varnel/Containers.h"
#include "varnel60/Schema.h"

namespace rynadapter
{

// A leader's polyline as x, y, z triples whatever its dimension: a 2D curve is read with z 0 and written
// back as pairs. Curves of other dimensions are not read.
class LeaderCurve
{
public:
    // False when the leader has no polyline curve, or one whose dimension is neither 2 nor 3 (an unset
    // dimension counts as 3).
    bool Read(const varnel60::Ann3DLeader* leader);

    std::size_t Count() const { return m_xyz.Count() / 3; }
    const double* Point(std::size_t i) const { return &m_xyz[3 * i]; }
    const varnel_api::Array<double>& Values() const { return m_xyz; }
    int Dimension() const { return m_dimension; }

    // Replaces the curve's points by these triples, in the curve's dimension.
    void Write(const varnel_api::Array<double>& xyz) const;

    // The dimension the leader's curve is read in: 2, 3, or 0 when it is neither.
    static int DimensionOf(const varnel60::PolyLine& line);

private:
    varnel60::PolyLine* m_line = nullptr;
    int m_dimension = 3;
    varnel_api::Array<double> m_xyz;
};

} // namespace rynadapter
