// The nearest point of a curved edge to a given point.
#include "curves/cedge.h"
#include "curves/cedge_distance_query.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "support/infinity.h"
#include "support/segment_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace segment_fixtures;

namespace
{
// A parabola y = x^2 over x from 0 to 1, then a half circle of radius 0.5
// about (1.5, 1) run clockwise from (1, 1) to (2, 1).
struct two_segments
{
    double parabola[3] = {1, 0, 0};
    double half[2] = {-std::numbers::pi, 0.5};
    double to_centre[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 1.5, 1, 0}; // mirror in x about the centre
    cedge segs[2];

    two_segments()
    {
        segs[0] = segment(SEG_POLY, {0, 0, 0}, {1, 1, 0}, parabola, 3, 1);
        segs[1] = segment(SEG_TRIGCIRCLE, {1, 1, 0}, {2, 1, 0}, half);
        segs[1].xform = to_centre;
        for (int i = 0; i < 2; ++i)
        {
            segs[i].idx = i;
            segs[i].last = 1;
        }
    }

    // The nearest of 20001 samples per segment.
    double brute_distance(point3 P) const
    {
        double best = inf;
        for (const cedge& s : segs)
            for (int i = 0; i <= 20000; ++i)
                best = std::min(best, point3_distance(P, final_at(s, i / 20000.0)));
        return best;
    }
};

double distance(const cedge_point_rec& r, point3 P)
{
    return point3_distance({r.p[0], r.p[1], r.p[2]}, P);
}
} // namespace

TEST(CedgeDistanceQuery, PointOnTheCurveByNewton)
{
    two_segments c;
    for (int seg : {0, 1})
    {
        const point3 on = final_at(c.segs[seg], 0.37);
        cedge_point_rec r;
        cedge_distance_query(&r, c.segs, -1, on.x, on.y, on.z, 1e-12, 1e-10, -1, 0);
        EXPECT_EQ(r.deriv_flag, 1);
        EXPECT_EQ(r.seg, seg);
        EXPECT_NEAR(r.t, 0.37, 1e-9);
        EXPECT_LT(distance(r, on), 1e-12);
    }
}

TEST(CedgeDistanceQuery, NearestOfNewtonAndTheSamplesAgreesWithBruteForce)
{
    two_segments c;
    const point3 points[] = {{0.3, 0.5, 0}, {1.6, 0.2, 0.3}, {1.5, 1.4, 0}, {0.9, -0.4, -1}, {2.4, 1.1, 0}};
    for (const point3& P : points)
        for (int mode : {0, 1})
        {
            cedge_point_rec r;
            cedge_distance_query(&r, &c.segs[1], mode, P.x, P.y, P.z, 1e-12, 1e-10, -1, 0);
            const std::string what = "mode " + std::to_string(mode) + " at " + std::to_string(P.x);
            EXPECT_EQ(r.deriv_flag, 1) << what;
            EXPECT_NEAR(distance(r, P), c.brute_distance(P), 1e-8) << what;
            const point3 again = final_at(c.segs[r.seg], r.t);
            EXPECT_NEAR(point3_distance(again, {r.p[0], r.p[1], r.p[2]}), 0, 1e-12) << what;
        }
}

TEST(CedgeDistanceQuery, BeyondTheStartTheSamplingFindsTheEnd)
{
    two_segments c;
    cedge_point_rec r;
    cedge_distance_query(&r, c.segs, 0, -3, -1, 0, 1e-12, 1e-10, -1, 0);
    EXPECT_EQ(r.seg, 0);
    EXPECT_EQ(r.t, 0);
    EXPECT_EQ(r.p[0], 0);
    EXPECT_EQ(r.p[1], 0);
}

TEST(CedgeDistanceQuery, NewtonOnlyWithEveryStartDiverging)
{
    cedge line = segment(SEG_LIN, {0, 0, 0}, {1, 0, 0});
    cedge_point_rec r;
    cedge_distance_query(&r, &line, -1, 100, 1, 0, 1e-12, 1e-10, -1, 0);
    EXPECT_EQ(r.p[0], inf);
    EXPECT_EQ(r.deriv_flag, 0);
    EXPECT_EQ(r.t, 0);
    // The fallback still finds the end.
    cedge_distance_query(&r, &line, 0, 100, 1, 0, 1e-12, 1e-10, -1, 0);
    EXPECT_EQ(r.p[0], 1);
    EXPECT_EQ(r.t, 1);
}

TEST(CedgeDistanceQuery, OneStartOrThree)
{
    // Three quarters of the unit circle from (1, 0); for a point below the
    // centre Newton from t = 0 settles on the far side of the circle, which
    // the end points outbid, while the default starts also try the middle
    // and the end.
    double arc[2] = {1.5 * std::numbers::pi, 1};
    cedge c = segment(SEG_TRIGCIRCLE, {1, 0, 0}, {0, -1, 0}, arc);
    const point3 P{-0.2, -0.3, 0};
    cedge_point_rec one, three;
    cedge_distance_query(&one, &c, -1, P.x, P.y, P.z, 1e-12, 1e-10, 0, 0);
    cedge_distance_query(&three, &c, -1, P.x, P.y, P.z, 1e-12, 1e-10, -1, 0);
    ASSERT_EQ(three.deriv_flag, 1);
    const double nearest = 1 - std::hypot(P.x, P.y);
    EXPECT_NEAR(distance(three, P), nearest, 1e-12);
    EXPECT_TRUE(one.p[0] == inf || distance(one, P) > nearest + 1e-3);
}

TEST(CedgeDistanceQuery, MarginLetsNewtonReachBeyondTheEnds)
{
    cedge line = segment(SEG_LIN, {0, 0, 0}, {1, 0, 0});
    cedge_point_rec r;
    cedge_distance_query(&r, &line, -1, 1.05, 1, 0, 1e-12, 1e-10, -1, 0.1);
    EXPECT_EQ(r.deriv_flag, 1);
    EXPECT_NEAR(r.t, 1.05, 1e-12);
    EXPECT_NEAR(r.p[0], 1.05, 1e-12);
    // Without the margin the foot lies outside the window.
    cedge_distance_query(&r, &line, -1, 1.05, 1, 0, 1e-12, 1e-10, -1, 0);
    EXPECT_EQ(r.p[0], inf);
}
