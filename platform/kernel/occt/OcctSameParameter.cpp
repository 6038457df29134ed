#include "platform/kernel/occt/OcctSameParameter.h"

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>

#include <algorithm>
#include <vector>

namespace
{
// OCCT's checker compares an edge with its parameter-plane curves at this many evenly spread points.
constexpr int c_CheckerPoints = 23;
// Points compared inside each knot span: evenly spread points miss where spans are uneven.
constexpr int c_PointsPerSpan = 3;
// The tolerance found at the points compared is widened by this much for the stretches between them.
constexpr double c_Margin = 1.05;
// How far an edge's tolerance may grow without reparametrising: a tight edge stays tight through
// OCCT's reparametrisation, and the algorithms it then takes part in give what they give on it.
constexpr double c_MostWidening = 10;

template <class BSpline, class Trimmed, class Curve>
Handle(BSpline) BSplineBasis(Handle(Curve) curve)
{
    while (auto trimmed = Handle(Trimmed)::DownCast(curve))
        curve = trimmed->BasisCurve();
    return Handle(BSpline)::DownCast(curve);
}

// Points inside every knot span of a B-spline that overlaps [first, last], and its knots there.
template <class BSpline>
void AddSpanPoints(const Handle(BSpline) & curve, double first, double last, std::vector<double>& at)
{
    if (curve.IsNull())
        return;
    for (int i = curve->FirstUKnotIndex(); i < curve->LastUKnotIndex(); ++i)
    {
        const double a = curve->Knot(i), b = curve->Knot(i + 1);
        if (b <= first || a >= last)
            continue;
        for (int j = 0; j <= c_PointsPerSpan; ++j)
        {
            const double t = a + (b - a) * j / (c_PointsPerSpan + 1);
            if (t > first && t < last)
                at.push_back(t);
        }
    }
}
} // namespace

SameParameterDeviation MeasureSameParameter(const TopoDS_Edge& edge, bool throughSpans)
{
    const SameParameterDeviation none{-1, -1};
    if (!BRep_Tool::SameRange(edge) || BRep_Tool::Degenerated(edge))
        return none;
    TopLoc_Location curveLocation;
    double first = 0, last = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, curveLocation, first, last);
    if (curve.IsNull() || !(first < last))
        return none;
    std::vector<double> at;
    for (int i = 0; i < c_CheckerPoints; ++i)
        at.push_back(first + (last - first) * i / (c_CheckerPoints - 1));
    if (throughSpans)
        AddSpanPoints(BSplineBasis<Geom_BSplineCurve, Geom_TrimmedCurve>(curve), first, last, at);
    struct OnSurface
    {
        Handle(Geom2d_Curve) curve;
        Handle(Geom_Surface) surface;
        gp_Trsf placement;
    };
    std::vector<OnSurface> traces;
    const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
    {
        const auto onSurface = Handle(BRep_CurveOnSurface)::DownCast(representation);
        if (onSurface.IsNull())
            continue;
        const gp_Trsf placement = (edge.Location() * onSurface->Location()).Transformation();
        for (const Handle(Geom2d_Curve) & pcurve :
             {onSurface->PCurve(), representation->IsCurveOnClosedSurface() ? onSurface->PCurve2()
                                                                              : Handle(Geom2d_Curve)()})
        {
            if (pcurve.IsNull())
                continue;
            traces.push_back({pcurve, onSurface->Surface(), placement});
            if (throughSpans)
                AddSpanPoints(BSplineBasis<Geom2d_BSplineCurve, Geom2d_TrimmedCurve>(pcurve), first, last, at);
        }
    }
    if (traces.empty())
        return none;
    const gp_Trsf curvePlacement = curveLocation.Transformation();
    SameParameterDeviation deviation{0, 0};
    for (std::size_t i = 0; i < at.size(); ++i)
    {
        const gp_Pnt point = curve->Value(at[i]).Transformed(curvePlacement);
        for (const OnSurface& trace : traces)
        {
            const gp_Pnt2d uv = trace.curve->Value(at[i]);
            const double d = point.Distance(trace.surface->Value(uv.X(), uv.Y()).Transformed(trace.placement));
            deviation.overSpans = std::max(deviation.overSpans, d);
            if (i < static_cast<std::size_t>(c_CheckerPoints))
                deviation.atCheckerPoints = std::max(deviation.atCheckerPoints, d);
        }
    }
    return deviation;
}

namespace
{
// Widens the edge to the distance found with its margin, where that is within `allowed`.
bool Widen(const TopoDS_Edge& edge, const SameParameterDeviation& deviation, double allowed, double& vertexTolerance)
{
    const double needed = deviation.overSpans * c_Margin;
    if (deviation.overSpans < 0 || needed > allowed || needed > c_MostWidening * BRep_Tool::Tolerance(edge))
        return false;
    if (needed > BRep_Tool::Tolerance(edge))
    {
        BRep_Builder().UpdateEdge(edge, needed);
        vertexTolerance = std::max(vertexTolerance, needed);
    }
    return true;
}
} // namespace

bool MakeSameParameter(const TopoDS_Edge& edge, double allowed, double& vertexTolerance)
{
    vertexTolerance = 0;
    const double tolerance = BRep_Tool::Tolerance(edge);
    BRep_Builder builder;
    // Curves held over another interval are mapped onto the edge's linearly; ranges count as equal only
    // where they are, since a shift of a parameter can move far along a short parametrisation.
    if (!BRep_Tool::SameRange(edge))
        BRepLib::SameRange(edge, Precision::PConfusion());
    // An edge that OCCT's checker takes at its own tolerance stays as it is: shapes made by OCCT keep
    // what its algorithms gave them (some have edges that only the points between the checker's find
    // off, by more than allowed).
    const double checked = MeasureSameParameter(edge, false).atCheckerPoints;
    if ((checked >= 0 && checked <= tolerance) || Widen(edge, MeasureSameParameter(edge), allowed, vertexTolerance))
    {
        builder.SameParameter(edge, true);
        return true;
    }
    builder.SameParameter(edge, false);
    double needed = -1;
    BRepLib::SameParameter(edge, tolerance, needed, true);
    vertexTolerance = std::max(needed, 0.0);
    if (!BRep_Tool::SameParameter(edge) || BRep_Tool::Tolerance(edge) > allowed)
        return false;
    // OCCT's reparametrised curves are compared at the same points as the given ones.
    Widen(edge, MeasureSameParameter(edge), allowed, vertexTolerance);
    return true;
}
