// Arc lengths and arc-length sampling of curved edges against OCCT's
// GCPnts on the same curves, built as OCCT's exact equivalents.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_polyline.h"
#include "curves/cedge_pts.h"
#include "curves/circle_arcs.h"
#include "runtime/alloc.h"
#include "support/occt_curves.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace occt_curves;

namespace
{
double occt_length(const Handle(Geom_Curve) & g)
{
    GeomAdaptor_Curve a(g);
    return GCPnts_AbscissaPoint::Length(a, 1e-14);
}

// Our arc-length samples against GCPnts_UniformAbscissa's at the same n.
void expect_same_samples(cedge* c, const Handle(Geom_Curve) & g, int n)
{
    const double L = cedge_arclength(c);
    cedge_point_rec* r = cedge_pts(c, nullptr, n, 0);
    ASSERT_NE(r, nullptr);
    GeomAdaptor_Curve a(g);
    GCPnts_UniformAbscissa u(a, n, 1e-14);
    ASSERT_TRUE(u.IsDone());
    ASSERT_EQ(u.NbPoints(), n);
    for (int i = 0; i < n; ++i)
    {
        const gp_Pnt p = g->Value(u.Parameter(i + 1));
        EXPECT_LT(p.Distance(gp_Pnt(r[i].p[0], r[i].p[1], r[i].p[2])), 1e-9 * L) << i;
    }
    lib_free(r);
}

// Both sides agree on the length and on arc-length samples.
void expect_same_curve(cedge* c, const Handle(Geom_Curve) & g, int n)
{
    EXPECT_NEAR(cedge_arclength(c) / occt_length(g), 1, 1e-12);
    expect_same_samples(c, g, n);
}
} // namespace

TEST(lengths_against_occt, hermite_chain_and_circle_arcs)
{
    const double P[4][2] = {{0, 0}, {3, 1}, {4, 4}, {1, 6}}, T[4][2] = {{1, 0.5}, {2, 1.5}, {-0.5, 2}, {-2, 0}};
    cedge* h = cedge_from_points_tangents_2d(P, T, nullptr, 4, 0, nullptr);
    ASSERT_NE(h, nullptr);
    const Handle(Geom_BSplineCurve) hb = as_bspline(h);
    EXPECT_NEAR(cedge_arclength(h) / occt_length(hb), 1, 1e-12);
    expect_same_samples(h, hb, 37);
    cedge_free(h);

    // Four RAT quarters and the whole circle.
    cedge* q = rational_quarter_arcs(4, 1, 2, 3);
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 0), gp::DZ(), gp::DX()), 3);
    EXPECT_NEAR(cedge_arclength(q) / occt_length(circle), 1, 1e-12);
    expect_same_samples(q, circle, 25);
    cedge_free(q);

    // A TRIGCIRCLE arc and a rational arc in space against OCCT's arc
    // through the same ends: same circle, same length.
    const double C[3] = {1, -2, 0.5}, P1[3] = {4, 0, 0.5}, P2[3] = {-1, -2, 3};
    for (int kind = 0; kind < 2; ++kind)
    {
        cedge* arc = circle_arc_about_centre(kind, C, P1, P2);
        ASSERT_NE(arc, nullptr);
        const double r = std::hypot(3, 2, 0);
        const gp_Vec n = gp_Vec(3, 2, 0).Crossed(gp_Vec(-2, 0, 2.5));
        const gp_Circ circ(gp_Ax2(gp_Pnt(1, -2, 0.5), gp_Dir(n), gp_Dir(3, 2, 0)), r);
        const Handle(Geom_TrimmedCurve) occ = GC_MakeArcOfCircle(circ, gp_Pnt(4, 0, 0.5), gp_Pnt(-1, -2, 3), true);
        EXPECT_NEAR(cedge_arclength(arc) / occt_length(occ), 1, 1e-12) << kind;
        cedge_point_rec* s = cedge_pts(arc, nullptr, 9, 0);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(gp_Pnt(s[i].p[0], s[i].p[1], s[i].p[2]).Distance(circ.Location()) / r, 1, 1e-14);
        expect_same_samples(arc, occ, 9);
        lib_free(s);
        cedge_free(arc);
    }
}

TEST(lengths_against_occt, lines_and_power_polynomials_with_explicit_ranges)
{
    // A polyline in space as LIN segments.
    const double P[4][3] = {{0, 0, 0}, {2, 1, -1}, {2.5, 4, 0}, {-1, 3, 2}};
    cedge* lines = cedge_polyline_3d(P, 4, 0);
    ASSERT_NE(lines, nullptr);
    std::vector<Handle(Geom_BoundedCurve)> segs;
    for (int i = 0; i < 3; ++i)
        segs.push_back(GC_MakeSegment(gp_Pnt(P[i][0], P[i][1], P[i][2]), gp_Pnt(P[i + 1][0], P[i + 1][1], P[i + 1][2]))
                           .Value());
    expect_same_curve(lines, joined(segs), 31);
    cedge_free(lines);

    ppoly_pair pp;
    expect_same_curve(pp.segs, pp.occt, 41);
}

TEST(lengths_against_occt, conic_arcs_placed_in_space)
{
    conic_pair c;
    expect_same_curve(c.segs, c.occt, 29);
}

TEST(lengths_against_occt, rational_bspline_spans_and_a_range_across_a_knot)
{
    // One segment per span, then two segments over [0.5, 1.7] and [1.7, 3.2].
    rational_bspline b;
    const std::vector<std::vector<double>> cuts = {{0, 1, 2.5, 4}, {0.5, 1.7, 3.2}};
    for (const auto& cut : cuts)
    {
        std::vector<cedge> segs = b.segments(cut);
        const Handle(Geom_Curve) part = new Geom_TrimmedCurve(b.occt, cut.front(), cut.back());
        expect_same_curve(segs.data(), part, 33);
    }
}

TEST(lengths_against_occt, conic_arc_reaching_a_tangent_across_x)
{
    // The quarter ellipse x^2/9 + y^2/4 = 1 from (3, 0), where its tangent
    // runs along y, to (0, 2), and the same arc the other way round: the
    // speed in x has a square-root singularity at (3, 0).
    conic_pair c;
    cedge arc[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        arc[k].type = SEG_CONIC;
        arc[k].planar = 1;
        arc[k].data = c.ellipse;
        arc[k].xform = c.m;
        arc[k].last = 0;
    }
    arc[0].p0[0] = 3, arc[0].p1[1] = 2;
    arc[1].p0[1] = 2, arc[1].p1[0] = 3;
    const Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Ax2(gp::Origin(), gp::DZ(), gp::DX()), 3, 2);
    const Handle(Geom_Curve) quarter = joined({new Geom_TrimmedCurve(e, 0, std::numbers::pi / 2)}, c.m);
    {
        SCOPED_TRACE("from the vertical tangent");
        expect_same_curve(&arc[0], quarter, 29);
        EXPECT_GT(arc[0].arclen, 0) << "a converged length is cached";
    }
    const Handle(Geom_Curve) back = quarter->Reversed();
    {
        SCOPED_TRACE("to the vertical tangent");
        expect_same_curve(&arc[1], back, 29);
    }
}
