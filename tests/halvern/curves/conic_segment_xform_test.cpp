// Placement of planar conic segments between two points.
#include "curves/conic_segment_xform.h"
#include "runtime/alloc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Local coordinates of the space vector v under the orthonormal map m.
void local(const double* m, const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[0] * m[3 * i] + v[1] * m[3 * i + 1] + v[2] * m[3 * i + 2];
}
} // namespace

TEST(conic_segment_xform, planar_mode_in_z0_is_the_balancing_rotation)
{
    const double P[6] = {0, 0, 0, 2, 0, 0}, T[6] = {1, 1, 0, 1, -1, 0};
    double* m = conic_segment_xform(P, T, nullptr, 1);
    ASSERT_NE(m, nullptr);
    const double id[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(m[i], id[i], 1e-15) << i;
    lib_free(m);
}

TEST(conic_segment_xform, tangents_are_balanced_in_the_local_plane)
{
    const double P[6] = {1, 2, 3, 4, 0, 5}, T[6] = {1, 1, 0.5, 0.5, -1, 1};
    const double N[6] = {0, 0, 1, 0, 0, 1};
    struct row
    {
        const double* normals;
        int planar, zero_axis;
    } rows[] = {{nullptr, 1, 2}, {nullptr, 0, 1}, {N, 1, 1}};
    for (const row& r : rows)
    {
        double* m = conic_segment_xform(P, T, r.normals, r.planar);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m[9], 1);
        // Local coordinates of the chord and of both tangents.
        const double chord[3] = {3, -2, 2};
        double c[3], a[3], b[3];
        local(m, chord, c);
        local(m, T, a);
        local(m, T + 3, b);
        EXPECT_GT(c[0], 0);
        // Balanced: in the conic's plane the two tangents make equal and
        // opposite angles with the local x axis.
        const int k = r.zero_axis == 2 ? 1 : 2;
        EXPECT_NEAR(std::atan2(a[k], a[0]), -std::atan2(b[k], b[0]), 1e-12);
        lib_free(m);
    }
}

TEST(conic_segment_xform, degenerate_input_gives_null_or_a_finite_frame)
{
    const double same[6] = {1, 1, 1, 1, 1, 1}, T[6] = {1, 0, 0, 1, 0, 0}, zero[6] = {0, 0, 0, 1, 0, 0};
    const double P[6] = {0, 0, 0, 1, 0, 0}, nan[6] = {0, 0, 0, NAN, 0, 0};
    EXPECT_EQ(conic_segment_xform(same, T, nullptr, 1), nullptr);
    EXPECT_EQ(conic_segment_xform(P, zero, nullptr, 1), nullptr);
    EXPECT_EQ(conic_segment_xform(nan, T, nullptr, 0), nullptr);
    // Tangents along the chord: a straight segment in any plane through it.
    for (int planar = 0; planar < 2; ++planar)
    {
        double* m = conic_segment_xform(P, T, nullptr, planar);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(std::isfinite(m[i]));
        EXPECT_NEAR(std::fabs(m[0]), 1, 1e-12); // local x along the chord
        lib_free(m);
    }
}
