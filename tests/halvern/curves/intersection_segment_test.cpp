// INTERSECTION segments: parameters at t by predictor and Newton steps, the
// local point in each form and the derivatives, on small analytic surfaces
// held in real coefficient-patch records.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_deriv_nth.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_intersect_plane.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_split.h"
#include "curves/cedge_tangent.h"
#include "curves/intersection_segment.h"
#include "curves/typed_data.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/infinity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
// The test surfaces: coefficient patches of degrees (2, 1).
enum surface_kind
{
    PLANE_XY,         // (u, v, 0)
    PARABOLIC,        // (u, v, v - u^2): meets the xy plane in y = x^2
    PLANE_XZ_SHIFTED, // (u - 10, 0, v)
    PLANE_XY_SCALED,  // (2 u, 3 v, 0)
};

// One coordinate array: row 0 (times v^0) then row 1 (times v), each from
// u^2 down to u^0.
double* coordinate(std::initializer_list<double> rows)
{
    double* c = bipoly_new(2, 1);
    std::copy(rows.begin(), rows.end(), c);
    return c;
}

// The body of a code-18 record of the kind, identity frame.
void* patch_body(surface_kind kind)
{
    auto patch = static_cast<double**>(hvec_new(3, sizeof(double*)));
    switch (kind)
    {
    case PLANE_XY:
        patch[0] = coordinate({0, 1, 0, 0, 0, 0});
        patch[1] = coordinate({0, 0, 0, 0, 0, 1});
        patch[2] = coordinate({0, 0, 0, 0, 0, 0});
        break;
    case PARABOLIC:
        patch[0] = coordinate({0, 1, 0, 0, 0, 0});
        patch[1] = coordinate({0, 0, 0, 0, 0, 1});
        patch[2] = coordinate({-1, 0, 0, 0, 0, 1});
        break;
    case PLANE_XZ_SHIFTED:
        patch[0] = coordinate({0, 1, -10, 0, 0, 0});
        patch[1] = coordinate({0, 0, 0, 0, 0, 0});
        patch[2] = coordinate({0, 0, 0, 0, 0, 1});
        break;
    case PLANE_XY_SCALED:
        patch[0] = coordinate({0, 2, 0, 0, 0, 0});
        patch[1] = coordinate({0, 0, 0, 0, 0, 3});
        patch[2] = coordinate({0, 0, 0, 0, 0, 0});
        break;
    }
    auto body = static_cast<double*>(lib_calloc(1, typed_data_size(18)));
    *reinterpret_cast<double***>(body) = patch;
    body[1] = body[5] = body[9] = 1.0;
    return body;
}

class IntersectionSegment : public testing::Test
{
protected:
    void TearDown() override
    {
        for (void* list : lists)
            shvec_free(list);
        for (typed_data& s : owned)
            typed_data_free(s.code_word, s.payload);
    }

