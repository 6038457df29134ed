#include "platform/kernel/occt/OcctEdgeInFace.h"

#include "platform/kernel/occt/OcctTraceMeasures.h"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <gp_Lin.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// The intervals between the checker's parameters.
constexpr int c_CheckerIntervals = c_CheckerPoints - 1;
// Where the checker evaluates the trim as a line or circle in space instead of the surface at the trim's
// point, the two distances differ by the rounding of coordinates this large, a few units in the last place:
// a billionth of them (and of a unit, for small ones) keeps every distance counted here at least as far from
// the tolerance as the checker's.
constexpr double c_EvaluationRounding = 1e-9;

// Whether [first, last] lies within the curve's own interval as the checker asks it (of a trimmed curve, its
// basis'), which otherwise takes no reference or stops at the trim.
template <class Trimmed, class Curve>
bool HeldWithinCurve(const Handle(Curve) & curve, double first, double last)
{
    Handle(Curve) basis = curve;
    if (const auto trimmed = Handle(Trimmed)::DownCast(curve))
        basis = trimmed->BasisCurve();
    const double eps = Precision::PConfusion();
    if (basis->IsPeriodic())
        return !(last - first > basis->Period() + eps);
    return !(first < basis->FirstParameter() - eps || last > basis->LastParameter() + eps);
}

// Whether the trim on the surface lies nearer to the edge's curve than `tolerance` at each of the checker's
// parameters, by more than their rounding.
bool WithinAtCheckerPoints(const GeomAdaptor_Curve& edge, const Handle(Geom2d_Curve) & trim, double first,
                           double last, const GeomAdaptor_Surface& surface, double tolerance)
{
    const Geom2dAdaptor_Curve onSurface(trim, first, last);
    const double from = edge.FirstParameter(), to = edge.LastParameter();
    // A line in space against a line trim on a plane: their gap runs along an affine function of the
    // parameter, so its length, convex, is greatest at an end of the interval, where the checker's first and
    // last parameters lie; the others stay between them. The ends alone tell then, the margin widened by the
    // most a parameter's rounding moves the gap.
    double margin = 0.0;
    int step = 1;
    if (edge.GetType() == GeomAbs_Line && onSurface.GetType() == GeomAbs_Line &&
        surface.GetType() == GeomAbs_Plane)
    {
        const gp_Dir2d along = onSurface.Line().Direction();
        const gp_Vec slope =
            gp_Vec(edge.Line().Direction()) - (gp_Vec(surface.Plane().XAxis().Direction()) * along.X() +
                                               gp_Vec(surface.Plane().YAxis().Direction()) * along.Y());
        margin = slope.Magnitude() * 1e-15 * std::max({std::abs(from), std::abs(to), 1.0});
        step = c_CheckerIntervals;
    }
    for (int i = 0; i <= c_CheckerIntervals; i += step)
    {
        const double t = CheckerParameter(from, to, i, c_CheckerPoints);
        const gp_Pnt point = edge.Value(t);
        const gp_Pnt2d uv = onSurface.Value(t);
        const gp_Pnt other = surface.Value(uv.X(), uv.Y());
        const double size = std::max({std::abs(point.X()), std::abs(point.Y()), std::abs(point.Z()), 1.0});
        if (!(point.Distance(other) + c_EvaluationRounding * size + margin < tolerance))
            return false;
    }
    return true;
}
} // namespace

bool TrimsLieOnEdge(const TopoDS_Edge& edge, const TopoDS_Face& face, const OcctTraceMeasures* measured)
{
    const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
    const Handle(BRep_TFace) tface = Handle(BRep_TFace)::DownCast(face.TShape());
    if (tedge.IsNull() || tface.IsNull() || tface->Surface().IsNull() || !tedge->SameParameter() ||
        !tedge->SameRange() || tedge->Degenerated())
        return false;
    // The checker's reference: the first curve in space the edge holds.
    Handle(BRep_GCurve) reference;
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
        if (representation->IsCurve3D() && !representation->Curve3D().IsNull())
        {
            reference = Handle(BRep_GCurve)::DownCast(representation);
            break;
        }
    // Placed geometry the checker transforms, the points here would have to follow.
    if (reference.IsNull() || !edge.Location().IsIdentity() || !reference->Location().IsIdentity() ||
        !face.Location().IsIdentity() || !tface->Location().IsIdentity())
        return false;
    double first = 0, last = 0;
    reference->Range(first, last);
    if (!(first < last) || !HeldWithinCurve<Geom_TrimmedCurve>(reference->Curve3D(), first, last))
        return false;
    const Handle(Geom_Surface)& surface = tface->Surface();
    const double tolerance = tedge->Tolerance();
    // The adaptors are set up only for a trim not measured already.
    std::optional<GeomAdaptor_Curve> curve;
    std::optional<GeomAdaptor_Surface> onSurface;
    const auto within = [&](const Handle(Geom2d_Curve)& trim, double from, double to) {
        if (measured && measured->LiesWithin(reference->Curve3D(), first, last, trim, surface, tolerance))
            return true;
        if (!curve)
        {
            curve.emplace(reference->Curve3D(), first, last);
            onSurface.emplace(surface);
        }
        return WithinAtCheckerPoints(*curve, trim, from, to, *onSurface, tolerance);
    };
    const double eps = Precision::PConfusion();
    bool trimFound = false;
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
    {
        if (representation == reference || !representation->IsCurveOnSurface(surface, TopLoc_Location()))
            continue;
        trimFound = true;
        double from = 0, to = 0;
        Handle(BRep_GCurve)::DownCast(representation)->Range(from, to);
        // A trim held over another interval the checker compares by projecting points, or refuses.
        if (std::abs(from - first) > eps || std::abs(to - last) > eps ||
            !HeldWithinCurve<Geom2d_TrimmedCurve>(representation->PCurve(), from, to))
            return false;
        if (!within(representation->PCurve(), from, to) ||
            (representation->IsCurveOnClosedSurface() && !within(representation->PCurve2(), from, to)))
            return false;
    }
    // Without a trim on the face the checker projects the edge onto a plane.
    return trimFound;
}
