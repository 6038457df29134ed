// INTERSECTION segments: parameters at t by predictor and Newton steps, the
// local point in each form and the derivatives, on small analytic surfaces
// served through the surface point entry.
#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/intersection_segment.h"
#include "curves/typed_data.h"
#include "runtime/hvec.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const double inf = std::numeric_limits<double>::infinity();

// The test surfaces, named by their payload.
enum surface_kind
{
    PLANE_XY,         // (u, v, 0)
    PARABOLIC,        // (u, v, v - u^2): meets the xy plane in y = x^2
    PLANE_XZ_SHIFTED, // (u - 10, 0, v)
};

// First-surface parameters of every evaluation, in order.
std::vector<double> plane_calls;

point3 test_surface(const typed_data* s, double* d1, double* d2, double u, double v)
{
    const auto kind = *static_cast<const surface_kind*>(s->payload);
    double su[3] = {1, 0, 0}, sv[3] = {0, 1, 0}, suu[3] = {0, 0, 0};
    point3 p{u, v, 0};
    switch (kind)
    {
    case PLANE_XY:
        plane_calls.push_back(u);
        break;
    case PARABOLIC:
        p.z = v - u * u;
        su[2] = -2 * u;
        sv[2] = 1;
        suu[2] = -2;
        break;
    case PLANE_XZ_SHIFTED:
        p = {u - 10, 0, v};
        sv[1] = 0;
        sv[2] = 1;
        break;
    }
    if (d1)
    {
        std::copy(su, su + 3, d1);
        std::copy(sv, sv + 3, d1 + 3);
        if (d2)
        {
            std::copy(suu, suu + 3, d2);
            std::fill(d2 + 3, d2 + 9, 0.0);
        }
    }
    return p;
}

class IntersectionSegment : public testing::Test
{
protected:
    void SetUp() override
    {
        set_sfcdata_point_fn(test_surface);
        plane_calls.clear();
    }
    void TearDown() override
    {
        set_sfcdata_point_fn(nullptr);
        for (void* list : lists)
            shvec_free(list);
    }

    // An INTERSECTION segment from p0 to p1 on the two kinds, with the
    // parameters at both ends.
    cedge make(surface_kind a, surface_kind b, const double p0[3], const double p1[3], const double uv[8])
    {
        kinds[0] = a;
        kinds[1] = b;
        surfaces[0] = {18, &kinds[0]};
        surfaces[1] = {18, &kinds[1]};
        auto list = static_cast<typed_data**>(shvec_new(2, sizeof(void*)));
        list[0] = &surfaces[0];
        list[1] = &surfaces[1];
        lists.push_back(list);
        std::copy(uv, uv + 8, data);
        cedge s{};
        s.type = SEG_INTERSECTION;
        std::copy(p0, p0 + 3, s.p0);
        std::copy(p1, p1 + 3, s.p1);
        s.data = data;
        s.sfcdata = list;
        return s;
    }

    // The parabola y = x^2 in the xy plane from (0, 0) to (1, 1).
    cedge parabola(bool swapped = false)
    {
        const double p0[3] = {0, 0, 0}, p1[3] = {1, 1, 0};
        const double uv[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        return swapped ? make(PARABOLIC, PLANE_XY, p0, p1, uv) : make(PLANE_XY, PARABOLIC, p0, p1, uv);
    }

    surface_kind kinds[2];
    typed_data surfaces[2];
    double data[8];
    std::vector<void*> lists;
};

// The chord plane at t meets y = x^2 where x + x^2 = 2t.
double parabola_x(double t)
{
    return (-1 + std::sqrt(1 + 8 * t)) / 2;
}

TEST_F(IntersectionSegment, PointsLieOnBothSurfacesAndStartFromTheNearerEnd)
{
    const cedge s = parabola();
    struct row
    {
        double t;
        double start_u; // first evaluation: the stored start or end parameters
        int step;       // sign of the predictor step: 0 none, +1 forwards, -1 backwards
    };
    const row rows[] = {{0.005, 0, 0}, {0.49, 0, 1}, {0.5, 1, -1}, {0.995, 1, 0}, {1.2, 1, 1}, {-0.1, 0, -1}};
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.t);
        plane_calls.clear();
        double uv[4];
        intersection_seg_uv(uv, &s, r.t);
        const double x = parabola_x(r.t);
        EXPECT_NEAR(uv[0], x, 1e-12);
        EXPECT_NEAR(uv[1], x * x, 1e-12);
        EXPECT_NEAR(uv[2], x, 1e-12);
        EXPECT_NEAR(uv[3], x * x, 1e-12);
        ASSERT_GE(plane_calls.size(), 2u);
        EXPECT_EQ(plane_calls[0], r.start_u);
        const double moved = plane_calls[1] - plane_calls[0];
        if (r.step == 0)
            EXPECT_EQ(moved, 0);
        else
            EXPECT_GT(moved * r.step, 0);