    // An INTERSECTION segment from p0 to p1 on the two kinds, with the
    // parameters at both ends.
    cedge make(surface_kind a, surface_kind b, const double p0[3], const double p1[3], const double uv[8])
    {
        owned.push_back({18, patch_body(a)});
        owned.push_back({18, patch_body(b)});
        auto list = static_cast<typed_data**>(shvec_new(2, sizeof(void*)));
        list[0] = &owned[owned.size() - 2];
        list[1] = &owned.back();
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

    std::deque<typed_data> owned; // stable addresses for the lists

    double data[8];
    std::vector<void*> lists;
};

// The chord plane at t meets y = x^2 where x + x^2 = 2t.
double parabola_x(double t)
{
    return (-1 + std::sqrt(1 + 8 * t)) / 2;
}

TEST_F(IntersectionSegment, PointsLieOnBothSurfacesFromEitherEnd)
{
    const cedge s = parabola();
    // From the start end below t = 0.5, from the end at and above it, both
    // with and without a predictor step.
    for (double t : {0.005, 0.49, 0.5, 0.995, 1.2, -0.1})
    {
        SCOPED_TRACE(t);
        double uv[4];
        intersection_seg_uv(uv, &s, t);
        const double x = parabola_x(t);
        EXPECT_NEAR(uv[0], x, 1e-12);
        EXPECT_NEAR(uv[1], x * x, 1e-12);
        EXPECT_NEAR(uv[2], x, 1e-12);
        EXPECT_NEAR(uv[3], x * x, 1e-12);

        double out[3];
        cedge_seg_point(out, &s, t);
        EXPECT_NEAR(out[0], x, 1e-12);
        EXPECT_NEAR(out[1], x * x, 1e-12);
        EXPECT_EQ(out[2], 0);
    }
}

TEST_F(IntersectionSegment, PlaneHitsByBothSearches)
{
    cedge s = parabola();
    const double golden = (std::sqrt(5.0) - 1) / 2;
    // Planes with the x of every crossing of y = x^2 (x in [0, 1]); the
    // Newton search reports at most one crossing, so rows with two are
    // checked by the sampling search alone.
    const struct
    {
        double plane[4];
        std::vector<double> x;
    } rows[] = {
        {{1, 0, 0, -0.3}, {0.3}},
        {{0, 1, 0, -0.5}, {std::sqrt(0.5)}},
        {{1, 1, 0, -1}, {golden}},
        {{1, 0, 0.7, -0.8}, {0.8}},
        {{0.9, -1, 0, -0.1}, {(0.9 - std::sqrt(0.41)) / 2, (0.9 + std::sqrt(0.41)) / 2}},
        {{0, 1, 0, -2}, {}},
    };
    for (const auto& row : rows)
        for (int mode : {0, 1})
        {
            if (mode == 0 && row.x.size() > 1)
                continue;
            SCOPED_TRACE(testing::Message() << row.plane[0] << " " << row.plane[1] << " " << row.plane[3]
                                            << " mode " << mode);
            const double* q = row.plane;
            cedge_point_rec* hits = cedge_intersect_plane(&s, 0, mode, 0, q[0], q[1], q[2], q[3]);
            const size_t n = hits ? hvec_size(hits) : 0;
            ASSERT_EQ(n, row.x.size());
            for (size_t i = 0; i < n; ++i)
            {
                const double x = row.x[i], *p = hits[i].p;
                EXPECT_NEAR(p[0], x, 1e-9);
                EXPECT_NEAR(p[1], x * x, 1e-9);
                EXPECT_NEAR(p[2], 0, 1e-12);
                EXPECT_LT(std::fabs(q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3]), 1e-12);
            }
            hvec_free(hits);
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

    // A surface that cannot be evaluated, or a list of one surface.
    const cedge q = parabola();
    auto unknown = static_cast<typed_data**>(q.sfcdata);
    const uint32_t code = unknown[1]->code_word;
    unknown[1]->code_word = 25;
    cedge_seg_point(out, &q, 0.3);
    EXPECT_EQ(out[0], inf);
    unknown[1]->code_word = code;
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

TEST_F(IntersectionSegment, CurveEntriesInSpaceAndOnASurface)
{
    // y = x^2: the space curve, and the same curve as the meeting line read
    // in the parameter plane of the xy plane (u, v) = (x, y), whose points
    // the plane maps to themselves.
    cedge space = parabola();
    const double t = 0.5, x = parabola_x(t);
    const cedge_point_rec pt{{x, x * x, 0}, 0, t, 0, 1};
    double d1[3], tangent[3];
    ASSERT_EQ(intersection_seg_deriv1(d1, &space, pt), 0);
    cedge_tangent(tangent, &space, pt);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tangent[i], d1[i], 1e-15);

    cedge on_plane = space;
    on_plane.comp = 1;
    cedge_tangent(tangent, &on_plane, pt);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(tangent[i], d1[i], 1e-12);

    // No third derivative in either form.
    double d3[3];
    cedge_deriv_nth(d3, &space, 3, pt);
    EXPECT_EQ(d3[0], inf);
    cedge_deriv_nth(d3, &on_plane, 3, pt);
    EXPECT_EQ(d3[0], inf);
}
TEST_F(IntersectionSegment, SplitCutsTheChordInSpaceInEveryForm)
{
    // y = x^2 in z = 0 as the meeting line of a stretched xy plane, where
    // (u, v) = (x / 2, y / 3), and the parabolic sheet, where (u, v) = (x, y).
    // The pieces' chords must lie in space whichever form the segment is
    // shown in, or their points leave the curve.
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 1, 0};
    const double uv[8] = {0, 0, 0, 0, 0.5, 1.0 / 3, 1, 1};
    struct form
    {
        uint8_t planar, comp;
    } forms[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}};
    // How far a final point is from the curve, in the frame of its form.
    auto residual = [](const form& w, point3 q)
    {
        if (w.planar == 1)
            return std::fabs(3 * q.y - 4 * q.x * q.x) + std::fabs(q.z);
        return std::fabs(q.y - q.x * q.x) + std::fabs(q.z);
    };
    const double t = 0.4, x = parabola_x(t);
    for (const form& w : forms)
    {
        SCOPED_TRACE(testing::Message() << int(w.planar) << " " << int(w.comp));
        cedge s = make(PLANE_XY_SCALED, PARABOLIC, p0, p1, uv);
        s.planar = w.planar;
        s.comp = w.comp;
        cedge_point_rec r{};
        cedge_seg_point(r.p, &s, t);
        r.t = t;
        cedge *A = nullptr, *B = nullptr;
        cedge_split(&s, r, &A, &B, 1e-13);
        ASSERT_NE(A, nullptr);
        ASSERT_NE(B, nullptr);
        for (const double* cut : {A->p1, B->p0})
        {
            EXPECT_NEAR(cut[0], x, 1e-12);
            EXPECT_NEAR(cut[1], x * x, 1e-12);
            EXPECT_NEAR(cut[2], 0, 1e-12);
        }
        const point3 Q = cedge_seg_point_final(&s, t);
        EXPECT_LT(point3_distance(cedge_end_point(A), Q), 1e-12);
        EXPECT_LT(point3_distance(cedge_start_point(B), Q), 1e-12);
        EXPECT_LT(point3_distance(cedge_end_point(B), cedge_seg_point_final(&s, 1)), 1e-12);
        for (double u : {0.25, 0.5, 0.75})
        {
            EXPECT_LT(residual(w, cedge_seg_point_final(A, u)), 1e-12) << u;
            EXPECT_LT(residual(w, cedge_seg_point_final(B, u)), 1e-12) << u;
        }
        // The surface parameters at the cut end A and start B.
        const auto* a = static_cast<const double*>(A->data);
        const auto* b = static_cast<const double*>(B->data);
        const double at_cut[4] = {x / 2, x * x / 3, x, x * x};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(a[4 + i], at_cut[i], 1e-12);
            EXPECT_NEAR(b[i], at_cut[i], 1e-12);
        }
        const double L = cedge_seg_arclength(&s);
        EXPECT_NEAR(cedge_arclength(A) + cedge_arclength(B), L, 1e-10 * L);
        cedge_free(A);
        cedge_free(B);
    }
}
} // namespace
