/*
 * Recognizes surfaces that map their parameters to space affinely, as a point plus multiples of
 * two fixed vectors, and inverts that map in closed form. Of accepts planes and B-splines that
 * prove flat and evenly parametrized, and yields nothing for the rest. On an accepted surface,
 * Parameters and Distance handle single points, and CurveOnSurface uses both on control points to
 * build the matching parameter-space curve.
 */
#include "platform/kernel/occt/OcctAffineSurface.h"

#include <BSplCLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <cmath>

namespace
{
// The Greville parameters of a B-spline surface's control points in one direction.
TColStd_Array1OfReal Greville(int degree, const TColStd_Array1OfReal& flatKnots, int poles)
{
    // Each Greville parameter is the mean of degree consecutive flat knots: degree 2 with knots 0
    // 0 0 1 1 1 gives 0, 0.5 and 1.
    TColStd_Array1OfReal parameters(1, poles);
    BSplCLib::BuildSchoenbergPoints(degree, flatKnots, parameters);
    return parameters;
}
} // namespace

// The vectors must not be parallel, since the normal and the determinant would vanish. They need
// not be perpendicular or of unit length: the inverse of their symmetric 2×2 matrix of dot
// products, kept as three numbers, corrects for both.
OcctAffineSurface::OcctAffineSurface(const gp_Pnt& origin, const gp_Pnt2d& at, const gp_Vec& du,
                                     const gp_Vec& dv)
    : m_origin(origin), m_at(at), m_du(du), m_dv(dv), m_normal(du.Crossed(dv).Normalized())
{
    const double uu = du.Dot(du), uv = du.Dot(dv), vv = dv.Dot(dv);
    const double determinant = uu * vv - uv * uv;
    m_inverse[0] = vv / determinant;
    m_inverse[1] = -uv / determinant;
    m_inverse[2] = uu / determinant;
}

std::optional<OcctAffineSurface> OcctAffineSurface::Of(const Handle(Geom_Surface) & surface)
{
    // Trimming only limits the range and leaves the parameters alone, so the basis surface has the
    // same map.
    Handle(Geom_Surface) basis = surface;
    while (const Handle(Geom_RectangularTrimmedSurface) trimmed =
               Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
        basis = trimmed->BasisSurface();
    if (const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(basis))
    {
        // A plane's axes have unit length, so its parameters are distances from its location.
        const gp_Ax3& frame = plane->Position();
        return OcctAffineSurface(frame.Location(), gp_Pnt2d(0, 0), frame.XDirection(), frame.YDirection());
    }
    const Handle(Geom_BSplineSurface) spline = Handle(Geom_BSplineSurface)::DownCast(basis);
    if (spline.IsNull() || spline->IsUPeriodic() || spline->IsVPeriodic())
        return {};
    const int nu = spline->NbUPoles(), nv = spline->NbVPoles();
    // Equal weights cancel out of the rational form.
    const double weight = spline->Weight(1, 1);
    for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j)
            if (std::abs(spline->Weight(i, j) - weight) > Precision::PConfusion() * weight)
                return {};
    // The flat sequences repeat each knot by its multiplicity. Their length of poles + degree + 1
    // holds for non-periodic surfaces, which is all that gets here.
    TColStd_Array1OfReal uKnots(1, nu + spline->UDegree() + 1), vKnots(1, nv + spline->VDegree() + 1);
    spline->UKnotSequence(uKnots);
    spline->VKnotSequence(vKnots);
    const TColStd_Array1OfReal gu = Greville(spline->UDegree(), uKnots, nu),
                               gv = Greville(spline->VDegree(), vKnots, nv);
    const gp_Pnt origin = spline->Pole(1, 1);
    // The slope is the pole difference over the Greville difference. Poles 10 apart with
    // parameters 0 and 2 give a vector of length 5 per unit of u.
    const gp_Vec du = gp_Vec(origin, spline->Pole(nu, 1)) / (gu(nu) - gu(1));
    const gp_Vec dv = gp_Vec(origin, spline->Pole(1, nv)) / (gv(nv) - gv(1));
    // Turns away collapsed or nearly parallel directions before the constructor would have to
    // invert them.
    if (du.Crossed(dv).Magnitude() <= Precision::Confusion() * (du.Magnitude() + dv.Magnitude()))
        return {};
    // A B-spline reproduces an affine map exactly when its control points are the map's values at their
    // Greville parameters; the coefficients being unique, no other surface gives that map.
    for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j)
        {
            const gp_Pnt expected = origin.Translated(du * (gu(i) - gu(1)) + dv * (gv(j) - gv(1)));
            if (expected.Distance(spline->Pole(i, j)) > Precision::Confusion())
                return {};
        }
    // The first pole belongs to its own Greville parameters, which need not be zero, so they are
    // kept as the anchor.
    return OcctAffineSurface(origin, gp_Pnt2d(gu(1), gv(1)), du, dv);
}