        double out[3];
        cedge_seg_point(out, &s, r.t);
        EXPECT_NEAR(out[0], x, 1e-12);
        EXPECT_NEAR(out[1], x * x, 1e-12);
        EXPECT_EQ(out[2], 0);
    }
}

TEST_F(IntersectionSegment, SurfaceOrderDoesNotTurnTheSteps)
{
    const cedge s = parabola(true);
    for (double t : {0.3, 0.7, 1.1})
    {
        double uv[4];
        intersection_seg_uv(uv, &s, t);
        EXPECT_NEAR(uv[0], parabola_x(t), 1e-12) << t;
    }
}

TEST_F(IntersectionSegment, FailuresGiveTheInfinitePoint)
{
    // A first Newton correction longer than 1 ends the solve.
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 1, 0};
    const double far[8] = {0, 0, 0, 5, 1, 1, 1, 1};
    const cedge s = make(PLANE_XY, PARABOLIC, p0, p1, far);
    double uv[4], out[3];
    intersection_seg_uv(uv, &s, 0.005);
    EXPECT_EQ(uv[0], inf);
    EXPECT_EQ(uv[3], inf);
    cedge_seg_point(out, &s, 0.005);
    EXPECT_EQ(out[0], inf);
    EXPECT_EQ(out[2], inf);

    // The chord plane at t = -0.2 misses the parabola: no step of the wanted sign.
    const cedge p = parabola();
    intersection_seg_uv(uv, &p, -0.2);
    EXPECT_EQ(uv[0], inf);

    // No surface evaluator, or a list of one surface.
    set_sfcdata_point_fn(nullptr);
    cedge_seg_point(out, &p, 0.3);
    EXPECT_EQ(out[0], inf);
    set_sfcdata_point_fn(test_surface);
    shvec_set_size(p.sfcdata, 1);
    cedge_seg_point(out, &p, 0.3);
    EXPECT_EQ(out[0], inf);
}

TEST_F(IntersectionSegment, ParameterPlaneForms)
{
    // The x axis as the meeting line of the xy plane and the shifted xz plane.
    const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0};
    const double uv[8] = {0, 0, 10, 0, 2, 0, 12, 0};
    cedge s = make(PLANE_XY, PLANE_XZ_SHIFTED, p0, p1, uv);
    double out[3];
    cedge_seg_point(out, &s, 1.2);
    EXPECT_NEAR(out[0], 2.4, 1e-12);
    EXPECT_NEAR(out[1], 0, 1e-12);
    s.planar = 2;
    cedge_seg_point(out, &s, -0.2);
    EXPECT_NEAR(out[0], 9.6, 1e-12);
    EXPECT_EQ(out[2], 0);
    s.planar = 1;
    cedge_seg_point(out, &s, 0.25);
    EXPECT_NEAR(out[0], 0.5, 1e-12);
    // A pre-map is undone on the parameters, so that applying it restores them.
    double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 0};
    s.pre_xform = shift;
    cedge_seg_point(out, &s, 0.25);
    EXPECT_NEAR(out[0], 0.5 - 10, 1e-12);
    EXPECT_NEAR(out[1], -20, 1e-12);
    EXPECT_EQ(out[2], 0);
}

