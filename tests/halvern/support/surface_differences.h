// Checks the first and second partial derivatives that sfcdata_point gives
// against central differences of its points and first derivatives.
#pragma once

#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

namespace surface_differences
{
// Step 1e-5; tol1 bounds the first, tol2 the second derivatives' errors.
// Both differences of S_uv (of S_u in v and of S_v in u) are checked.
inline void expect_derivs_match_differences(const typed_data* t, double u, double v, double tol1, double tol2)
{
    constexpr double h = 1e-5;
    double d1[6], d2[9], a[6], b[6], c[6], d[6];
    sfcdata_point(t, d1, d2, u, v);
    const point3 pu0 = sfcdata_point(t, a, nullptr, u - h, v), pu1 = sfcdata_point(t, b, nullptr, u + h, v);
    const point3 pv0 = sfcdata_point(t, c, nullptr, u, v - h), pv1 = sfcdata_point(t, d, nullptr, u, v + h);
    const double fu[3] = {pu1.x - pu0.x, pu1.y - pu0.y, pu1.z - pu0.z};
    const double fv[3] = {pv1.x - pv0.x, pv1.y - pv0.y, pv1.z - pv0.z};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(d1[k], fu[k] / (2 * h), tol1) << k;
        EXPECT_NEAR(d1[3 + k], fv[k] / (2 * h), tol1) << k;
        EXPECT_NEAR(d2[k], (b[k] - a[k]) / (2 * h), tol2) << k;
        EXPECT_NEAR(d2[3 + k], (b[3 + k] - a[3 + k]) / (2 * h), tol2) << k;
        EXPECT_NEAR(d2[3 + k], (d[k] - c[k]) / (2 * h), tol2) << k;
        EXPECT_NEAR(d2[6 + k], (d[3 + k] - c[3 + k]) / (2 * h), tol2) << k;
    }
}
} // namespace surface_differences
