// Comparing points of the curve and surface tests coordinate by coordinate.
#pragma once

#include "numerics/geom.h"

#include <gtest/gtest.h>

#include <string>

inline void expect_points_near(point3 a, point3 b, double tol, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}
