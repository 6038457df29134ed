// Arc lengths and arc-length sampling of curved edges against OCCT's
// GCPnts on the same curves, built as OCCT's exact equivalents.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_polyline.h"
#include "curves/cedge_pts.h"
#include "curves/circle_arcs.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Parabola.hxx>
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
#include <vector>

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
    return GCPnts_AbscissaPoint::Length(a, 1e-14);
}

// OCCT's pieces of a chain joined into one B-spline curve, each piece
// turned by the map of its segment (the library's 12 values).
Handle(Geom_BSplineCurve) joined(const std::vector<Handle(Geom_BoundedCurve)>& pieces, const double* m = nullptr)
{
    GeomConvert_CompCurveToBSplineCurve chain;
    for (const Handle(Geom_BoundedCurve) & piece : pieces)
    {
        Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(piece);
        if (m)
        {
            gp_Trsf t;
            t.SetValues(m[0], m[3], m[6], m[9], m[1], m[4], m[7], m[10], m[2], m[5], m[8], m[11]);
            b->Transform(t);
        }
        EXPECT_TRUE(chain.Add(b, 1e-12));
    }
    return chain.BSplineCurve();
}

// The cubic (highest power first) c3 t^3 + c2 t^2 + c1 t + c0 per
// coordinate as OCCT's Bezier curve over [0, 1].
Handle(Geom_BezierCurve) bezier_of_power(const double (&c)[3][4])
{
    TColgp_Array1OfPnt poles(1, 4);
    for (int k = 0; k < 4; ++k)
    {
        double p[3];
        for (int i = 0; i < 3; ++i)
        {
            const double c0 = c[i][3], c1 = c[i][2], c2 = c[i][1], c3 = c[i][0];
            const double b[4] = {c0, c0 + c1 / 3, c0 + 2 * c1 / 3 + c2 / 3, c0 + c1 + c2 + c3};
            p[i] = b[k];
        }
        poles(k + 1) = gp_Pnt(p[0], p[1], p[2]);
    }
    return new Geom_BezierCurve(poles);
}

double power_at(const double* c, double t)
{
    return ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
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

    // Two cubic PPOLY segments: the first over the explicit range [0.2, 0.9]
    // of its polynomials, the second over [0, 1] starting where it ends.
    const double first[3][4] = {{1, -2, 3, 0.5}, {-2, 1, 1, 0}, {0.5, 0, -1, 2}};
    double second[3][4] = {{-1, 0.5, 2, 0}, {1, 1, -3, 0}, {0, 2, 1, 0}};
    for (int i = 0; i < 3; ++i)
        second[i][3] = power_at(first[i], 0.9);
    cedge pp[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        const auto& c = k == 0 ? first : second;
        pp[k].type = SEG_PPOLY;
        pp[k].n = 4;
        pp[k].data = const_cast<double*>(&c[0][0]);
        pp[k].idx = k;
        pp[k].last = 1;
        const double t0 = k == 0 ? 0.2 : 0, t1 = k == 0 ? 0.9 : 1;
        for (int i = 0; i < 3; ++i)
            pp[k].p0[i] = power_at(c[i], t0), pp[k].p1[i] = power_at(c[i], t1);
    }
    pp[0].t_start = 0.2, pp[0].t_end = 0.9;
    const Handle(Geom_BoundedCurve) trimmed = new Geom_TrimmedCurve(bezier_of_power(first), 0.2, 0.9);
    expect_same_curve(pp, joined({trimmed, bezier_of_power(second)}), 41);
}

