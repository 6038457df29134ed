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

#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
gp_Pnt mapped(const double* m, double x, double y)
{
    return gp_Pnt(m[0] * x + m[3] * y + m[9], m[1] * x + m[4] * y + m[10], m[2] * x + m[5] * y + m[11]);
}

// The planar cubic POLY spans of c as one C0 cubic B-spline: each span's
// power form (x = X u, y = f(u)) in Bezier points, mapped by its xform.
Handle(Geom_BSplineCurve) as_bspline(const cedge* c)
{
    const int spans = c->last + 1;
    TColgp_Array1OfPnt poles(1, 3 * spans + 1);
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int i = 0; i < spans; ++i)
    {
        const cedge& s = c[i];
        const auto* f = static_cast<const double*>(s.data);
        const double a = f[0], b = f[1], cc = f[2], X = s.p1[0];
        const double bx[4] = {0, X / 3, 2 * X / 3, X};
        const double by[4] = {0, cc / 3, 2 * cc / 3 + b / 3, a + b + cc};
        for (int k = 0; k < 4; ++k)
            poles(3 * i + k + 1) = mapped(s.xform, bx[k], by[k]);
        knots(i + 1) = i;
        mults(i + 1) = i == 0 ? 4 : 3;
    }
    knots(spans + 1) = spans;
    mults(spans + 1) = 4;
    return new Geom_BSplineCurve(poles, knots, mults, 3);
}

double occt_length(const Handle(Geom_Curve) & g)
{
    GeomAdaptor_Curve a(g);
    return GCPnts_AbscissaPoint::Length(a);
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
