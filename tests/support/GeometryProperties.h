#pragma once
// What tests of construction geometry look at: a property of a geometry's group, vectors within 1e-12.
#include <gtest/gtest.h>

#include "varnel/Geometry.h"
#include "varnel60/Schema.h"

namespace geometry_checks
{
// The first property of the class in the geometry's property group, or null.
template <typename P> P* PropertyOf(varnel60::Geometry* g)
{
    varnel60::PropertyGroup* group = g ? g->GetPropertyGroup() : nullptr;
    for (std::size_t i = 0; group && i < group->NumberOfProperties(); ++i)
        if (P* found = P::Cast(group->GetProperty(i)))
            return found;
    return nullptr;
}

inline void ExpectVector(const varnel_api::Vector& actual, const varnel_api::Vector& expected, const char* what)
{
    EXPECT_TRUE(varnel_api::Vector::Equal(actual, expected, 1e-12))
        << what << ": " << actual.X() << " " << actual.Y() << " " << actual.Z();
}
} // namespace geometry_checks