TEST(lengths_against_occt, conic_arcs_placed_in_space)
{
    // The ellipse x^2/9 + y^2/4 = 1 from x = 2.5 to its vertex (0, 2), then
    // the parabola y = x^2 + 2 on to x = 1.5, both CONIC segments in the
    // plane z = 0 carried into space by one map.  (CONIC points run with x,
    // so an arc is taken short of where its tangent turns parallel to y.)
    double ellipse[6] = {1.0 / 9, 0, 0.25, 0, 0, 0}, parabola[6] = {1, 0, 0, 0, -1, 3};
    const double c = std::cos(0.7), s = std::sin(0.7);
    double m[12] = {c, 0, -s, 0, 1, 0, s, 0, c, 1, -2, 0.5};
    cedge conics[2] = {};
    const double ends[3][2] = {{2.5, 2 * std::sqrt(1 - 2.5 * 2.5 / 9)}, {0, 2}, {1.5, 4.25}};
    for (int k = 0; k < 2; ++k)
    {
        conics[k].type = SEG_CONIC;
        conics[k].planar = 1;
        conics[k].data = k == 0 ? ellipse : parabola;
        conics[k].xform = m;
        conics[k].idx = k;
        conics[k].last = 1;
        conics[k].p0[0] = ends[k][0], conics[k].p0[1] = ends[k][1];
        conics[k].p1[0] = ends[k + 1][0], conics[k].p1[1] = ends[k + 1][1];
    }
    const Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Ax2(gp::Origin(), gp::DZ(), gp::DX()), 3, 2);
    // OCCT's parabola y'^2 = 4 f x' with x' along world y and y' along world x.
    const Handle(Geom_Parabola) q = new Geom_Parabola(gp_Ax2(gp_Pnt(0, 2, 0), -gp::DZ(), gp::DY()), 0.25);
    expect_same_curve(conics,
                      joined({new Geom_TrimmedCurve(e, std::acos(2.5 / 3), std::numbers::pi / 2), new Geom_TrimmedCurve(q, 0, 1.5)}, m),
                      29);
}

TEST(lengths_against_occt, rational_bspline_spans_and_a_range_across_a_knot)
{
    const int degree = 3, count = 6;
    std::vector<double> knots = {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4};
    std::vector<double> ctrl = {0, 0, 0, 1, 1, 2, 0, 2, 3, 2.5, 1, 0.5, 4, -1, 2, 1.5, 5.5, 0, 0, 1, 7, 1, -1, 1};
    iges_bspline_curve rec{};
    rec.K = count - 1;
    rec.M = degree;
    rec.PROP3 = 0;
    rec.knots = knots.data();
    rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
    cedge_bspline_data data{&rec, nubs_basis_all(degree, knots.data(), int(knots.size()), nubs_basis_shifted)};
    TColgp_Array1OfPnt poles(1, count);
    TColStd_Array1OfReal weights(1, count);
    for (int i = 0; i < count; ++i)
    {
        poles(i + 1) = gp_Pnt(ctrl[4 * i], ctrl[4 * i + 1], ctrl[4 * i + 2]);
        weights(i + 1) = ctrl[4 * i + 3];
    }
    const double distinct[4] = {0, 1, 2.5, 4};
    const int multiplicity[4] = {4, 1, 1, 4};
    TColStd_Array1OfReal k(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    for (int i = 0; i < 4; ++i)
        k(i + 1) = distinct[i], mults(i + 1) = multiplicity[i];
    const Handle(Geom_BSplineCurve) occ = new Geom_BSplineCurve(poles, weights, k, mults, degree);

    // One segment per span, then two segments over [0.5, 1.7] and [1.7, 3.2].
    const std::vector<std::vector<double>> cuts = {{0, 1, 2.5, 4}, {0.5, 1.7, 3.2}};
    for (const auto& cut : cuts)
    {
        std::vector<cedge> segs(cut.size() - 1);
        for (size_t i = 0; i + 1 < cut.size(); ++i)
        {
            cedge& sg = segs[i];
            sg.type = SEG_BSPLINE;
            sg.data = &data;
            sg.t_start = cut[i], sg.t_end = cut[i + 1];
            sg.idx = int(i);
            sg.last = int(segs.size()) - 1;
            const gp_Pnt a = occ->Value(cut[i]), b = occ->Value(cut[i + 1]);
            sg.p0[0] = a.X(), sg.p0[1] = a.Y(), sg.p0[2] = a.Z();
            sg.p1[0] = b.X(), sg.p1[1] = b.Y(), sg.p1[2] = b.Z();
        }
        const Handle(Geom_Curve) part = new Geom_TrimmedCurve(occ, cut.front(), cut.back());
        expect_same_curve(segs.data(), part, 33);
    }
    free_2d(reinterpret_cast<void**>(data.span_table));
}
