// The inside test of closed planar curves against the winding number of a
// fine polygon of the curve.
#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_polyline.h"
#include "curves/cedge_pts.h"
#include "curves/cedge_reverse.h"
#include "curves/circle_arcs.h"
#include "curves/point_in_curve.h"
#include "runtime/alloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
cedge* unit_square(bool ccw)
{
    const double ccw_pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, cw_pts[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return cedge_polyline_2d(ccw ? ccw_pts : cw_pts, 4, 1);
}

// Winding number of (x, y) about the polygon, and its distance to it.
void polygon_winding(const cedge_point_rec* p, int n, double x, double y, int* winding, double* dist)
{
    int w = 0;
    double d = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < n; ++i)
    {
        const double ax = p[i].p[0], ay = p[i].p[1], bx = p[i + 1].p[0], by = p[i + 1].p[1];
        const double ex = bx - ax, ey = by - ay, l2 = ex * ex + ey * ey;
        const double t = l2 > 0 ? std::fmin(1, std::fmax(0, ((x - ax) * ex + (y - ay) * ey) / l2)) : 0;
        d = std::fmin(d, std::hypot(x - ax - t * ex, y - ay - t * ey));
        const double side = ex * (y - ay) - ey * (x - ax);
        if (ay <= y && by > y && side > 0)
            ++w;
        else if (ay > y && by <= y && side < 0)
            --w;
    }
    *winding = w, *dist = d;
}
} // namespace

TEST(point_in_curve, unit_squares_corners_and_bad_points)
{
    cedge* ccw = unit_square(true);
    cedge* cw = unit_square(false);
    struct row
    {
        double x, y;
        int in_ccw, in_cw;
    } rows[] = {{0.5, 0.5, 1, 0}, {1.5, 0.5, 0, 1}, {1, 0.5, 1, 1}, {1.5, -0.5, 0, 1}, {0.9, 0.1, 1, 0},
                {std::nan(""), 0, 0, 0}, {INFINITY, 0, 0, 0}};
    for (const row& r : rows)
    {
        EXPECT_EQ(point_in_closed_planar_curve(ccw, r.x, r.y), r.in_ccw) << r.x << " " << r.y;
        EXPECT_EQ(point_in_closed_planar_curve(cw, r.x, r.y), r.in_cw) << r.x << " " << r.y;
    }
    ccw[2].planar = 0;
    EXPECT_EQ(point_in_closed_planar_curve(ccw, 0.5, 0.5), 0);
    cedge_free(ccw);
    cedge_free(cw);
}

TEST(point_in_curve, agrees_with_the_winding_number)
{
    const double L[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const double H[5][2] = {{0, 0}, {2, -0.5}, {2.5, 1.5}, {1, 0.8}, {-0.5, 1.8}};
    // Catmull-Rom tangents: a smooth concave curve without loops.
    const double HT[5][2] = {{1.25, -1.15}, {1.25, 0.75}, {-0.5, 0.65}, {-1.5, 0.15}, {-0.5, -0.4}};
    cedge* curves[3] = {cedge_polyline_2d(L, 6, 1), rational_quarter_arcs(4, 0.5, 0.5, 1.2),
                        cedge_from_points_tangents_2d(H, HT, nullptr, 5, 1, nullptr)};
    for (cedge* c : curves)
    {
        ASSERT_NE(c, nullptr);
        for (int orientation = 0; orientation < 2; ++orientation)
        {
            if (orientation)
                cedge_reverse(c);
            const int n = 100000;
            cedge_point_rec* poly = cedge_pts(c, nullptr, n, 1);
            ASSERT_NE(poly, nullptr);
            int checked = 0;
            for (int i = 0; i < 17; ++i)
                for (int j = 0; j < 17; ++j)
                {
                    const double x = -1 + 4.0 * i / 16 + 1e-3, y = -1 + 4.0 * j / 16 + 2e-3;
                    int w;
                    double d;
                    polygon_winding(poly, n, x, y, &w, &d);
                    if (d < 1e-3) // nearer than the polygon's own chord error allows
                        continue;
                    ++checked;
                    // The inside is on the left: the enclosed region of a
                    // counter-clockwise curve, the rest of the plane of a
                    // clockwise one.
                    const int left = orientation ? w == 0 : w != 0;
                    EXPECT_EQ(point_in_closed_planar_curve(c, x, y), left)
                        << c->type << " " << orientation << " " << x << " " << y;
                }
            EXPECT_GT(checked, 250);
            lib_free(poly);
        }
        cedge_free(c);
    }
}