TEST_F(IntersectionSegment, DerivativesShareTheSegmentMap)
{
    cedge two[2];
    two[0] = {};
    two[1] = parabola();
    two[0].last = two[1].last = 1;
    two[1].idx = 1;
    const double t = 0.5, x = parabola_x(t);
    const double x1 = 2 / (1 + 2 * x), x2 = -2 * x1 * x1 / (1 + 2 * x);
    const cedge_point_rec pt{{x, x * x, 0}, 0, t, 1, 1};
    double d1[3], d2[3];
    ASSERT_EQ(intersection_seg_deriv1(d1, &two[0], pt), 0);
    ASSERT_EQ(intersection_seg_deriv2(d2, &two[0], pt), 0);
    EXPECT_NEAR(d1[0], x1, 1e-12);
    EXPECT_NEAR(d1[1], 2 * x * x1, 1e-12);
    EXPECT_NEAR(d1[2], 0, 1e-12);
    EXPECT_NEAR(d2[0], x2, 1e-11);
    EXPECT_NEAR(d2[1], 2 * x * x2 + 2 * x1 * x1, 1e-11);

    // The curvature vector of y = x^2 at x.
    double k[3];
    ASSERT_EQ(intersection_seg_curvature(k, &two[0], pt), 0);
    const double slope = 2 * x, kappa = 2 / std::pow(1 + slope * slope, 1.5);
    const double normal[2] = {-slope / std::hypot(1, slope), 1 / std::hypot(1, slope)};
    EXPECT_NEAR(k[0], kappa * normal[0], 1e-10);
    EXPECT_NEAR(k[1], kappa * normal[1], 1e-10);
    EXPECT_NEAR(k[2], 0, 1e-10);

    // Both derivatives are mapped through the linear part of xform.
    double stretch[12] = {2, 0, 0, 0, 3, 0, 0, 0, 4, 100, 100, 100};
    two[1].xform = stretch;
    double m1[3], m2[3];
    intersection_seg_deriv1(m1, &two[1], pt);
    intersection_seg_deriv2(m2, &two[1], pt);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(m1[i], (i + 2) * d1[i], 1e-12);
        EXPECT_NEAR(m2[i], (i + 2) * d2[i], 1e-11);
    }
    // The curvature is that of the mapped curve: y = 3 (x / 2)^2 after the stretch.
    ASSERT_EQ(intersection_seg_curvature(k, &two[0], pt), 0);
    const double X = 2 * x, mapped_slope = 1.5 * X,
                 mapped_kappa = 1.5 / std::pow(1 + mapped_slope * mapped_slope, 1.5);
    EXPECT_NEAR(std::hypot(k[0], k[1]), mapped_kappa, 1e-10);
    EXPECT_NEAR(k[0] * 1 + k[1] * mapped_slope, 0, 1e-10); // normal to the mapped tangent

    // Parameter-plane form: unmapped (u', v', 0) of the chosen surface; t = -1
    // at the end point is evaluated at t = 1.
    two[1].planar = 1;
    const cedge_point_rec end{{1, 1, 0}, 1, -1, 1, 1};
    intersection_seg_deriv1(m1, &two[0], end);
    EXPECT_NEAR(m1[0], 2.0 / 3, 1e-12);
    EXPECT_NEAR(m1[1], 4.0 / 3, 1e-12);
    EXPECT_EQ(m1[2], 0);

    const cedge_point_rec bad{{0, 0, 0}, 0, 0.5, 0, 1}; // segment 0 is not an INTERSECTION
    EXPECT_EQ(intersection_seg_deriv1(m1, &two[1], bad), -1);
    EXPECT_EQ(m1[0], inf);
    const cedge_point_rec outside{{0, 0, 0}, 0, 0.5, 5, 1};
    EXPECT_EQ(intersection_seg_deriv2(m2, &two[1], outside), -1);
}
} // namespace
