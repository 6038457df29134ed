// Curved edges of several segment types next to their exact OCCT
// equivalents, for the tests that compare the library with OCCT.
#pragma once

#include "curves/cedge.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"

#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace occt_curves
{
inline gp_Pnt mapped(const double* m, double x, double y)
{
    return gp_Pnt(m[0] * x + m[3] * y + m[9], m[1] * x + m[4] * y + m[10], m[2] * x + m[5] * y + m[11]);
}

// The planar cubic POLY spans of c as one C0 cubic B-spline: each span's
// power form (x = X u, y = f(u)) in Bezier points, mapped by its xform.
inline Handle(Geom_BSplineCurve) as_bspline(const cedge* c)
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

// OCCT's pieces of a chain joined into one B-spline curve, each piece
// turned by the map of its segment (the library's 12 values).
inline Handle(Geom_BSplineCurve) joined(const std::vector<Handle(Geom_BoundedCurve)>& pieces, const double* m = nullptr)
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
inline Handle(Geom_BezierCurve) bezier_of_power(const double (&c)[3][4])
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

inline double power_at(const double* c, double t)
{
    return ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
}

// Two cubic PPOLY segments: the first over the explicit range [0.2, 0.9] of
// its polynomials, the second over [0, 1] starting where it ends.
struct ppoly_pair
{
    double first[3][4] = {{1, -2, 3, 0.5}, {-2, 1, 1, 0}, {0.5, 0, -1, 2}};
    double second[3][4] = {{-1, 0.5, 2, 0}, {1, 1, -3, 0}, {0, 2, 1, 0}};
    cedge segs[2] = {};
    Handle(Geom_BSplineCurve) occt;

    ppoly_pair()
    {
        for (int i = 0; i < 3; ++i)
            second[i][3] = power_at(first[i], 0.9);
        for (int k = 0; k < 2; ++k)
        {
            const auto& c = k == 0 ? first : second;
            segs[k].type = SEG_PPOLY;
            segs[k].n = 4;
            segs[k].data = const_cast<double*>(&c[0][0]);
            segs[k].idx = k;
            segs[k].last = 1;
            const double t0 = k == 0 ? 0.2 : 0, t1 = k == 0 ? 0.9 : 1;
            for (int i = 0; i < 3; ++i)
                segs[k].p0[i] = power_at(c[i], t0), segs[k].p1[i] = power_at(c[i], t1);
        }
        segs[0].t_start = 0.2, segs[0].t_end = 0.9;
        occt = joined({new Geom_TrimmedCurve(bezier_of_power(first), 0.2, 0.9), bezier_of_power(second)});
    }
};

// The ellipse x^2/9 + y^2/4 = 1 from x = 2.5 to its vertex (0, 2), then the
// parabola y = x^2 + 2 on to x = 1.5, both CONIC segments in the plane
// z = 0 carried into space by one map.  (CONIC points run with x, so an arc
// is taken short of where its tangent turns parallel to y.)
struct conic_pair
{
    double ellipse[6] = {1.0 / 9, 0, 0.25, 0, 0, 0}, parabola[6] = {1, 0, 0, 0, -1, 3};
    double m[12] = {std::cos(0.7), 0, -std::sin(0.7), 0, 1, 0, std::sin(0.7), 0, std::cos(0.7), 1, -2, 0.5};
    cedge segs[2] = {};
    Handle(Geom_BSplineCurve) occt;

    conic_pair()
    {
        const double ends[3][2] = {{2.5, 2 * std::sqrt(1 - 2.5 * 2.5 / 9)}, {0, 2}, {1.5, 4.25}};
        for (int k = 0; k < 2; ++k)
        {
            segs[k].type = SEG_CONIC;
            segs[k].planar = 1;
            segs[k].data = k == 0 ? ellipse : parabola;
            segs[k].xform = m;
            segs[k].idx = k;
            segs[k].last = 1;
            segs[k].p0[0] = ends[k][0], segs[k].p0[1] = ends[k][1];
            segs[k].p1[0] = ends[k + 1][0], segs[k].p1[1] = ends[k + 1][1];
        }
        const Handle(Geom_Ellipse) e = new Geom_Ellipse(gp_Ax2(gp::Origin(), gp::DZ(), gp::DX()), 3, 2);
        // OCCT's parabola y'^2 = 4 f x' with x' along world y and y' along world x.
        const Handle(Geom_Parabola) q = new Geom_Parabola(gp_Ax2(gp_Pnt(0, 2, 0), -gp::DZ(), gp::DY()), 0.25);
        occt = joined({new Geom_TrimmedCurve(e, std::acos(2.5 / 3), std::numbers::pi / 2),
                       new Geom_TrimmedCurve(q, 0, 1.5)},
                      m);
    }
};

// A rational cubic B-spline with knots 0, 1, 2.5, 4 as BSPLINE segments over
// ranges the caller chooses.
struct rational_bspline
{
    static constexpr int degree = 3, count = 6;
    std::vector<double> knots = {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4};
    std::vector<double> ctrl = {0, 0, 0, 1, 1, 2, 0, 2, 3, 2.5, 1, 0.5, 4, -1, 2, 1.5, 5.5, 0, 0, 1, 7, 1, -1, 1};
    iges_bspline_curve rec{};
    cedge_bspline_data data{};
    Handle(Geom_BSplineCurve) occt;

    rational_bspline()
    {
        rec.K = count - 1;
        rec.M = degree;
        rec.knots = knots.data();
        rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
        data = {&rec, nubs_basis_all(degree, knots.data(), int(knots.size()), nubs_basis_shifted)};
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
        occt = new Geom_BSplineCurve(poles, weights, k, mults, degree);
    }
    ~rational_bspline() { free_2d(reinterpret_cast<void**>(data.span_table)); }

    // Segments from cut[i] to cut[i + 1].
    std::vector<cedge> segments(const std::vector<double>& cut)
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
            const gp_Pnt a = occt->Value(cut[i]), b = occt->Value(cut[i + 1]);
            sg.p0[0] = a.X(), sg.p0[1] = a.Y(), sg.p0[2] = a.Z();
            sg.p1[0] = b.X(), sg.p1[1] = b.Y(), sg.p1[2] = b.Z();
        }
        return segs;
    }
};
} // namespace occt_curves