gp_Pnt2d OcctAffineSurface::Parameters(const gp_Pnt& point) const
{
    // Solves the least-squares equations, so a point off the plane gets the parameters of its
    // perpendicular foot. With vectors (2, 0, 0) and (0, 4, 0), the offset (2, 4, 5) has dot
    // products 4 and 16 and gives steps of 1 and 1.
    const gp_Vec d(m_origin, point);
    const double a = m_du.Dot(d), b = m_dv.Dot(d);
    return gp_Pnt2d(m_at.X() + m_inverse[0] * a + m_inverse[1] * b,
                    m_at.Y() + m_inverse[1] * a + m_inverse[2] * b);
}

double OcctAffineSurface::Distance(const gp_Pnt& point) const
{
    return std::abs(gp_Vec(m_origin, point).Dot(m_normal));
}

// Returns a null handle when a control point is farther than the tolerance or the curve type is
// not handled. The range matters for lines only; B-spline and Bezier curves are mapped whole, even
// if they came in trimmed.
Handle(Geom2d_Curve) OcctAffineSurface::CurveOnSurface(const Handle(Geom_Curve) & curve, double first,
                                                       double last, double tolerance) const
{
    Handle(Geom_Curve) basis = curve;
    while (const Handle(Geom_TrimmedCurve) trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis))
        basis = trimmed->BasisCurve();
    // Each curve lies in the hull of its control points, which the map takes to the parameter plane's.
    const auto mapped = [&](const TColgp_Array1OfPnt& poles, TColgp_Array1OfPnt2d& out)
    {
        for (int i = poles.Lower(); i <= poles.Upper(); ++i)
        {
            if (Distance(poles(i)) > tolerance)
                return false;
            out(i) = Parameters(poles(i));
        }
        return true;
    };
    if (Handle(Geom_Line)::DownCast(basis))
    {
        // A line's parameter runs at its own speed in the plane: a straight B-spline keeps it.
        TColgp_Array1OfPnt ends(1, 2);
        ends(1) = basis->Value(first);
        ends(2) = basis->Value(last);
        TColgp_Array1OfPnt2d poles(1, 2);
        if (!(last > first) || !mapped(ends, poles))
            return {};
        // Using first and last as knots gives both curves the same point at the same parameter. A
        // line along x with unit speed over 0 to 10, on a surface with du = (2, 0, 0), runs from u
        // = 0 to 5 and is at 2 when t = 4.
        TColStd_Array1OfReal knots(1, 2);
        knots(1) = first;
        knots(2) = last;
        TColStd_Array1OfInteger multiplicities(1, 2);
        multiplicities.Init(2);
        return new Geom2d_BSplineCurve(poles, knots, multiplicities, 1);
    }
    if (const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(basis))
    {
        TColgp_Array1OfPnt2d poles(1, spline->NbPoles());
        if (!mapped(spline->Poles(), poles))
            return {};
        // An affine map carries weighted averages over unchanged, so weights, knots and degree are
        // reused and only the poles are mapped.
        if (spline->IsRational())
            return new Geom2d_BSplineCurve(poles, *spline->Weights(), spline->Knots(),
                                           spline->Multiplicities(), spline->Degree(), spline->IsPeriodic());
        return new Geom2d_BSplineCurve(poles, spline->Knots(), spline->Multiplicities(), spline->Degree(),
                                       spline->IsPeriodic());
    }
    if (const Handle(Geom_BezierCurve) bezier = Handle(Geom_BezierCurve)::DownCast(basis))
    {
        TColgp_Array1OfPnt2d poles(1, bezier->NbPoles());
        if (!mapped(bezier->Poles(), poles))
            return {};
        return bezier->IsRational() ? new Geom2d_BezierCurve(poles, *bezier->Weights())
                                    : new Geom2d_BezierCurve(poles);
    }
    // Other curves, such as circles, have no control points to map and are left to the caller.
    return {};
}
