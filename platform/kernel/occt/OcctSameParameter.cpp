#include "platform/kernel/occt/OcctSameParameter.h"

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
// OCCT's checker compares an edge with its parameter-plane curves at this many evenly spread points.
constexpr int c_CheckerPoints = 23;
// Points compared inside each knot span: evenly spread points miss where spans are uneven.
constexpr int c_PointsPerSpan = 3;
// The tolerance found at the points compared is widened by this much for the stretches between them.
constexpr double c_Margin = 1.05;
// Evenly spread points a reparametrised trace passes through (more make its cubic heavier for every
// later check and split, fewer keep it less close to the trace's path).
constexpr int c_ReparametrisationPoints = 24;
constexpr int c_NewtonSteps = 20;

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

// One parameter-plane curve of the edge on its surface, and where the edge holds it.
struct Trace
{
    Handle(Geom2d_Curve) curve;
    Handle(Geom_Surface) surface;
    gp_Trsf placement;
    Handle(BRep_CurveOnSurface) representation;
    bool second = false; // a seam's curve on the other side

    gp_Pnt Value(double t) const
    {
        const gp_Pnt2d uv = curve->Value(t);
        return surface->Value(uv.X(), uv.Y()).Transformed(placement);
    }
};

// The edge's curve in space over its interval, and its parameter-plane curves over the same interval.
struct EdgeCurves
{
    Handle(Geom_Curve) curve;
    gp_Trsf placement;
    double first = 0, last = 0;
    std::vector<Trace> traces;

    gp_Pnt Value(double t) const { return curve->Value(t).Transformed(placement); }
};

std::optional<EdgeCurves> Gather(const TopoDS_Edge& edge)
{
    if (!BRep_Tool::SameRange(edge) || BRep_Tool::Degenerated(edge))
        return std::nullopt;
    EdgeCurves curves;
    TopLoc_Location location;
    curves.curve = BRep_Tool::Curve(edge, location, curves.first, curves.last);
    if (curves.curve.IsNull() || !(curves.first < curves.last))
        return std::nullopt;
    curves.placement = location.Transformation();
    const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
    {
        const auto onSurface = Handle(BRep_CurveOnSurface)::DownCast(representation);
        if (onSurface.IsNull())
            continue;
        const gp_Trsf placement = (edge.Location() * onSurface->Location()).Transformation();
        curves.traces.push_back({onSurface->PCurve(), onSurface->Surface(), placement, onSurface, false});
        if (representation->IsCurveOnClosedSurface())
            curves.traces.push_back({onSurface->PCurve2(), onSurface->Surface(), placement, onSurface, true});
    }
    for (const Trace& trace : curves.traces)
        if (trace.curve.IsNull())
            return std::nullopt;
    if (curves.traces.empty())
        return std::nullopt;
    return curves;
}

SameParameterDeviation Measure(const EdgeCurves& curves)
{
    std::vector<double> at;
    for (int i = 0; i < c_CheckerPoints; ++i)
        at.push_back(curves.first + (curves.last - curves.first) * i / (c_CheckerPoints - 1));
    AddSpanPoints(BSplineBasis<Geom_BSplineCurve, Geom_TrimmedCurve>(curves.curve), curves.first, curves.last, at);
    for (const Trace& trace : curves.traces)
        AddSpanPoints(BSplineBasis<Geom2d_BSplineCurve, Geom2d_TrimmedCurve>(trace.curve), curves.first, curves.last,
                      at);
    SameParameterDeviation deviation{0, 0};
    for (std::size_t i = 0; i < at.size(); ++i)
    {
        const gp_Pnt point = curves.Value(at[i]);
        for (const Trace& trace : curves.traces)
        {
            const double d = point.Distance(trace.Value(at[i]));
            deviation.overSpans = std::max(deviation.overSpans, d);
            if (i < static_cast<std::size_t>(c_CheckerPoints))
                deviation.atCheckerPoints = std::max(deviation.atCheckerPoints, d);
        }
    }
    return deviation;
}

// The parameter of the edge's curve nearest the point, by Newton steps from a guess; nothing when the
// steps do not settle inside the interval.
std::optional<double> NearestParameter(const EdgeCurves& curves, const gp_Pnt& point, double guess)
{
    double s = guess;
    for (int step = 0; step < c_NewtonSteps; ++step)
    {
        gp_Pnt p;
        gp_Vec d1, d2;
        curves.curve->D2(s, p, d1, d2);
        p.Transform(curves.placement);
        d1.Transform(curves.placement);
        d2.Transform(curves.placement);
        const gp_Vec off(point, p);
        const double slope = d1.SquareMagnitude() + off.Dot(d2);
        if (!(slope > 0))
            return std::nullopt;
        const double move = off.Dot(d1) / slope;
        s = std::clamp(s - move, curves.first, curves.last);
        if (std::abs(move) <= Precision::PConfusion())
            return s;
    }
    return std::nullopt;
}

