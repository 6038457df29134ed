// Positions at relative arc length, or normalised parameter, on boundary
// curves, continued beyond the curve's ends.
#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_polyline.h"
#include "curves/circle_arcs.h"
#include "runtime/alloc.h"
#include "surfaces/boundary_point.h"

#include <gtest/gtest.h>

#include <cstring>


TEST(PatchBoundaryPoint, PositionsAlongAndBeyondTheCurve)
{
    // Two straight segments of lengths 1 and 3 along x.
    const double pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}};
    cedge* two = cedge_polyline_3d(pts, 3, 0);
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    cedge* ten = cedge_line(a, b);
    struct
    {
        cedge* c;
        int mode;
        double s, x, t;
        int seg, flag;
    } cases[] = {
        {two, 1, 0, 0, 0, 0, 0},         // the start, whatever the mode
        {two, 0, 1e-14, 0, 0, 0, 0},     // within the end tolerance
        {two, 0, 1, 4, 1, 1, 0},         // the end record
        {two, 0, 0.5, 2, 1.0 / 3, 1, 0}, // distance 2: inside the second segment
        {ten, 0, -0.1, -1, -0.1, 0, 0},  // one unit before the start
        {ten, 0, 1.2, 12, 1.2, 0, 0},    // 0.2 L past the end
        {ten, 1, 0.25, 2.5, 0.25, 0, 1}, // by parameter
    };
    for (const auto& c : cases)
    {
        const cedge_point_rec r = patch_boundary_point(c.c, c.mode, c.s);
        EXPECT_NEAR(r.p[0], c.x, 1e-12) << c.s;
        EXPECT_NEAR(r.p[1], 0, 1e-12) << c.s;
        EXPECT_NEAR(r.t, c.t, 1e-12) << c.s;
        EXPECT_EQ(r.seg, c.seg) << c.s;
        EXPECT_EQ(r.deriv_flag, c.flag) << c.s;
    }
    cedge_free(two);
    cedge_free(ten);
}

TEST(PatchBoundaryPoint, MidpointOfAClosedCircleIsOppositeItsStart)
{
    cedge* circle = rational_quarter_arcs(4, 0, 0, 2);
    const cedge_point_rec mid = patch_boundary_midpoint(circle);
    EXPECT_NEAR(mid.p[0], -2, 1e-10);
    EXPECT_NEAR(mid.p[1], 0, 1e-10);
    EXPECT_EQ(mid.deriv_flag, 0);
    cedge_free(circle);
}

namespace
{
// A cubic PPOLY segment (coefficient rows, highest power first) placed by the
// maps chosen in 'maps': 1 an xform, 2 a pre_xform, 4 a fixed z, 8 an explicit
// parameter range.
cedge* placed_cubic(int maps)
{
    static const double rows[3][4] = {{0.5, -1, 3.5, 0}, {-0.3, 0.6, 0.7, 1}, {0.2, 0, 0.1, 0}};
    static const double skew[12] = {0.9, 0.1, 0.2, -0.3, 1.1, 0.05, 0.2, 0.1, 0.7, 0.5, -1, 2};
    auto* seg = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    seg->type = SEG_PPOLY;
    seg->n = 4;
    seg->data = lib_malloc(sizeof rows);
    std::memcpy(seg->data, rows, sizeof rows);
    for (int i = 0; i < 3; ++i)
    {
        seg->p0[i] = rows[i][3];
        seg->p1[i] = rows[i][0] + rows[i][1] + rows[i][2] + rows[i][3];
    }
    for (double** map : {maps & 1 ? &seg->xform : nullptr, maps & 2 ? &seg->pre_xform : nullptr})
        if (map)
        {
            *map = static_cast<double*>(lib_malloc(sizeof skew));
            std::memcpy(*map, skew, sizeof skew);
        }
    if (maps & 4)
        seg->fixed_z = 1, seg->z_value = 0.25;
    if (maps & 8)
        seg->t_start = 0.2, seg->t_end = 1.7;
    return seg;
}
} // namespace

// Surfaces ask for the point and its derivatives together; on a polynomial
// segment they come from one sweep, and must equal what the point and the
// derivative routines give apart, to the last bit, under every map.
TEST(PatchBoundaryPoint, PointAndDerivativesTogetherEqualThemApart)
{
    for (int maps = 0; maps < 16; ++maps)
    {
        cedge* c = placed_cubic(maps);
        for (int mode : {0, 1})
            for (double g : {-0.2, 0.0, 0.3, 0.5, 0.77, 1.0, 1.1})
            {
                SCOPED_TRACE(testing::Message() << "maps " << maps << " mode " << mode << " at " << g);
                point3 apart, together;
                cedge_point_rec at;
                double d1[3], d2[3], e1[3], e2[3], f1[3];
                ASSERT_TRUE(boundary_position(c, mode, g, &apart, &at));
                boundary_derivs(c, at, d1, d2);
                ASSERT_TRUE(boundary_point_derivs(c, mode, g, &together, e1, e2));
                const double p[3] = {apart.x, apart.y, apart.z}, q[3] = {together.x, together.y, together.z};
                for (int k = 0; k < 3; ++k)
                {
                    EXPECT_EQ(p[k], q[k]);
                    EXPECT_EQ(d1[k], e1[k]);
                    EXPECT_EQ(d2[k], e2[k]);
                }
                // The first order alone is the same first order.
                ASSERT_TRUE(boundary_point_derivs(c, mode, g, &together, f1, nullptr));
                boundary_derivs(c, at, d1, nullptr);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(d1[k], f1[k]);
            }
        cedge_free(c);
    }
}
