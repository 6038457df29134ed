// Reversal of curved edges: segment order, ends and per-type data.
#include "runtime/alloc.h"
#include "curves/cedge.h"
#include "curves/cedge_reverse.h"
#include "runtime/hvec.h"
#include "curves/iges_bspline_curve.h"
#include "curves/typed_data.h"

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
} // namespace
