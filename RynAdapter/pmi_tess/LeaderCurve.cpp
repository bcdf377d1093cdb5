/*
 * Presents a polyline of pairs or triples as triples, and puts edited triples back in the curve's
 * own dimension. Read keeps a pointer to the curve for Write, so the curve must outlive this
 * object, and Write belongs after a Read that returned true. For a 2D curve Write drops z.
 */
#include "pmi_tess/LeaderCurve.h"

namespace rynadapter
{

int LeaderCurve::DimensionOf(const varnel60::PolyLine& line)
{
    if (!line.HasDimension())
        return 3;
    const int dimension = line.GetDimension();
    return dimension == 2 || dimension == 3 ? dimension : 0;
}

bool LeaderCurve::Read(const varnel60::Ann3DLeader* leader)
{
    m_line = leader ? leader->GetCurve() : nullptr;
    m_xyz.Clear();
    if (!m_line)
        return false;
    m_dimension = DimensionOf(*m_line);
    if (m_dimension == 0)
        return false;
    const varnel_api::Array<double> values = m_line->GetPoints();
    if (m_dimension == 3)
    {
        m_xyz = values;
        // An incomplete last point is dropped: 7 values become 6, two points.
        m_xyz.Resize(values.Count() / 3 * 3);
        return true;
    }
    m_xyz.Reserve(values.Count() / 2 * 3);
    for (std::size_t i = 0; i + 1 < values.Count(); i += 2)
    {
        m_xyz.Append(values[i]);
        m_xyz.Append(values[i + 1]);
        m_xyz.Append(0.0);
    }
    return true;
}

void LeaderCurve::Write(const varnel_api::Array<double>& xyz) const
{
    if (!m_line)
        return;
    if (m_dimension == 3)
    {
        m_line->SetPoints(xyz);
        return;
    }
    varnel_api::Array<double> pairs;
    pairs.Reserve(xyz.Count() / 3 * 2);
    for (std::size_t i = 0; i + 2 < xyz.Count(); i += 3)
    {
        pairs.Append(xyz[i]);
        pairs.Append(xyz[i + 1]);
    }
    m_line->SetPoints(pairs);
}

} // namespace rynadapter
