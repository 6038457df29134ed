// The bounds that let the sampling plane search pass over a segment: they
// must hold every point of the segment, or a crossing would be lost.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/seg_plane_bound.h"
#include "support/occt_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The range of n . P(t) + d over 4,001 samples of the segment's range.
void sampled_range(const cedge& s, const double plane[4], double* lo, double* hi)
{
    const bool range = s.t_start != s.t_end;
    const double ts = range ? s.t_start : 0, te = range ? s.t_end : 1;
    *lo = INFINITY, *hi = -INFINITY;
    for (int i = 0; i <= 4000; ++i)
    {
        const point3 p = cedge_seg_point_final(&s, ts + (te - ts) * i / 4000);
        const double f = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
        *lo = std::fmin(*lo, f), *hi = std::fmax(*hi, f);
    }
}

// Unit-normal planes in many directions at several offsets.
std::vector<std::vector<double>> planes()
{
    std::vector<std::vector<double>> out;
    for (int i = 0; i < 40; ++i)
    {
        const double n[3] = {std::cos(0.37 * i) * std::cos(0.23 * i), std::sin(0.37 * i) * std::cos(0.23 * i),
                             std::sin(0.23 * i)};
        for (double d : {-2.0, 0.0, 1.5})
            out.push_back({n[0], n[1], n[2], d});
    }
    return out;
}
} // namespace

TEST(plane_bound, holds_every_point_and_is_exact_on_arcs)
{
    double move[12] = {0.8, 0.6, 0, -0.6, 0.8, 0, 0, 0, 1.5, 1, -2, 0.5};
    double pre[12] = {1, 0, 0.2, 0, 1, 0, 0, 0, 1, 0.3, 0, 0};
    // Arcs short and long, turning either way, over a range and over [0, 1].
    double arcs[4][2] = {{0.4, 2}, {-2.5, 1.5}, {5.9, 3}, {9.5, 0.7}};
    std::vector<cedge> circles;
    for (auto& d : arcs)
    {
        cedge s{};
        s.type = SEG_TRIGCIRCLE;
        s.data = d;
        circles.push_back(s);
        s.t_start = 0.3, s.t_end = 0.9;
        s.xform = move, s.pre_xform = pre;
        circles.push_back(s);
    }
    for (const cedge& s : circles)
        for (const auto& q : planes())
        {
            double lo, hi, slo, shi;
            ASSERT_TRUE(seg_plane_bound(&s, q.data(), &lo, &hi));
            sampled_range(s, q.data(), &slo, &shi);
            // The arc's own extremes: samples reach them to second order.
            EXPECT_NEAR(lo, slo, 1e-5);
            EXPECT_NEAR(hi, shi, 1e-5);
            EXPECT_LE(lo, slo + 1e-12);
            EXPECT_GE(hi, shi - 1e-12);
        }

    occt_curves::rational_bspline b;
    std::vector<cedge> spans = b.segments({0, 0.5, 1, 1.7, 3.2, 4});
    for (size_t i = 0; i < spans.size(); i += 2)
        spans[i].xform = move;
    for (const cedge& s : spans)
        for (const auto& q : planes())
        {
            double lo, hi, slo, shi;
            ASSERT_TRUE(seg_plane_bound(&s, q.data(), &lo, &hi));
            sampled_range(s, q.data(), &slo, &shi);
            EXPECT_LE(lo, slo + 1e-12);
            EXPECT_GE(hi, shi - 1e-12);
        }

    // No bound where the hull or the map does not hold: a span reaching
    // past the knots, a weight that is not positive, a surface under the
    // local point, a replaced z, a type without one.
    const double q[4] = {1, 0, 0, 0};
    double lo, hi;
    cedge past = spans[0];
    past.t_start = -0.5;
    EXPECT_FALSE(seg_plane_bound(&past, q, &lo, &hi));
    b.ctrl[3] = -1;
    EXPECT_FALSE(seg_plane_bound(&spans[0], q, &lo, &hi));
    cedge mapped = circles[0];
    mapped.fixed_z = 1;
    EXPECT_FALSE(seg_plane_bound(&mapped, q, &lo, &hi));
    mapped.fixed_z = 0, mapped.comp = 1;
    EXPECT_FALSE(seg_plane_bound(&mapped, q, &lo, &hi));
    cedge line{};
    EXPECT_FALSE(seg_plane_bound(&line, q, &lo, &hi));
}
