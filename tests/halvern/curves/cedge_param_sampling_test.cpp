// Global parameters and sampling of curved edges.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_param.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_polyline.h"
#include "curves/cedge_pts.h"
#include "runtime/alloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
cedge* unit_steps()
{
    const double pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    return cedge_polyline_3d(pts, 3, 0);
}
} // namespace

TEST(cedge_param, implicit_param_to_segment_ends_and_extrapolation)
{
    cedge* c = unit_steps();
    EXPECT_EQ(cedge_param_to_segment(c, 1).seg, 1);
    EXPECT_DOUBLE_EQ(cedge_param_to_segment(c, 1).t, 1);
    EXPECT_EQ(cedge_param_to_segment(c, 0.25).seg, 0);
    EXPECT_DOUBLE_EQ(cedge_param_to_segment(c, 0.25).t, 0.5);
    EXPECT_DOUBLE_EQ(cedge_param_to_segment(c, 1.1).t, 1.2);
    cedge_free(c);
}

TEST(cedge_param, explicit_ranges_unclamped_and_gaps)
{
    cedge* c = unit_steps();
    c[0].t_start = 0, c[0].t_end = 2, c[1].t_start = 2, c[1].t_end = 4;
    const cedge_seg_param below = cedge_param_to_segment(c, -0.5);
    EXPECT_EQ(below.seg, 0);
    EXPECT_DOUBLE_EQ(below.t, -2);
    EXPECT_EQ(cedge_param_to_segment(c, 0.75).seg, 1);
    EXPECT_DOUBLE_EQ(cedge_param_to_segment(c, 0.75).t, 3);
    EXPECT_EQ(cedge_param_to_segment(c, 0.5).seg, 0);
    double lo, hi;
    cedge_param_domain(c, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    // A gap between the ranges holds no value.
    c[1].t_start = 3;
    EXPECT_EQ(cedge_param_to_segment(c, 0.6).seg, -1);
    cedge_free(c);
}

TEST(cedge_param, foot_point_inside_and_off_both_ends)
{
    cedge* c = unit_steps();
    const double on[3] = {1.5, 0.3, 0}, off[3] = {-1, 0.2, 0}, beyond[3] = {3, 0, 1};
    EXPECT_NEAR(cedge_foot_param(c, 0, on), 0.75, 1e-14);
    EXPECT_TRUE(std::isinf(cedge_foot_param(c, 0, off)));
    EXPECT_TRUE(std::isinf(cedge_foot_param(c, 0, beyond)));
    cedge_free(c);
}

TEST(cedge_param, distance_query_range_refines_interior_points)
{
    cedge* c = unit_steps();
    const double P[3] = {1.25, 0.5, 0};
    cedge_point_rec r{};
    cedge_distance_query_range(&r, c, 1e-12, 1e-12, P);
    EXPECT_EQ(r.seg, 1);
    EXPECT_NEAR(r.p[0], 1.25, 1e-12);
    EXPECT_NEAR(r.p[1], 0, 1e-12);
    cedge_free(c);
}

TEST(cedge_pts, two_unit_lines_by_arc_length)
{
    cedge* c = unit_steps();
    cedge_point_rec* r = cedge_pts(c, nullptr, 5, 0);
    ASSERT_NE(r, nullptr);
    const double x[5] = {0, 0.5, 1, 1.5, 2}, s[5] = {0, 0.25, 0.5, 0.75, 1};
    const int seg[5] = {0, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(r[i].p[0], x[i], 1e-15) << i;
        EXPECT_NEAR(r[i].spare, s[i], 1e-15) << i;
        EXPECT_EQ(r[i].seg, seg[i]) << i;
        EXPECT_EQ(r[i].deriv_flag, 0);
    }
    EXPECT_EQ(r[2].t, 1); // the joint belongs to the first segment
    lib_free(r);
    cedge_free(c);
}

TEST(cedge_pts, mode_flags_counts_and_fallback)
{
    cedge* c = unit_steps();
    struct row
    {
        int n, s_or_t, end_mode;
    } rows[] = {{1, 1, 1}, {2, 1, 0}, {3, 1, 1}, {3, 0, 0}};
    for (const row& w : rows)
    {
        cedge_point_rec* r = cedge_pts(c, nullptr, w.n, w.s_or_t);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r[w.n - 1].deriv_flag, w.end_mode) << w.n;
        EXPECT_DOUBLE_EQ(r[w.n - 1].p[0], 2) << w.n;
        lib_free(r);
    }
    // One explicit and one empty range: sampled by arc length.
    c[0].t_start = 0, c[0].t_end = 2;
    cedge_point_rec* r = cedge_pts(c, nullptr, 3, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[1].deriv_flag, 0);
    EXPECT_DOUBLE_EQ(r[1].p[0], 1);
    lib_free(r);
    cedge_free(c);
}

TEST(cedge_pts, rejects_bad_requests)
{
    cedge* c = unit_steps();
    const double unordered[2] = {0.6, 0.4}, outside[2] = {0.2, 1.5}, nan[1] = {std::nan("")};
    EXPECT_EQ(cedge_pts(c, nullptr, 3, 2), nullptr);
    EXPECT_EQ(cedge_pts(c, nullptr, 0, 0), nullptr);
    EXPECT_EQ(cedge_pts(c, unordered, 4, 0), nullptr);
    EXPECT_EQ(cedge_pts(c, outside, 4, 1), nullptr);
    EXPECT_EQ(cedge_pts(c, nan, 3, 0), nullptr);
    cedge_free(c);
}

TEST(cedge_pts, straight_segment_maps_through_its_xform_alone)
{
    cedge* c = unit_steps();
    static double m[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0};
    c[1].xform = static_cast<double*>(lib_malloc(sizeof m));
    std::copy(m, m + 12, c[1].xform);
    const double v[1] = {0.75};
    cedge_point_rec* r = cedge_pts(c, v, 3, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[1].seg, 1);
    EXPECT_NEAR(r[1].p[0], 5, 1e-15);
    EXPECT_NEAR(r[1].p[1], 1.5, 1e-15);
    lib_free(r);
    cedge_free(c);
}
