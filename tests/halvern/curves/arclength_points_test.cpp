// Positions at given arc lengths along one segment.
#include "curves/arclength_points.h"
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_point_rec.h"
#include "numerics/accurate_integral.h"
#include "support/segment_fixtures.h"

#include <gtest/gtest.h>

using namespace segment_fixtures;

namespace
{
double length_to(const cedge& s, double t)
{
    return accurate_integral(arclength_integrand_seg, nullptr, &s, nullptr, 0, t, 1e-15, 1e-15);
}
} // namespace

TEST(ArclengthPoints, LengthsOfEveryCurvedType)
{
    fixtures f;
    for (const auto& item : regular_items(f))
    {
        cedge s = item.seg;
        if (s.type == SEG_LIN || s.type == SEG_FUNCTION)
            continue; // lines are spaced by their callers; the helix's stored ends coincide
        const double L = cedge_seg_arclength(&s);
        const double values[5] = {0, 0.2 * L, 0.5 * L, 0.93 * L, L};
        cedge_point_rec out[5];
        compute_pts_at_arclength_values_smallN(&s, values, 5, out);
        EXPECT_EQ(out[0].t, 0) << item.name;
        EXPECT_EQ(out[4].t, 1) << item.name;
        for (int j = 0; j < 5; ++j)
        {
            EXPECT_NEAR(length_to(s, out[j].t), values[j], 1e-10 * L) << item.name << " " << j;
            EXPECT_EQ(out[j].spare, values[j]);
            EXPECT_EQ(out[j].deriv_flag, 0);
            double p[3];
            cedge_seg_point(p, &s, out[j].t);
            EXPECT_EQ(out[j].p[0], p[0]);
        }
    }
}

TEST(ArclengthPoints, TableNodesAndMissingPanelCount)
{
    double trig[2] = {1, 2};
    cedge arc = segment(SEG_TRIGCIRCLE, {2, 0, 0}, {0, 2, 0}, trig);
    const double L = cedge_seg_arclength(&arc);
    ASSERT_EQ(arc.arclen_panels, 2);
    // The panel boundary t = 0.5 lies at exactly half the length.
    const double half = L / 2;
    cedge_point_rec out;
    compute_pts_at_arclength_values_smallN(&arc, &half, 1, &out);
    EXPECT_NEAR(out.t, 0.5, 1e-15);

    // A length cached without its panel count still finds its points.
    cedge cached = arc;
    cached.arclen_panels = 0;
    compute_pts_at_arclength_values_smallN(&cached, &half, 1, &out);
    EXPECT_NEAR(out.t, 0.5, 1e-13);
}

TEST(ArclengthPoints, NoConvergenceKeepsTheBestIterate)
{
    // A segment that does not move: no start converges; the answer stays in
    // the segment's range.
    cedge still = segment(SEG_BSPLINE, {0, 0, 0}, {1, 0, 0});
    const double s = 0.5;
    cedge_point_rec out;
    testing::internal::CaptureStderr();
    compute_pts_at_arclength_values_smallN(&still, &s, 1, &out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "compute_pts_at_arclength_values_smallN(): didn't converge using 11 initial guesses\n");
    EXPECT_GE(out.t, 0);
    EXPECT_LE(out.t, 1);
    EXPECT_EQ(out.spare, 0.5);
}
