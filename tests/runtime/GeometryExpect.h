/*
 * Compares points coordinate by coordinate with an absolute tolerance, and frames by passing the
 * origin and the three axes to the point overload. The checks are EXPECTs, so one failure does not
 * hide the others.
 */
#pragma once

// Comparisons of points and frames within rounding, for the geometry tests.

#include "runtime/ParamPlane.h"

#include <gtest/gtest.h>

inline void ExpectNear(const BasePoint3D<double>& actual, const BasePoint3D<double>& expected,
                       double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

inline void ExpectNear(const BaseParamPlane<double>& actual, const BaseParamPlane<double>& expected,
                       double tol = 1e-12)
{
    ExpectNear(actual.origin, expected.origin, tol);
    ExpectNear(actual.xaxis, expected.xaxis, tol);
    ExpectNear(actual.yaxis, expected.yaxis, tol);
    ExpectNear(actual.zaxis, expected.zaxis, tol);
}
