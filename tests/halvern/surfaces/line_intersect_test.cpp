// Line-surface intersection by Newton iteration: the line frame, a plane
// hit, a miss, a tangent line, and hits against OCCT's intersection of a
// line with the same surfaces.
#include "support/inversion_surfaces.h"
#include "surfaces/line_intersect.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_point.h"

#include <GeomAPI_IntCS.hxx>
#include <Geom_Line.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace surface_fixtures;

namespace
{
// The intersection routines return a parameter pair, with infinity in both coordinates for a miss.
// The tests turn a finite pair back into a point with sfcdata_point and measure its distance from
// the line, which needs no known answer. Where OCCT has the same surface, the point must also
// coincide with one of its crossings.
const double inf = std::numeric_limits<double>::infinity();

sfcdata* flat_patch()
{
    // The patch is (u, v, 0), so the parameters of a hit are its x and y.
    return coeff_patch({bipoly_of(1, 1, {1, 0, 0, 0}), bipoly_of(1, 1, {0, 0, 0, 1}), bipoly_of(1, 1, {0, 0, 0, 0})});
}

double line_distance(point3 s, const double q[3], const double d[3])
{
    // Removes from s - q its part along d. Dividing by d.d lets d have any length but zero.
    const point3 r = point3_sub(s, {q[0], q[1], q[2]}), dv{d[0], d[1], d[2]};
    return point3_norm(point3_sub(r, point3_scale(point3_dot(r, dv) / point3_dot(dv, dv), dv)));
}
} // namespace

TEST(LineIntersect, FramePerpendicularToTheDirection)
{
    const double r = 1 / std::sqrt(2.0);
    struct
    {
        double d[3];
        // With two zero components in d, e1 is the unit diagonal of those two axes; with one, as
        // in (2, 0, 3), it is that axis itself.
        point3 e1;
    } table[] = {{{0, 0, 1}, {r, r, 0}}, {{1, 0, 0}, {0, r, r}}, {{2, 0, 3}, {0, 1, 0}}};
    for (const auto& c : table)
    {
        const point3 e = line_normal_e1(c.d);
        EXPECT_NEAR(e.x, c.e1.x, 1e-15);
        EXPECT_NEAR(e.y, c.e1.y, 1e-15);
        EXPECT_NEAR(e.z, c.e1.z, 1e-15);
    }
    // The general rows stay perpendicular.
    for (const double* d : {(const double[3]){0, 2, 5}, (const double[3]){1, -2, 0.5}})
        EXPECT_NEAR(point3_dot(line_normal_e1(d), {d[0], d[1], d[2]}), 0, 1e-15);
}

TEST(LineIntersect, PlaneHitMissAndTangentSphere)
{
    sfcdata* flat = flat_patch();
    const double q[3] = {0.3, 0.7, 2}, down[3] = {0, 0, -1};
    // The line drops 2 units to (0.3, 0.7, 0). On a plane the equations are linear, so even this
    // distant start reaches the answer to rounding.
    point2 uv = sfcdata_intersect_line(ref(flat), 0.9, 0.1, q, down);
    EXPECT_NEAR(uv.x, 0.3, 1e-15);
    EXPECT_NEAR(uv.y, 0.7, 1e-15);
    // Parallel to the plane above it: no start works, the grid restart
    // neither; a miss.
    const double above[3] = {0, 0, 1}, along[3] = {1, 0.3, 0};
    uv = sfcdata_intersect_line(ref(flat), 0.5, 0.5, above, along);
    EXPECT_EQ(uv.x, inf);
    EXPECT_EQ(uv.y, inf);
    sfcdata_free(flat);

    // Tangent to the unit sphere at (0, 1, 0): the tangent-point iteration
    // takes over.
    sfcdata* s = sphere(1);
    // At the touching point the normal (0, 1, 0) is perpendicular to the direction, which makes
    // the plain Newton system singular.
    const double tq[3] = {-3, 1, 0}, td[3] = {1, 0, 0};
    uv = sfcdata_intersect_line(ref(s), 1.4, 0.2, tq, td);
    ASSERT_TRUE(std::isfinite(uv.x));
    const point3 p = sfcdata_point(ref(s), nullptr, nullptr, uv.x, uv.y);
    EXPECT_LT(line_distance(p, tq, td), 1e-7);
    // Near the contact a slip e along the line lowers y by only e^2 / 2, so this bound still
    // allows e of about 4.5e-4.
    EXPECT_NEAR(p.y, 1, 1e-7);
    const point2 t = sfcdata_line_tangent_point(ref(s), tq, td, 1.4, 0.2);
    ASSERT_TRUE(std::isfinite(t.x));
    EXPECT_NEAR(sfcdata_point(ref(s), nullptr, nullptr, t.x, t.y).y, 1, 1e-9);
    sfcdata_free(s);
}

TEST(LineIntersect, AgreesWithOcct)
{
    for (const auto& c : inversion_surfaces::cases())
    {
        double dom[4];
        sfcdata_domain(c.ours->code_word, c.ours->payload, dom);
        for (int k = 0; k < 12; ++k)
        {
            // A line through a surface point, tilted against the normal;
            // the start a little off.
            const double u = dom[0] + (dom[1] - dom[0]) * (0.1 + 0.8 * ((k * 5) % 12) / 11.0);
            // 5 and 7 share no factor with 12, so u and v each visit twelve different levels
            // between 10 % and 90 % of the domain; k = 1 gives 0.46 and 0.61.
            const double v = dom[2] + (dom[3] - dom[2]) * (0.1 + 0.8 * ((k * 7) % 12) / 11.0);
            double d1[6];
            const point3 s = sfcdata_point(c.ours, d1, nullptr, u, v);
            const point3 n = point3_normalize(point3_cross({d1[0], d1[1], d1[2]}, {d1[3], d1[4], d1[5]}));
            // Takes -0.3, 0 and 0.3 in turn. The product n.d stays above 0.65, so the line is
            // never near tangency at s.
            const double tilt = 0.3 * ((k % 3) - 1);
            const double d[3] = {n.x + tilt, n.y - tilt * 0.5, n.z + 0.2 * tilt};
            const double q[3] = {s.x + 0.7 * d[0], s.y + 0.7 * d[1], s.z + 0.7 * d[2]};
            // 2 % of each range, which leaves the start inside the domain.
            const double du = 0.02 * (dom[1] - dom[0]), dv = 0.02 * (dom[3] - dom[2]);
            const point2 uv = sfcdata_intersect_line(c.ours, u + du, v - dv, q, d);
            ASSERT_TRUE(std::isfinite(uv.x)) << c.name << " " << k;
            const point3 hit = sfcdata_point(c.ours, nullptr, nullptr, uv.x, uv.y);
            EXPECT_LT(line_distance(hit, q, d), 1e-9 * c.size) << c.name << " " << k;
            GeomAPI_IntCS cs(new Geom_Line(gp_Pnt(q[0], q[1], q[2]), gp_Dir(d[0], d[1], d[2])), c.theirs);
            ASSERT_TRUE(cs.IsDone()) << c.name;
            // OCCT lists all crossings and ours gives one, so the closest counts; with an empty
            // list this stays infinite and the check fails.
            double nearest = inf;
            for (int i = 1; i <= cs.NbPoints(); ++i)
                nearest = std::min(nearest, cs.Point(i).Distance(gp_Pnt(hit.x, hit.y, hit.z)));
            EXPECT_LT(nearest, 1e-9 * c.size) << c.name << " " << k << " of " << cs.NbPoints();
        }
    }
}
