// Positions at relative arc length, or normalised parameter, on boundary
// curves, continued beyond the curve's ends.
#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_polyline.h"
#include "curves/circle_arcs.h"
#include "surfaces/boundary_point.h"

#include <gtest/gtest.h>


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
