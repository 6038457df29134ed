// Unit normals and curvature triples of spheres, planes and offsets.
#include "support/surface_fixtures.h"
#include "surfaces/surface_normal.h"
#include "surfaces/surface_point.h"
#include "support/infinity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace surface_fixtures;

namespace
{
TEST(SurfaceNormal, SphereCurvesAwayFromItsOutwardNormal)
{
    const double R = 2.0;
    sfcdata* s = sphere(R);
    double n[3], curv[3];
    const point3 p = sfcdata_eval(ref(s), n, curv, 0.4, 0.3);
    EXPECT_NEAR(n[0] * R, p.x, 1e-12);
    EXPECT_NEAR(n[2] * R, p.z, 1e-12);
    EXPECT_NEAR(curv[0], -1 / R, 1e-12);
    EXPECT_NEAR(curv[1], 0, 1e-12);
    EXPECT_NEAR(curv[2], -1 / R, 1e-12);

    // Curvature asked without a normal: the point only.
    curv[0] = 7;
    EXPECT_NEAR(sfcdata_eval(ref(s), nullptr, curv, 0.4, 0.3).x, p.x, 1e-15);
    EXPECT_EQ(curv[0], 7);
    sfcdata_free(s);
}

TEST(SurfaceNormal, MirroredFrameReversesTheNormal)
{
    const double mirror[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};
    sfcdata* plain = coeff_patch(cubic_arrays());
    sfcdata* mirrored = coeff_patch(cubic_arrays(), mirror);
    double a[3], b[3], ca[3], cb[3];
    sfcdata_eval(ref(plain), a, ca, 0.3, 0.2);
    sfcdata_eval(ref(mirrored), b, cb, 0.3, 0.2);
    // The mirror image of the normal: the frame flips the cross product,
    // the orientation test turns it back.
    EXPECT_NEAR(b[0], a[0], 1e-12);
    EXPECT_NEAR(b[1], a[1], 1e-12);
    EXPECT_NEAR(b[2], -a[2], 1e-12);
    // Measured along the mirrored normal, the bending keeps its sign.
    EXPECT_NEAR(ca[0] * ca[2] - ca[1] * ca[1], cb[0] * cb[2] - cb[1] * cb[1], 1e-10);
    sfcdata_free(plain);
    sfcdata_free(mirrored);
}

TEST(SurfaceNormal, OffsetOfASphereIsTheLargerSphere)
{
    const double R = 2.0;
    for (double d : {0.5, -0.5})
    {
        SCOPED_TRACE(d);
        sfcdata* s = offset_of(sphere(R), d);
        double n[3], curv[3];
        const point3 p = sfcdata_eval(ref(s), n, curv, 0.9, -0.4);
        EXPECT_NEAR(std::hypot(p.x, p.y, p.z), R + d, 1e-12);
        EXPECT_NEAR(p.x, (R + d) * n[0], 1e-12);
        EXPECT_NEAR(curv[0], 1 / (R + d), 1e-9);
        EXPECT_EQ(curv[1], 0);
        EXPECT_NEAR(curv[2], 1 / (R + d), 1e-9);
        // The dispatch places the offset point where the evaluation does.
        const point3 q = sfcdata_point(ref(s), nullptr, nullptr, 0.9, -0.4);
        EXPECT_NEAR(q.y, p.y, 1e-14);
        sfcdata_free(s);
    }
}

TEST(SurfaceNormal, OffsetAtTheFocalDistanceHasNoFiniteCurvature)
{
    sfcdata* s = offset_of(sphere(2.0), -2.0);
    double n[3], curv[3];
    sfcdata_eval(ref(s), n, curv, 0.9, -0.4);
    EXPECT_EQ(curv[0], inf);
    EXPECT_EQ(curv[2], inf);
    EXPECT_FALSE(std::isnan(curv[1]));
    sfcdata_free(s);
}

TEST(SurfaceNormal, PrincipalCurvatures)
{
    // A flat patch: no curvature, directions along the tangent frame.
    sfcdata* flat = coeff_patch(
        {bipoly_of(1, 1, {1, 0, 0, 0}), bipoly_of(1, 1, {0, 0, 0, 1}), bipoly_of(1, 1, {0, 0, 0, 0})});
    double d1[6], d2[9], dirs[6];
    sfcdata_point(ref(flat), d1, d2, 0.2, 0.3);
    point2 k = surface_principal_curvatures(d1, d2, dirs);
    EXPECT_EQ(k.x, 0);
    EXPECT_EQ(k.y, 0);
    EXPECT_NEAR(std::hypot(dirs[0], dirs[1], dirs[2]), 1, 1e-15);
    EXPECT_NEAR(dirs[0] * dirs[3] + dirs[1] * dirs[4] + dirs[2] * dirs[5], 0, 1e-15);
    sfcdata_free(flat);

    // The saddle z = u v at the origin: curvatures +-1 along the diagonals.
    sfcdata* saddle = bilinear_patch();
    sfcdata_point(ref(saddle), d1, d2, 0, 0);
    k = surface_principal_curvatures(d1, d2, dirs);
    EXPECT_NEAR(k.x, 1, 1e-12);
    EXPECT_NEAR(k.y, -1, 1e-12);
    EXPECT_NEAR(std::fabs(dirs[0]), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::fabs(dirs[1]), std::sqrt(0.5), 1e-12);
    sfcdata_free(saddle);

    // Second derivatives that are not finite.
    std::fill(d2, d2 + 9, inf);
    k = surface_principal_curvatures(d1, d2, dirs);
    EXPECT_EQ(k.x, inf);
    EXPECT_EQ(k.y, 0);
}
} // namespace
