// Reversal of curved edges: segment order, ends and per-type data.
#include "runtime/alloc.h"
#include "curves/cedge.h"
#include "curves/cedge_reverse.h"
#include "runtime/hvec.h"
#include "curves/iges_bspline_curve.h"
#include "curves/planar_curve_on_surface.h"
#include "curves/typed_data.h"
#include "support/counting_allocator.h"
#include "support/segment_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
cedge* make_segments(int32_t n, uint8_t type)
{
    auto c = static_cast<cedge*>(lib_calloc(size_t(n), sizeof(cedge)));
    for (int32_t i = 0; i < n; ++i)
    {
        c[i].type = type;
        c[i].idx = i;
        c[i].last = n - 1;
    }
    return c;
}

double* values(std::vector<double> v)
{
    auto d = static_cast<double*>(lib_malloc(v.size() * sizeof(double)));
    std::copy(v.begin(), v.end(), d);
    return d;
}

TEST(CedgeReverse, SegmentOrderEndsAndTangents)
{
    cedge* c = make_segments(3, SEG_LIN);
    for (int i = 0; i < 3; ++i)
    {
        c[i].p0[0] = i;
        c[i].p1[0] = i + 1;
        c[i].t0[0] = c[i].t1[0] = 1;
    }
    auto s = typed_data_new(17 | (5u << 16));
    s->vertex_uv = static_cast<double(*)[2]>(hvec_new(2, 2 * sizeof(double)));
    s->vertex_uv[0][0] = 0.1;
    s->vertex_uv[1][0] = 0.9;
    c[0].sfcdata = c[1].sfcdata = c[2].sfcdata = s;
    cedge* head = c;
    cedge_reverse(c);
    EXPECT_EQ(c, head);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(c[i].idx, i);
        EXPECT_EQ(c[i].p0[0], 3 - i);
        EXPECT_EQ(c[i].p1[0], 2 - i);
        EXPECT_EQ(c[i].t0[0], -1);
    }
    EXPECT_EQ(s->vertex_uv[0][0], 0.9);
    cedge_free(c);
}

TEST(CedgeReverse, PolynomialsRunBackwards)
{
    cedge* c = make_segments(1, SEG_POLY);
    c->n = 2;
    c->data = values({1, 0, 0, 2}); // y = t, z = 2
    cedge_reverse(c);
    auto d = static_cast<double*>(c->data);
    EXPECT_DOUBLE_EQ(d[0], -1);
    EXPECT_DOUBLE_EQ(d[1], 1);
    EXPECT_DOUBLE_EQ(d[2], 0);
    EXPECT_DOUBLE_EQ(d[3], 2);
    cedge_free(c);

    // Over an explicit range [a, b] the polynomial runs back over that range,
    // p(t) -> p(a + b - t): y = t^2 on [0.5, 2] becomes (2.5 - t)^2.
    c = make_segments(1, SEG_POLY);
    c->n = 3;
    c->t_start = 0.5, c->t_end = 2;
    c->data = values({1, 0, 0, 0, 0, 1});
    cedge_reverse(c);
    d = static_cast<double*>(c->data);
    EXPECT_DOUBLE_EQ(d[0], 1);
    EXPECT_DOUBLE_EQ(d[1], -5);
    EXPECT_DOUBLE_EQ(d[2], 6.25);
    EXPECT_DOUBLE_EQ(d[5], 1);
    EXPECT_EQ(c->t_start, 0.5);
    EXPECT_EQ(c->t_end, 2);
    cedge_free(c);
}

TEST(CedgeReverse, IntersectionPairsAndPlanes)
{
    cedge* c = make_segments(1, SEG_INTERSECTION);
    c->data = values({0, 1, 2, 3, 4, 5, 6, 7});
    c->planar = 1;
    c->comp = 2;
    cedge_reverse(c);
    auto d = static_cast<double*>(c->data);
    EXPECT_EQ(std::vector<double>(d, d + 8), (std::vector<double>{6, 7, 4, 5, 2, 3, 0, 1}));
    EXPECT_EQ(c->planar, 2);
    EXPECT_EQ(c->comp, 1);
    cedge_free(c);
}

TEST(CedgeReverse, CircleArcTurnsItsFrame)
{
    const double pi = std::numbers::pi;
    cedge* c = make_segments(1, SEG_TRIGCIRCLE);
    c->data = values({pi / 2, 2});
    cedge_reverse(c);
    // The new start, local (r, 0, 0), lies where the old end (0, 2) was.
    ASSERT_NE(c->xform, nullptr);
    const double* a0 = c->xform;
    EXPECT_NEAR(c->p0[0] * a0[0], 0, 1e-15);
    EXPECT_NEAR(c->p0[0] * a0[1], 2, 1e-15);
    EXPECT_NEAR(static_cast<double*>(c->data)[0], -pi / 2, 1e-15);
    cedge_free(c);
}

