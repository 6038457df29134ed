#include "platform/kernel/occt/OcctFaceUVBounds.h"

#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// How many points OCCT samples on a trim that is C2 throughout.
constexpr int c_Samples = 20;

struct Trim
{
    Handle(Geom2d_Curve) curve;
    // OCCT's sample parameters: the ends of the curve's C2 stretches over the trim's range, or even steps.
    std::vector<double> samples;
    // The curve's points there.
    std::vector<gp_Pnt2d> points;
};

std::vector<double> SampleParameters(const Handle(Geom2d_Curve)& curve, double first, double last)
{
    const Geom2dAdaptor_Curve adaptor(curve, first, last);
    const int stretches = adaptor.NbIntervals(GeomAbs_C2);
    const int count = stretches < 2 ? c_Samples - 1 : stretches;
    TColStd_Array1OfReal parameters(1, count + 1);
    if (count == stretches)
        adaptor.Intervals(parameters, GeomAbs_C2);
    else
    {
        const double step = (last - first) / count;
        for (int i = 0; i <= count; ++i)
            parameters(i + 1) = first + i * step;
    }
    return {parameters.begin(), parameters.end()};
}

// OCCT's Newton search, from `parameter`, for where the curve's coordinate along `direction` stops changing
// within [a, b]: the point it stops at, or false where it leaves the stretch too often.
bool SearchExtreme(const Geom2d_Curve& curve, double a, double b, const gp_Vec2d& direction, double parameter,
                   gp_Pnt2d& point)
{
    int outside = 0;
    for (int step = 0; step < 10; ++step)
    {
        const double previous = parameter;
        gp_Vec2d d1, d2;
        curve.D2(parameter, point, d1, d2);
        const double curvature = d2 * direction;
        if (std::abs(curvature) < 1e-10)
            return true;
        parameter -= (d1 * direction) / curvature;
        if (std::abs(parameter - previous) < Precision::PConfusion())
            return true;
        if (parameter < a)
        {
            if (outside++ > 2 || previous == a)
                return false;
            parameter = a;
        }
        if (parameter > b)
        {
            if (outside++ > 2 || previous == b)
                return false;
            parameter = b;
        }
    }
    return true;
}

// The kinds of curve whose points over a stretch lie within the hull of poles known without evaluating them.
struct Hulled
{
    Handle(Geom2d_BSplineCurve) bspline;
    Handle(Geom2d_BezierCurve) bezier;
    Handle(Geom2d_Curve) line;
};

// The curve under any trimmed ones, if it is a non-periodic B-spline, a Bézier curve or a line.
Hulled HulledBasis(const Handle(Geom2d_Curve)& curve)
{
    Handle(Geom2d_Curve) basis = curve;
    while (const auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(basis))
        basis = trimmed->BasisCurve();
    Hulled hulled;
    if (const auto bspline = Handle(Geom2d_BSplineCurve)::DownCast(basis))
    {
        if (!bspline->IsPeriodic())
            hulled.bspline = bspline;
    }
    else if (const auto bezier = Handle(Geom2d_BezierCurve)::DownCast(basis))
        hulled.bezier = bezier;
    else if (basis->IsKind(STANDARD_TYPE(Geom2d_Line)))
        hulled.line = basis;
    return hulled;
}

// The box of the poles that shape the curve over [a, b]: those of the knot spans a non-periodic B-spline has
// there (rational ones have positive weights, so their points too lie in their poles' hull), all of a Bézier
// curve's, the ends of a line's stretch. Every point the search evaluates lies within it, up to rounding. False
// for other kinds and for stretches off a B-spline's range.
bool StretchHull(const Hulled& curve, double a, double b, std::array<double, 4>& hull)
{
    hull = {RealLast(), RealLast(), -RealLast(), -RealLast()};
    const auto add = [&hull](const gp_Pnt2d& p) {
        hull = {std::min(hull[0], p.X()), std::min(hull[1], p.Y()), std::max(hull[2], p.X()),
                std::max(hull[3], p.Y())};
    };
    if (const Handle(Geom2d_BSplineCurve)& bspline = curve.bspline; !bspline.IsNull())
    {
        const TColStd_Array1OfReal& knots = bspline->KnotSequence();
        const int degree = bspline->Degree();
        const int poles = bspline->NbPoles();
        // Flat knots counted from 1; u lies in span j where knot j <= u < knot j + 1, j from degree + 1 to poles.
        const double* knot = &knots(knots.Lower()) - 1;
        if (a < knot[degree + 1] || b > knot[poles + 1])
            return false;
        const auto span = [&](double u) {
            const double* next = std::upper_bound(knot + degree + 2, knot + poles + 1, u);
            return static_cast<int>(next - knot) - 1;
        };
        const TColgp_Array1OfPnt2d& points = bspline->Poles();
        for (int i = span(a) - degree; i <= span(b); ++i)
            add(points(points.Lower() + i - 1));
        return true;
    }
    if (!curve.bezier.IsNull())
    {
        for (const gp_Pnt2d& pole : curve.bezier->Poles())
            add(pole);
        return true;
    }
    if (!curve.line.IsNull())
    {
        add(curve.line->Value(a));
        add(curve.line->Value(b));
        return true;
    }
    return false;
}

