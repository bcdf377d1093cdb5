/*
 * Helpers that let the leader tests state curves as flat lists of coordinates: AddLeader puts such
 * a list into a display, CurveValues reads it back after the frame has changed it, and
 * ExpectValues compares the two.
 */
#pragma once
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "varnel/Containers.h"
#include "varnel60/Schema.h"

namespace rynadapter::test
{

// A leader of the display whose curve holds these values in that dimension.
inline varnel60::Ann3DLeader* AddLeader(varnel60::Ann3DDisplay& display, const std::vector<double>& values,
                                        int dimension = 3,
                                        const varnel60::eAnn3DArrow& arrow = varnel60::eAnn3DArrowUnset)
{
    varnel60::Ann3DLeader* leader = display.AddLeader();
    varnel60::PolyLine* line = leader->AddCurve();
    line->SetDimension(dimension);
    varnel_api::Array<double> points;
    for (double v : values)
        points.Append(v);
    line->SetPoints(points);
    // An unset arrow is not passed on, so the leader really has no arrow type and HasArrowType can
    // be tested.
    if (!arrow.IsUnset())
        leader->SetArrowType(arrow);
    return leader;
}

inline std::vector<double> CurveValues(const varnel60::Ann3DLeader* leader)
{
    const varnel60::PolyLine* line = leader ? leader->GetCurve() : nullptr;
    // A null leader and one without a curve both give an empty list.
    if (!line)
        return {};
    const varnel_api::Array<double> values = line->GetPoints();
    return {values.begin(), values.end()};
}

inline void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                         double tolerance = 1e-9)
{
    // Stops this function when the sizes differ, so the loop never reads past the end of actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

} // namespace rynadapter::test
