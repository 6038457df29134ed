// Extruded, revolved and ruled surfaces and tori against OCCT's surfaces of
// the same curves: every sample lies on OCCT's surface with the same
// normal line.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/circle_arcs.h"
#include "support/curve_surface_fixtures.h"
#include "support/occt_segments.h"
#include "support/surface_fixtures.h"
#include "surfaces/surface_point.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomFill.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace curve_surface_fixtures;
using surface_fixtures::ref;

namespace
{
// Each case pairs one of our surfaces with an OCCT surface built from the same curves or radii and
// moved by the same rigid frame. The cases are queued with a box of our parameters, and one loop
// then samples and frees them. Samples are matched by projection onto OCCT's surface, so the two
// parametrisations may differ.
constexpr double pi = std::numbers::pi;

// A turn by 0.4 about (1, 1, 1) and a move, as a surface frame.
std::vector<double> rigid_frame()
{
    // Rodrigues' formula needs a unit axis, hence the division by the root of 3.
    const double k[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}, a = 0.4;
    const double c = std::cos(a), s = std::sin(a);
    std::vector<double> f(12);
    for (int j = 0; j < 3; ++j) // axis j: the image of unit vector j (Rodrigues)
        for (int i = 0; i < 3; ++i)
        {
            const double cross[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
            // Entries 3j to 3j + 2 hold the image of axis j, so the matrix lies column after
            // column; cross[i][j] is component i of k x e_j.
            f[3 * j + i] = (i == j ? c : 0) + s * cross[i][j] + (1 - c) * k[i] * k[j];
        }
    f[9] = 1, f[10] = -2, f[11] = 0.5;
    return f;
}

Handle(Geom_Surface) placed(Handle(Geom_Surface) s, const std::vector<double>& m)
{
    gp_Trsf t;
    // SetValues takes a 3 by 4 matrix row by row, so the column-wise frame is read with stride 3:
    // m[0], m[3], m[6], then the shift m[9]. A gp_Trsf holds only rotation, uniform scale and
    // shift, so the frame must not be skew.
    t.SetValues(m[0], m[3], m[6], m[9], m[1], m[4], m[7], m[10], m[2], m[5], m[8], m[11]);
    s->Transform(t);
    return s;
}

struct occt_case
{
    std::string name;
    // Freed by the test's loop; the handle below counts its own references.
    sfcdata* ours;
    Handle(Geom_Surface) theirs;
    double u0, u1, v0, v1;
};

void expect_on_occt_surface(const occt_case& c)
{
    constexpr int n = 7;
    constexpr double size = 10;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // The offsets keep samples off the box's edges: over 0 to 1, u runs from 0.043 to 0.9
            // and v from 0.086 to 0.943.
            const double u = c.u0 + (c.u1 - c.u0) * (i + 0.3) / n, v = c.v0 + (c.v1 - c.v0) * (j + 0.6) / n;
            double d1[6];
            const point3 p = sfcdata_point(ref(c.ours), d1, nullptr, u, v);
            const point3 ours = point3_normalize(point3_cross({d1[0], d1[1], d1[2]}, {d1[3], d1[4], d1[5]}));
            GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), c.theirs);
            // LowerDistance throws when there is no projection. A failed assertion leaves only
            // this function, so the caller still frees the surface.
            ASSERT_GT(proj.NbPoints(), 0) << c.name;
            EXPECT_LT(proj.LowerDistance(), 1e-10 * size) << c.name << " at (" << u << ", " << v << ")";
            double U, V;
            proj.LowerDistanceParameters(U, V);
            gp_Pnt q;
            gp_Vec du, dv;
            c.theirs->D1(U, V, q, du, dv);
            const gp_Vec nv = du.Crossed(dv).Normalized();
            // The sine between unit normals is 0 for opposite ones too, so a surface with u and v
            // exchanged still passes.
            const double sine = point3_norm(point3_cross(ours, {nv.X(), nv.Y(), nv.Z()}));
            EXPECT_LT(sine, 1e-9) << c.name << " at (" << u << ", " << v << ")";
        }
}
} // namespace

TEST(CurveSurfacesAgainstOcct, SamplesLieOnOcctsSurfaceWithItsNormal)
{
    const std::vector<double> f = rigid_frame();
    const gp_Dir z(0, 0, 1);
    const gp_Ax1 x_axis(gp::Origin(), gp::DX());
    std::vector<occt_case> cases;

    cedge* line_curve = line({0, 0, 0}, {3, 1, 0});
    cases.push_back({"extrusion of a line", extrusion(line_curve, 0, 0, f.data()),
                     placed(new Geom_SurfaceOfLinearExtrusion(occt_segments::cedge_curve(line_curve), z), f), 0,
                     cedge_arclength(line_curve), -1, 2});

    const double from[2] = {2, 0}, to[2] = {-1.5, 1.5};
    cedge* arc = circle_arc_cedge(from, to);
    cases.push_back({"extrusion of an arc", extrusion(arc, 0, 0, f.data()),
                     placed(new Geom_SurfaceOfLinearExtrusion(occt_segments::cedge_curve(arc), z), f), 0,
                     cedge_arclength(arc), -1, 2});

    cedge* spline = planar_spline();
    // Here u is the height and v the arc length, so the two ranges trade places.
    cases.push_back({"extrusion of a spline, swapped", extrusion(spline, 1, 1, f.data()),
                     placed(new Geom_SurfaceOfLinearExtrusion(occt_segments::cedge_curve(spline), z), f), -1, 2, 0,
                     cedge_arclength(spline)});

    cedge* profile = planar_spline();
    cases.push_back({"revolution of a spline", revolution(profile, 1, 2 * pi, f.data()),
                     placed(new Geom_SurfaceOfRevolution(occt_segments::cedge_curve(profile), x_axis), f), 0,
                     2 * pi, 0, 1});

    cedge* ring = rational_quarter_arcs(4, 0.5, 3, 1);
    // The u range spans 12, nearly two full turns, and both ranges start below 0, so samples also
    // fall outside the first circuit of the closed directions.
    cases.push_back({"revolution of a closed profile", revolution(ring, 1, 2 * pi, f.data()),
                     placed(new Geom_SurfaceOfRevolution(occt_segments::cedge_curve(ring), x_axis), f), -3, 9, -2,
                     3});

    // Ruled by parameter: one-segment curves over [0, 1], as OCCT rules them.
    const double c[3][4] = {{0.1, 0.2, 1, 0}, {0, -0.3, 0.5, 2}, {0.4, 0, 0, 1}};
    cedge* c1 = cubic(c);
    const double a0[2] = {1, 0}, a1[2] = {0.2, 1};
    cedge* c2 = circle_arc_cedge(a0, a1);
    EXPECT_EQ(c2->last, 0);
    // The shape of a ruled surface depends on which points of the two curves are joined, so this
    // case, unlike the extrusions, needs matching curve parameters on both sides.
    cases.push_back({"ruled between a cubic and an arc", ruled(c1, c2, 1, f.data()),
                     placed(GeomFill::Surface(occt_segments::cedge_curve(c1), occt_segments::cedge_curve(c2)), f),
                     0, 1, 0, 1});

    // The circular torus: radius 3 about the axis, tube radius 0.7.
    cases.push_back({"torus", torus(3, 3, 0.7, 0.7, 0, f.data()),
                     placed(new Geom_ToroidalSurface(gp_Ax3(gp::Origin(), z, gp::DX()), 3, 0.7), f), -2, 2, -3,
                     3});

    for (const occt_case& oc : cases)
    {
        expect_on_occt_surface(oc);
        sfcdata_free(oc.ours);
    }
}
