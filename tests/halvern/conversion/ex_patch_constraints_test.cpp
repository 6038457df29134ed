#include <gtest/gtest.h>

#include "conversion/boundary_reflection.h"
#include "conversion/coefficient_nets.h"
#include "conversion/ex_patch_constraints.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "support/patch_eval.h"
#include "support/star_mesh.h"

TEST(ExPatchConstraints, SystemSizes)
{
    EXPECT_EQ(ex_patch_degree(9, 0), 4);
    EXPECT_EQ(ex_patch_constraint_rows(9, 0), 279);
    EXPECT_EQ(ex_patch_degree(10, 0), 5);
    EXPECT_EQ(ex_patch_constraint_rows(10, 0), 370);
    EXPECT_EQ(ex_patch_degree(3, 1), 4);
    EXPECT_EQ(ex_patch_constraint_rows(3, 1), 92);
    EXPECT_EQ(ex_patch_degree(12, 1), 4);
}

// A planar star gives planar patches that all start at one point; degree 5
// from valence 10 on.
TEST(ExPatchConstraints, PlanarStarAndSharedCentre)
{
    for (int n : {9, 10})
    {
        const star_mesh s = make_star_mesh(n, 3, false, true);
        double*** set = ex_patch_constraint_system(s.mesh.get(), 0, n, 0);
        ASSERT_TRUE(set) << n;
        ASSERT_EQ(hvec_size(set), uint64_t(n));
        const int d = ex_patch_degree(n, 0);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(hvec_size(set[i][0]), uint64_t((d + 1) * (d + 1)));
            EXPECT_EQ(hvec_header_of(set[i][2])->extra1, d);
            for (int a = 0; a < (d + 1) * (d + 1); ++a)
                EXPECT_EQ(set[i][2][a], 0.0);
            EXPECT_LT(distance(patch_point(set[i], 0, 0), patch_point(set[0], 0, 0)), 1e-12);
        }
        patch_set_free(set);
    }
    const star_mesh curved = make_star_mesh(11, 3);
    double*** set = ex_patch_constraint_system(curved.mesh.get(), 0, 11, 0);
    ASSERT_TRUE(set);
    for (int i = 1; i < 11; ++i)
        EXPECT_LT(distance(patch_point(set[i], 0, 0), patch_point(set[0], 0, 0)), 1e-12);
    patch_set_free(set);
}

// Boundary mode on a reflected fan: the vertex argument has no influence,
// the two outer patches follow the boundary curves, and n below 3 fails.
TEST(ExPatchConstraints, BoundaryModeOnReflectedFan)
{
    const star_mesh s = make_star_mesh(3, 3, true);
    tri_mesh* reflected = reflect_control_points_at_boundary(s.mesh.get(), 0);
    ASSERT_TRUE(reflected);
    double*** a = ex_patch_constraint_system(reflected, 18, 3, 1);
    double*** b = ex_patch_constraint_system(reflected, 5, 3, 1);
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 25; ++k)
                EXPECT_EQ(a[i][c][k], b[i][c][k]);
    // The boundary curve B: the cubic B-spline of P[17], P[18], P[19], P[20].
    const double(*P)[3] = reflected->verts;
    for (double t : {0.0, 0.5, 1.0})
    {
        const double w[4] = {std::pow(1 - t, 3) / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                             (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
        vec3 curve{0, 0, 0};
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c)
                curve[size_t(c)] += w[k] * P[17 + k][c];
        EXPECT_LT(distance(patch_point(a[2], 0, t), curve), 1e-12);
    }
    patch_set_free(a);
    patch_set_free(b);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ex_patch_constraint_system(reflected, 18, 2, 1), nullptr);
    EXPECT_EQ(ex_patch_constraint_system(s.mesh.get(), 0, 2, 0), nullptr);
    testing::internal::GetCapturedStderr();
    tri_mesh_destroy(reflected, TM_FREE_ALL);
}
