// Arc lengths and parameter lengths of segments, against an independent
// adaptive Gauss-Kronrod quadrature of the final point's speed.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_point_rec.h"
#include "support/segment_fixtures.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace segment_fixtures;

namespace
{
// |C'(t)| from central differences of the final point (step 1e-5), so the
// reference shares nothing with the library's derivatives.
double reference_length(const cedge& s, double a, double b)
{
    auto speed = [&](double t)
    {
        // Fourth-order differences that stay inside [a, b].
        const double h = 1e-3;
        const auto at = [&](double u) { return final_at(s, u); };
        const auto combine = [&](const double* w, const double* u, int n, double scale)
        {
            point3 d{0, 0, 0};
            for (int i = 0; i < n; ++i)
            {
                const point3 p = at(t + u[i] * h);
                d = {d.x + w[i] * p.x, d.y + w[i] * p.y, d.z + w[i] * p.z};
            }
            return point3_norm(d) / (scale * h);
        };
        static const double central_w[4] = {1, -8, 8, -1}, central_u[4] = {-2, -1, 1, 2};
        static const double side_w[5] = {-25, 48, -36, 16, -3};
        if (t - 2 * h >= a && t + 2 * h <= b)
            return combine(central_w, central_u, 4, 12);
        const double dir = t - 2 * h < a ? 1 : -1;
        const double side_u[5] = {0, dir, 2 * dir, 3 * dir, 4 * dir};
        return combine(side_w, side_u, 5, 12);
    };
    return boost::math::quadrature::gauss_kronrod<double, 61>::integrate(speed, a, b, 15, 1e-12);
}
} // namespace

TEST(CedgeArclength, EveryTypeAgreesWithGaussKronrod)
{
    fixtures f;
    double shear[12] = {2, 0, 0, 0.5, 1, 0, 0, 0, 1, 4, 5, 6};
    for (const auto& item : regular_items(f))
        for (const bool mapped : {false, true})
        {
            cedge s = item.seg;
            if (mapped)
                s.xform = shear;
            if (s.type == SEG_FUNCTION)
                s.p1[0] = 1; // its stored ends say nothing of its curve
            const double L = cedge_seg_arclength(&s);
            // A FUNCTION without a derivative callback has a differenced tangent.
            const double tol = s.type == SEG_FUNCTION ? 1e-8 : 1e-10;
            EXPECT_NEAR(L, reference_length(s, 0, 1), tol * L) << item.name << (mapped ? " mapped" : "");
            if (s.type != SEG_LIN)
                EXPECT_GE(s.arclen_panels, 2) << item.name;
        }
}

TEST(CedgeArclength, SpeedsAndCache)
{
    double line[6] = {2, 0, 0, 0}; // y = 2t, z = 0 over x from 0 to 1
    cedge poly = segment(SEG_POLY, {0, 0, 0}, {1, 2, 0}, line, 2);
    double trig[2] = {-1.5, 2};
    cedge circle = segment(SEG_TRIGCIRCLE, {2, 0, 0}, {2, 0, 0}, trig, 0, 1);
    cedge empty = segment(SEG_BSPLINE, {0, 0, 0}, {1, 0, 0});
    for (double t : {0.0, 0.3, 1.0})
    {
        EXPECT_NEAR(arclength_integrand_seg(&poly, t), std::sqrt(5.0), 1e-15);
        EXPECT_NEAR(arclength_integrand_seg(&circle, t), 3, 1e-15);
        EXPECT_EQ(arclength_integrand_seg(&empty, t), 0);
    }
    EXPECT_NEAR(cedge_seg_arclength(&poly), std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(cedge_seg_arclength(&circle), 3, 1e-15); // closed on itself, still measured

    // A straight segment takes its placed chord; a cached value stays.
    double scale[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 1, 1};
    cedge lin = segment(SEG_LIN, {0, 0, 0}, {3, 4, 0});
    lin.xform = scale;
    EXPECT_EQ(cedge_seg_arclength(&lin), 10);
    lin.arclen = 7;
    EXPECT_EQ(cedge_seg_arclength(&lin), 7);
    // Coincident stored ends: length 0, not cached.
    cedge dot = segment(SEG_POLY, {1, 1, 0}, {1, 1, 0}, line, 2);
    EXPECT_EQ(cedge_seg_arclength(&dot), 0);
    EXPECT_EQ(dot.arclen, 0);
}

TEST(CedgeArclength, ParameterLengthsFollowTheTangentsAtTheJoints)
{
    cedge three[3] = {segment(SEG_LIN, {0, 0, 0}, {1, 0, 0}), segment(SEG_LIN, {1, 0, 0}, {3, 0, 0}),
                      segment(SEG_LIN, {3, 0, 0}, {3, 1, 0})};
    for (int i = 0; i < 3; ++i)
    {
        three[i].idx = i;
        three[i].last = 2;
    }
    const double p0 = cedge_seg_param_length(&three[0], 5);
    EXPECT_EQ(p0, 1);
    const double p1 = cedge_seg_param_length(&three[1], p0);
    EXPECT_EQ(p1, 2);                                    // twice as fast along the same direction
    EXPECT_EQ(cedge_seg_param_length(&three[2], p1), 2); // a corner keeps the previous length
    EXPECT_EQ(three[1].param_len, 2);

    cedge ranged = segment(SEG_LIN, {0, 0, 0}, {1, 0, 0});
    ranged.t_start = 2;
    ranged.t_end = 5;
    EXPECT_EQ(cedge_seg_param_length(&ranged, 1), 3);
}