// Whether a hull lies inside the box [u0, u1] x [v0, v1] by more than rounding in evaluating the curve could take
// a point out of it.
bool WellInside(const std::array<double, 4>& hull, double u0, double v0, double u1, double v1)
{
    const double size =
        std::max({1., std::abs(hull[0]), std::abs(hull[1]), std::abs(hull[2]), std::abs(hull[3])});
    const double margin = Precision::PConfusion() * size;
    return hull[0] - margin >= u0 && hull[2] + margin <= u1 && hull[1] - margin >= v0 && hull[3] + margin <= v1;
}
} // namespace

void OcctFaceUVBounds(const TopoDS_Face& face, double& umin, double& umax, double& vmin, double& vmax)
{
    TopExp_Explorer explorer(face.Oriented(TopAbs_FORWARD), TopAbs_EDGE);
    // Without edges OCCT takes the surface's bounds.
    if (!explorer.More())
    {
        ShapeAnalysis::GetFaceUVBounds(face, umin, umax, vmin, vmax);
        return;
    }
    // OCCT adds the curve's point at every sample parameter of every trim (the edges of the face turned forward,
    // their curves on the face as given) and, between each two, the points its searches for the extremes of
    // either coordinate stop at. All the points at the parameters come first here; a search then only runs where
    // the poles over its stretch reach out of the box of the points found so far, as the points it would find
    // could otherwise not widen the bounds, which are the extremes of all the points in whatever order.
    std::vector<Trim> trims;
    const ShapeAnalysis_Edge edges;
    Bnd_Box2d box;
    // The box's extremes as they grow: umin, vmin, umax, vmax.
    std::array<double, 4> found = {RealLast(), RealLast(), -RealLast(), -RealLast()};
    const auto add = [&](const gp_Pnt2d& p) {
        box.Add(p);
        found = {std::min(found[0], p.X()), std::min(found[1], p.Y()), std::max(found[2], p.X()),
                 std::max(found[3], p.Y())};
    };
    for (; explorer.More(); explorer.Next())
    {
        Trim trim;
        double first = 0, last = 0;
        if (!edges.PCurve(TopoDS::Edge(explorer.Current()), face, trim.curve, first, last, Standard_False))
            continue;
        trim.samples = SampleParameters(trim.curve, first, last);
        for (const double parameter : trim.samples)
        {
            trim.points.push_back(trim.curve->Value(parameter));
            add(trim.points.back());
        }
        trims.push_back(std::move(trim));
    }
    for (const Trim& trim : trims)
    {
        const Hulled hulled = HulledBasis(trim.curve);
        const bool hullKnown = !hulled.bspline.IsNull() || !hulled.bezier.IsNull() || !hulled.line.IsNull();
        for (std::size_t i = 0; i + 1 < trim.samples.size(); ++i)
        {
            const double a = trim.samples[i], b = trim.samples[i + 1];
            // The stretch's ends lie in its hull: where one of them is not well inside, neither is the hull.
            if (hullKnown)
            {
                const auto [u0, v0, u1, v1] = found;
                const gp_Pnt2d &p = trim.points[i], &q = trim.points[i + 1];
                const std::array<double, 4> ends = {std::min(p.X(), q.X()), std::min(p.Y(), q.Y()),
                                                    std::max(p.X(), q.X()), std::max(p.Y(), q.Y())};
                if (std::array<double, 4> hull{}; WellInside(ends, u0, v0, u1, v1) &&
                                                  StretchHull(hulled, a, b, hull) && WellInside(hull, u0, v0, u1, v1))
                    continue;
            }
            const double middle = (a + b) * 0.5;
            for (const gp_Vec2d& direction : {gp_Vec2d(1, 0), gp_Vec2d(0, 1)})
                if (gp_Pnt2d point; SearchExtreme(*trim.curve, a, b, direction, middle, point))
                    add(point);
        }
    }
    box.Get(umin, vmin, umax, vmax);
}