// The trace brought to the edge's parametrisation: its points at evenly spread parameters and through
// its knot spans land on the edge's curve at the parameters nearest them, and a cubic through the
// points at those parameters takes its place (cheaper than OCCT's approximation, and as close to the
// trace's path for the points compared). Nothing when the parameters found do not run the edge's way.
Handle(Geom2d_Curve) Reparametrised(const EdgeCurves& curves, const Trace& trace)
{
    std::vector<double> at;
    for (int i = 0; i <= c_ReparametrisationPoints; ++i)
        at.push_back(curves.first + (curves.last - curves.first) * i / c_ReparametrisationPoints);
    AddSpanPoints(BSplineBasis<Geom2d_BSplineCurve, Geom2d_TrimmedCurve>(trace.curve), curves.first, curves.last, at);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end(), [](double a, double b) { return b - a <= Precision::PConfusion(); }),
             at.end());
    const int n = static_cast<int>(at.size());
    Handle(TColgp_HArray1OfPnt2d) points = new TColgp_HArray1OfPnt2d(1, n);
    Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, n);
    double previous = curves.first;
    for (int i = 0; i < n; ++i)
    {
        const double t = at[static_cast<std::size_t>(i)];
        points->SetValue(i + 1, trace.curve->Value(t));
        double s = i == 0 ? curves.first : i == n - 1 ? curves.last : 0;
        if (i > 0 && i < n - 1)
        {
            const double guess = previous + (t - at[static_cast<std::size_t>(i - 1)]);
            const std::optional<double> found = NearestParameter(curves, trace.Value(t), guess);
            if (!found)
                return {};
            s = *found;
        }
        if (i > 0 && !(s > previous + Precision::PConfusion()))
            return {};
        parameters->SetValue(i + 1, s);
        previous = s;
    }
    Geom2dAPI_Interpolate interpolation(points, parameters, Standard_False, Precision::PConfusion());
    interpolation.Perform();
    return interpolation.IsDone() ? Handle(Geom2d_Curve)(interpolation.Curve()) : Handle(Geom2d_Curve)();
}

// Widens the edge to the distance found with its margin, where that is within `allowed`.
bool Widen(const TopoDS_Edge& edge, const SameParameterDeviation& deviation, double allowed, double& vertexTolerance)
{
    const double needed = deviation.overSpans * c_Margin;
    if (deviation.overSpans < 0 || needed > allowed)
        return false;
    if (needed > BRep_Tool::Tolerance(edge))
    {
        BRep_Builder().UpdateEdge(edge, needed);
        vertexTolerance = std::max(vertexTolerance, needed);
    }
    return true;
}

// Brings every trace that does not run with the edge within `allowed` to the edge's parametrisation,
// when all of them then do: true with the edge's curves replaced, else false with the edge unchanged.
bool ReparametriseTraces(const TopoDS_Edge& edge, EdgeCurves& curves, double allowed, double& vertexTolerance)
{
    EdgeCurves replaced = curves;
    for (Trace& trace : replaced.traces)
    {
        EdgeCurves alone = curves;
        alone.traces = {trace};
        if (Measure(alone).overSpans * c_Margin <= allowed)
            continue;
        try
        {
            trace.curve = Reparametrised(curves, trace);
        }
        catch (const Standard_Failure&)
        {
            trace.curve.Nullify();
        }
        if (trace.curve.IsNull())
            return false;
    }
    const SameParameterDeviation deviation = Measure(replaced);
    if (deviation.overSpans * c_Margin > allowed)
        return false;
    for (const Trace& trace : replaced.traces)
    {
        if (trace.second)
            trace.representation->PCurve2(trace.curve);
        else
            trace.representation->PCurve(trace.curve);
    }
    return Widen(edge, deviation, allowed, vertexTolerance);
}
} // namespace

SameParameterDeviation MeasureSameParameter(const TopoDS_Edge& edge)
{
    const std::optional<EdgeCurves> curves = Gather(edge);
    return curves ? Measure(*curves) : SameParameterDeviation{-1, -1};
}

bool MakeSameParameter(const TopoDS_Edge& edge, double allowed, double& vertexTolerance)
{
    vertexTolerance = 0;
    const double tolerance = BRep_Tool::Tolerance(edge);
    BRep_Builder builder;
    // Curves held over another interval are mapped onto the edge's linearly; ranges count as equal only
    // where they are, since a shift of a parameter can move far along a short parametrisation.
    if (!BRep_Tool::SameRange(edge))
        BRepLib::SameRange(edge, Precision::PConfusion());
    std::optional<EdgeCurves> curves = Gather(edge);
    const SameParameterDeviation deviation = curves ? Measure(*curves) : SameParameterDeviation{-1, -1};
    // Where only the points between the checker's lie off by more than allowed, the edge stays as the
    // checker takes it: OCCT's own models have such edges.
    if (Widen(edge, deviation, allowed, vertexTolerance) ||
        (deviation.atCheckerPoints >= 0 && deviation.atCheckerPoints <= tolerance) ||
        (curves && ReparametriseTraces(edge, *curves, allowed, vertexTolerance)))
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
