#pragma once
// A host vector compared component by component.
#include <gtest/gtest.h>

#include "varnel/Geometry.h"

inline void ExpectVector(const varnel_api::Vector& v, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(v.X(), x);
    EXPECT_DOUBLE_EQ(v.Y(), y);
    EXPECT_DOUBLE_EQ(v.Z(), z);
}
