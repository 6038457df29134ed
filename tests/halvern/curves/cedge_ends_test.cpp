// Final points of segments through the map chain, and the end records.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/typed_data.h"
#include "support/surface_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
void expect_point(point3 p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// Two straight segments (0,0,0) -> (1,0,0) -> (1,2,0).
std::array<cedge, 2> two_lines()
{
    std::array<cedge, 2> c{};
    const double pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    for (int i = 0; i < 2; ++i)
    {
        c[i].type = SEG_LIN;
        c[i].last = 1;
        c[i].idx = i;
        for (int k = 0; k < 3; ++k)
        {
            c[i].p0[k] = pts[i][k];
            c[i].p1[k] = pts[i + 1][k];
        }
    }
    return c;
}

// Rotation by 90 degrees about z, then a shift by (10, 0, 0).
const double quarter_turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0};
} // namespace

TEST(CedgeEnds, MapChainOfTheStartAndEnd)
{
    auto c = two_lines();
    double m[12];
    std::copy(quarter_turn, quarter_turn + 12, m);
    c[0].xform = m;
    c[0].p0[0] = 1;
    expect_point(cedge_start_point(&c[1]), 10, 1, 0); // any segment names its cedge
    const cedge_point_rec stored = cedge_start5(&c[0]);
    EXPECT_EQ(stored.p[0], 1); // the stored point, not the mapped one
    EXPECT_EQ(stored.seg, 0);
    const cedge_point_rec start = cedge_start_pt(&c[0]);
    EXPECT_DOUBLE_EQ(start.p[0], 10);
    EXPECT_DOUBLE_EQ(start.p[1], 1);
    expect_point(cedge_end_point(&c[0]), 1, 2, 0);
    expect_point(cedge_seg_end_point(&c[0]), 10, 1, 0);

    // A fixed z replaces the mapped z after every other step.
    c[1].fixed_z = 1;
    c[1].z_value = 3;
    c[1].xform = m;
    expect_point(cedge_end_point(&c[0]), 8, 1, 3);
    expect_point(cedge_seg_point_final(&c[1], 0.5), 9, 1, 3);
}

TEST(CedgeEnds, SurfaceSegmentsUseOnlyTheParameterPair)
{
    sfcdata* s = surface_fixtures::bilinear_patch(); // (u, v, u v)
    cedge seg{};
    seg.type = SEG_LIN;
    seg.comp = 1;
    seg.sfcdata = s;
    const double p1[3] = {0.5, 0.25, 7};
    std::copy(p1, p1 + 3, seg.p1);
    expect_point(cedge_seg_end_point(&seg), 0.5, 0.25, 0.125);

    // The pre-map acts on (u, v) before the surface is evaluated.
    double swap[12] = {0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    seg.pre_xform = swap;
    expect_point(cedge_seg_end_point(&seg), 0.25, 0.5, 0.125);
    expect_point(cedge_seg_point_pre_xform(&seg, 1), 0.25, 0.5, 7);

    seg.sfcdata = nullptr;
    EXPECT_TRUE(std::isinf(cedge_seg_end_point(&seg).x));
    sfcdata_free(s);
}

TEST(CedgeEnds, ImplicitPolyScaleComesBeforeTheMap)
{
    implicit_poly_data d{};
    d.scale = 2;
    cedge seg{};
    seg.type = SEG_IMPLICIT_POLY;
    seg.data = &d;
    double m[12];
    std::copy(quarter_turn, quarter_turn + 12, m);
    seg.xform = m;
    expect_point(cedge_transform_point(&seg, 1, 2, 3), 6, 2, 6);
}

TEST(CedgeEnds, EndRecordParameter)
{
    auto c = two_lines();
    cedge_point_rec end = cedge_end5(&c[0]);
    EXPECT_EQ(end.t, 1); // empty range
    EXPECT_EQ(end.seg, 1);
    EXPECT_EQ(end.spare, 1);
    EXPECT_EQ(end.p[1], 2);
    c[1].t_start = 2;
    c[1].t_end = 5;
    end = cedge_end5(&c[1]);
    EXPECT_EQ(end.t, 5);
    EXPECT_EQ(end.seg, 1);
    c[0].t_start = 0.25;
    c[0].t_end = 0.75;
    EXPECT_EQ(cedge_start5(&c[0]).t, 0.25);
}

TEST(CedgeEnds, NullCedge)
{
    expect_point(cedge_start_point(nullptr), 0, 0, 0);
    expect_point(cedge_end_point(nullptr), 0, 0, 0);
    expect_point(cedge_seg_start_point(nullptr), 0, 0, 0);
    // A library call never ends the process; the record reads as missing.
    EXPECT_TRUE(std::isinf(cedge_end5(nullptr).p[0]));
    EXPECT_TRUE(std::isinf(cedge_start_pt(nullptr).p[0]));
}