TEST(CedgeReverse, BsplineRecordReversedOnce)
{
    cedge* c = make_segments(2, SEG_BSPLINE);
    auto data = static_cast<cedge_bspline_data*>(lib_calloc(1, sizeof(cedge_bspline_data)));
    auto curve = static_cast<iges_bspline_curve*>(lib_calloc(1, sizeof(iges_bspline_curve)));
    curve->K = 3;
    curve->M = 2;
    curve->knots = values({0, 0, 0, 1, 3, 3, 3});
    curve->ctrl = static_cast<double(*)[4]>(lib_calloc(4, sizeof(double[4])));
    for (int i = 0; i < 4; ++i)
        curve->ctrl[i][0] = i;
    data->curve = curve;
    data->span_table = reinterpret_cast<double**>(alloc_2d(12, 3, sizeof(double)));
    c[0].data = c[1].data = data;
    c[0].t_start = 0;
    c[0].t_end = 1;
    c[1].t_start = 1;
    c[1].t_end = 3;
    cedge_reverse(c);
    EXPECT_EQ(std::vector<double>(curve->knots, curve->knots + 7),
              (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
    EXPECT_EQ(curve->ctrl[0][0], 3);
    EXPECT_NE(data->span_table, nullptr);
    EXPECT_EQ(c[0].t_start, 0);
    EXPECT_EQ(c[0].t_end, 2);
    EXPECT_EQ(c[1].t_start, 2);
    EXPECT_EQ(c[1].t_end, 3);
    cedge_free(c);
}

TEST(CedgeReverse, EveryTypeRunsBackwards)
{
    segment_fixtures::fixtures f;
    for (auto& item : f.items)
    {
        cedge& s = item.seg;
        // A FUNCTION segment's callbacks run one way only.
        if (s.type == SEG_FUNCTION)
            continue;
        point3 before[3];
        const double ts[3] = {0.1, 0.45, 0.7};
        for (int k = 0; k < 3; ++k)
            before[k] = segment_fixtures::final_at(s, ts[k]);
        ASSERT_EQ(cedge_reverse(&s), 0);
        for (int k = 0; k < 3; ++k)
        {
            const point3 p = segment_fixtures::final_at(s, 1 - ts[k]);
            EXPECT_NEAR(p.x, before[k].x, 1e-9) << item.name;
            EXPECT_NEAR(p.y, before[k].y, 1e-9) << item.name;
            EXPECT_NEAR(p.z, before[k].z, 1e-9) << item.name;
        }
        lib_free(s.xform);
        s.xform = nullptr;
    }
}

TEST(CedgeReverse, NoMemoryLeavesTheCedgeAsItWas)
{
    cedge* c = make_segments(2, SEG_TRIGCIRCLE);
    c[0].data = values({1, 2});
    c[1].data = values({0.5, 2});
    c[0].p0[0] = 2;
    {
        CountingAllocator counting;
        counting.fail_after(1); // the first arc's frame, not the second's
        EXPECT_EQ(cedge_reverse(c), -1);
        EXPECT_EQ(CountingAllocator::counts().live, 0);
    }
    EXPECT_EQ(c[0].xform, nullptr);
    EXPECT_EQ(c[1].xform, nullptr);
    EXPECT_EQ(c[0].p0[0], 2);
    EXPECT_EQ(static_cast<double*>(c[1].data)[0], 0.5);
    EXPECT_EQ(cedge_reverse(c), 0);
    EXPECT_EQ(static_cast<double*>(c[0].data)[0], -0.5);
    cedge_free(c);
}

void plane_curve_point(double* out, double, void*)
{
    out[0] = out[1] = out[2] = 0;
}

TEST(CedgeReverse, PlaneCurveRunsGetANewFrameAndUnitParameters)
{
    // The cut of y = 0.5 through (u, v, u v), in two segments from u = 0.2 to 0.8.
    sfcdata* patch = surface_fixtures::bilinear_patch();
    tri_mesh carrier{};
    carrier.sfcdata = patch;
    planar_curve_on_surface_data data[2]{};
    void* slots[2][6];
    cedge c[2]{};
    const double ends[3] = {0.2, 0.5, 0.8};
    for (int i = 0; i < 2; ++i)
    {
        data[i].mesh = &carrier;
        const double plane[4] = {0, 1, 0, -0.5}, axis2[3] = {1, 0, 0.5};
        std::copy(plane, plane + 4, data[i].plane);
        std::copy(axis2, axis2 + 3, data[i].axis2);
        std::fill(slots[i], slots[i] + 6, nullptr);
        slots[i][0] = reinterpret_cast<void*>(plane_curve_point);
        slots[i][1 + FN_DATA] = &data[i];
        c[i] = segment_fixtures::segment(SEG_FUNCTION, {ends[i], 0.5, 0}, {ends[i + 1], 0.5, 0}, slots[i], 1);
        c[i].idx = i;
        c[i].last = 1;
    }
    set_planar_curve_on_surface_fn(plane_curve_point);
    ASSERT_EQ(cedge_reverse(c), 0);
    set_planar_curve_on_surface_fn(nullptr);

    const double len = std::sqrt(1.25);
    EXPECT_EQ(c[0].t_start, 0);
    EXPECT_NEAR(c[0].t_end, 0.5, 1e-12);
    EXPECT_NEAR(c[1].t_start, 0.5, 1e-12);
    EXPECT_NEAR(c[1].t_end, 1, 1e-12);
    auto d0 = static_cast<planar_curve_on_surface_data*>(slots[1][1 + FN_DATA]); // now the first segment's
    EXPECT_EQ(d0, &data[1]);
    for (const planar_curve_on_surface_data* d : {&data[0], &data[1]})
    {
        EXPECT_NEAR(d->run_length, 0.6 * len, 1e-12);
        EXPECT_NEAR(d->origin[0], 0.8, 1e-12);
        EXPECT_NEAR(d->origin[2], 0.4, 1e-12);
        // The second axis runs the new way, towards smaller u.
        EXPECT_NEAR(d->axis2[0], -1 / len, 1e-12);
        EXPECT_NEAR(d->axis2[2], -0.5 / len, 1e-12);
        EXPECT_NEAR(d->axis1[1], 0, 1e-12);
    }
    EXPECT_NEAR(data[0].start_offset, 0.5, 1e-12);
    EXPECT_EQ(data[0].start_uv[0], 0.5);
    EXPECT_EQ(data[1].start_offset, 0);
    sfcdata_free(patch);
}
} // namespace

