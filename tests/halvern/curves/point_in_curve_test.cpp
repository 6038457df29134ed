// The inside test of closed planar curves against the winding number of a
// fine polygon of the curve.
#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_join.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_polyline.h"
#include "curves/cedge_pts.h"
#include "curves/cedge_reverse.h"
#include "curves/circle_arcs.h"
#include "curves/point_in_curve.h"
#include "runtime/alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
cedge* unit_square(bool ccw)
{
    const double ccw_pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, cw_pts[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    return cedge_polyline_2d(ccw ? ccw_pts : cw_pts, 4, 1);
}

// The winding numbers of the points of one horizontal line about the
// polygon: the edges crossing it, sorted by where they cross.
struct row_crossings
{
    std::vector<std::pair<double, int>> at; // crossing x, +1 upwards, -1 downwards

    row_crossings(const cedge_point_rec* p, int n, double y)
    {
        for (int i = 0; i + 1 < n; ++i)
        {
            const double ay = p[i].p[1], by = p[i + 1].p[1];
            const int dir = ay <= y && by > y ? 1 : ay > y && by <= y ? -1 : 0;
            if (dir)
            {
                const double u = (y - ay) / (by - ay);
                at.emplace_back(p[i].p[0] + u * (p[i + 1].p[0] - p[i].p[0]), dir);
            }
        }
        std::sort(at.begin(), at.end());
    }

    // Upward crossings right of x count +1, downward ones -1.
    int winding(double x) const
    {
        int w = 0;
        for (auto it = std::upper_bound(at.begin(), at.end(), std::make_pair(x, 2)); it != at.end(); ++it)
            w += it->second;
        return w;
    }
};

// The polygon's edges in a grid of buckets, each edge in every bucket its
// box widened by the test distance touches, for "nearer than" queries.
struct polygon_index
{
    static constexpr int cells = 256;
    double x0 = INFINITY, y0 = INFINITY, size = 0, cell = 0;
    std::vector<std::vector<int>> buckets;
    const cedge_point_rec* p;

    polygon_index(const cedge_point_rec* pts, int n) : buckets(cells * cells), p(pts)
    {
        double x1 = -INFINITY, y1 = -INFINITY;
        for (int i = 0; i < n; ++i)
        {
            x0 = std::fmin(x0, p[i].p[0]), y0 = std::fmin(y0, p[i].p[1]);
            x1 = std::fmax(x1, p[i].p[0]), y1 = std::fmax(y1, p[i].p[1]);
        }
        size = std::fmax(x1 - x0, y1 - y0);
        // Buckets over the box and the test grid's margin.
        origin = {x0 - 0.5 * size, y0 - 0.5 * size};
        cell = 2 * size / cells;
        const double widen = 1e-6 * size;
        for (int i = 0; i + 1 < n; ++i)
        {
            const double* a = p[i].p;
            const double* b = p[i + 1].p;
            const int i0 = bucket(std::fmin(a[0], b[0]) - widen, 0), i1 = bucket(std::fmax(a[0], b[0]) + widen, 0);
            const int j0 = bucket(std::fmin(a[1], b[1]) - widen, 1), j1 = bucket(std::fmax(a[1], b[1]) + widen, 1);
            for (int jj = j0; jj <= j1; ++jj)
                for (int ii = i0; ii <= i1; ++ii)
                    buckets[size_t(jj) * cells + size_t(ii)].push_back(i);
        }
    }

    int bucket(double v, int axis) const
    {
        const int k = int(std::floor((v - (axis ? origin.second : origin.first)) / cell));
        return std::clamp(k, 0, cells - 1);
    }

    // Whether (x, y) lies within eps (at most 1e-6 of the size) of an edge.
    bool nearer_than(double x, double y, double eps) const
    {
        for (int i : buckets[size_t(bucket(y, 1)) * cells + size_t(bucket(x, 0))])
        {
            const double ax = p[i].p[0], ay = p[i].p[1], ex = p[i + 1].p[0] - ax, ey = p[i + 1].p[1] - ay;
            const double l2 = ex * ex + ey * ey;
            const double t = l2 > 0 ? std::fmin(1, std::fmax(0, ((x - ax) * ex + (y - ay) * ey) / l2)) : 0;
            if (std::hypot(x - ax - t * ex, y - ay - t * ey) < eps)
                return true;
        }
        return false;
    }

    std::pair<double, double> origin;
};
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
    // Arc, spline and sharp corners in one curve: a quarter circle from
    // (1, 0) to (0, 1), a concave spline on to (-1, -1), two straight sides
    // back to the start.
    const double A[2] = {1, 0}, B[2] = {0, 1};
    const double S[3][2] = {{0, 1}, {-0.4, 0.1}, {-1, -1}}, ST[3][2] = {{-1, 0}, {-0.6, -0.6}, {0.2, -1}};
    const double sides[3][2] = {{-1, -1}, {1, -1}, {1, 0}};
    cedge* arc = circle_arc_cedge(A, B);
    cedge* spline = cedge_from_points_tangents_2d(S, ST, nullptr, 3, 0, nullptr);
    cedge* corner = cedge_polyline_2d(sides, 3, 0);
    cedge* first = cedge_join(arc, spline);
    cedge* mixed = cedge_join(first, corner);
    for (cedge* c : {arc, spline, corner, first})
        cedge_free(c);
    cedge* curves[4] = {cedge_polyline_2d(L, 6, 1), rational_quarter_arcs(4, 0.5, 0.5, 1.2),
                        cedge_from_points_tangents_2d(H, HT, nullptr, 5, 1, nullptr), mixed};
    for (cedge* c : curves)
    {
        ASSERT_NE(c, nullptr);
        for (int orientation = 0; orientation < 2; ++orientation)
        {
            if (orientation)
                cedge_reverse(c);
            SCOPED_TRACE(testing::Message() << c->type << " " << c->last << " " << orientation);
            const int n = 100000;
            cedge_point_rec* poly = cedge_pts(c, nullptr, n, 1);
            ASSERT_NE(poly, nullptr);
            const polygon_index index(poly, n);
            const double eps = 1e-9 * index.size;
            // The inside is on the left: the enclosed region of a
            // counter-clockwise curve, the rest of the plane of a clockwise one.
            auto expect_side = [&](double x, double y, int w)
            {
                const int left = orientation ? w == 0 : w != 0;
                EXPECT_EQ(point_in_closed_planar_curve(c, x, y), left) << x << " " << y;
            };
            // A fine grid over the curve's box and a margin, row by row.
            int checked = 0;
            const int rows = 100;
            for (int j = 0; j <= rows; ++j)
            {
                const double y = index.y0 - 0.25 * index.size + 1.5 * index.size * (j + 0.37) / rows;
                const row_crossings crossings(poly, n, y);
                for (int i = 0; i <= rows; ++i)
                {
                    const double x = index.x0 - 0.25 * index.size + 1.5 * index.size * (i + 0.61) / rows;
                    if (index.nearer_than(x, y, eps))
                        continue;
                    ++checked;
                    expect_side(x, y, crossings.winding(x));
                }
            }
            EXPECT_GT(checked, rows * rows * 9 / 10);
            // Points just off the curve on both sides, down to a few times
            // 1e-9 of the size.
            for (int k = 1; k + 1 < n; k += 997)
            {
                const double* a = poly[k - 1].p;
                const double* b = poly[k + 1].p;
                const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
                for (double off : {-1e-4, -3e-9, 3e-9, 1e-4})
                {
                    const double x = poly[k].p[0] - off * index.size * (b[1] - a[1]) / len;
                    const double y = poly[k].p[1] + off * index.size * (b[0] - a[0]) / len;
                    if (index.nearer_than(x, y, eps))
                        continue;
                    expect_side(x, y, row_crossings(poly, n, y).winding(x));
                }
            }
            lib_free(poly);
        }
        cedge_free(c);
    }
}
