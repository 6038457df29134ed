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

#include "conversion/ex_solve_cache.h"
#include "runtime/alloc.h"

#include <cerrno>

namespace
{
// The largest difference between two patch sets' coefficients.
double set_difference(double*** a, double*** b, int n, int d)
{
    double worst = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < (d + 1) * (d + 1); ++c)
                worst = std::max(worst, std::fabs(a[i][k][c] - b[i][k][c]));
    return worst;
}

// The largest gap between neighbouring patches along the spokes from the
// vertex: patch i at (0, t) and patch i + 1 at (t, 0).
double spoke_gap(double*** set, int n)
{
    double worst = 0;
    for (int i = 0; i < n; ++i)
        for (double t : {0.25, 0.5, 0.75, 1.0})
            worst = std::max(worst, distance(patch_point(set[i], 0, t), patch_point(set[(i + 1) % n], t, 0)));
    return worst;
}
} // namespace

// Within a scope the systems of one valence are solved once, as weights:
// a second vertex of that valence (another star) gets the patches its own
// direct solve gives, within that solve's accuracy: its elimination in
// doubles leaves reduced entries of up to 1e-11 that its tolerance sets to
// 0, which moves its patches by about 6e-9 of their size at valence 12,
// while the weights (one frequency at a time) meet the constraints to
// rounding; neighbouring patches still meet along the spokes.  Far from the origin the direct
// solve's tolerance grows with the coordinates past what the weights were
// built for; those vertices are solved directly, with the same result.
TEST(ExPatchConstraints, SharedSolvesGiveTheDirectPatches)
{
    for (int n : {9, 12})
        for (double offset : {0.0, 3e8})
        {
            const int d = ex_patch_degree(n, 0);
            const star_mesh first = make_star_mesh(n, 3), second = make_star_mesh(n, 3);
            for (int32_t v = 0; v < second.mesh->numv; ++v)
                for (int k = 0; k < 3; ++k)
                    second.mesh->verts[v][k] = 1.5 * second.mesh->verts[v][k] + offset + 0.25 * k;
            double*** direct = ex_patch_constraint_system(second.mesh.get(), 0, n, 0);
            ASSERT_TRUE(direct);
            {
                const ex_solve_scope scope;
                double*** warm = ex_patch_constraint_system(first.mesh.get(), 0, n, 0);
                double*** shared = ex_patch_constraint_system(second.mesh.get(), 0, n, 0);
                ASSERT_TRUE(warm && shared) << n;
                double scale = 1;
                for (int i = 0; i < n; ++i)
                    for (int k = 0; k < 3; ++k)
                        for (int c = 0; c < (d + 1) * (d + 1); ++c)
                            scale = std::max(scale, std::fabs(direct[i][k][c]));
                EXPECT_LT(set_difference(shared, direct, n, d), 1e-8 * scale) << n << ", offset " << offset;
                EXPECT_LT(spoke_gap(shared, n), 1e-13 * scale) << n << ", offset " << offset;
                patch_set_free(warm);
                patch_set_free(shared);
            }
            patch_set_free(direct);
        }
}
