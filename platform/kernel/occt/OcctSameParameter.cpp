#include "platform/kernel/occt/OcctSameParameter.h"

#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctExactTraceBound.h"
#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctSpanAdaptors.h"
#include "platform/kernel/occt/OcctTraceMeasures.h"
#include "platform/kernel/occt/OcctTrimPace.h"

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace
{
// Points compared inside each knot span: evenly spread points miss where spans are uneven.
constexpr int c_PointsPerSpan = 3;
// The tolerance found at the points compared is widened by this much for the stretches between them.
constexpr double c_Margin = 1.05;
// How far an edge's tolerance may grow without reparametrising: a tight edge stays tight through
// OCCT's reparametrisation, and the algorithms it then takes part in give what they give on it.
constexpr double c_MostWidening = 10;
// How much farther than the tolerance the file gives an edge (its own, or the model's where larger) a trim as
// the file stored it may lie off the edge, its path and not its pace: a file's tolerances come from its
// writer's own sampling, and one may sit just short of what its geometry needs. The edge then takes the
// tolerance it needs, as other readers give it.
constexpr double c_StoredLooseness = 2;
// How much farther than its path a paced trace may lie off the edge where the edge takes more than is
// allowed: the cubic's fit between the points it was compared at.
constexpr double c_FitMargin = 1.1;
// The relative round-off between distances to the same points computed along different paths through OCCT's
// evaluators.
constexpr double c_RoundOff = 1e-9;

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

namespace
{
// One parameter-plane curve of the edge, and where the edge holds it (a seam's second curve on the
// closed surface is `second`).
struct HeldTrace : SurfaceTrace
{
    Handle(BRep_CurveOnSurface) representation;
    bool second = false;
    // How far the curve lies off the edge at the checker's points, and at those, the points through the
    // edge's knot spans and through its own; negative where not measured.
    double offAtCheckerPoints = -1, offOverOwnSpans = -1;
    // Where a paced curve's pacing found its distances from the edge, in order along the edge.
    std::vector<PacedPoint> compared;
};

// The edge's curve in space and its parameter-plane curves, all held over the edge's interval; nothing
// for a degenerate edge, one without a curve in space or parameter-plane curves, or curves held over
// another interval.
struct EdgeCurves
{
    EdgeCurve edge;
    std::vector<HeldTrace> traces;
};

std::optional<EdgeCurves> Gather(const TopoDS_Edge& edge)
{
    if (!BRep_Tool::SameRange(edge) || BRep_Tool::Degenerated(edge))
        return std::nullopt;
    EdgeCurves curves;
    TopLoc_Location location;
    curves.edge.curve = BRep_Tool::Curve(edge, location, curves.edge.first, curves.edge.last);
    if (curves.edge.curve.IsNull() || !(curves.edge.first < curves.edge.last))
        return std::nullopt;
    curves.edge.placement = location.Transformation();
    const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
    {
        const auto onSurface = Handle(BRep_CurveOnSurface)::DownCast(representation);
        if (onSurface.IsNull())
            continue;
        const gp_Trsf placement = (edge.Location() * onSurface->Location()).Transformation();
        for (const bool second : {false, true})
        {
            if (second && !representation->IsCurveOnClosedSurface())
                continue;
            const Handle(Geom2d_Curve) pcurve = second ? onSurface->PCurve2() : onSurface->PCurve();
            if (pcurve.IsNull())
                return std::nullopt;
            HeldTrace trace;
            trace.curve = pcurve;
            trace.surface = onSurface->Surface();
            trace.placement = placement;
            trace.representation = onSurface;
            trace.second = second;
            curves.traces.push_back(trace);
        }
    }
    if (curves.traces.empty())
        return std::nullopt;
    return curves;
}

// A parameter an edge is measured at: whether the checker compares there, and whose knot span it lies in.
struct MeasuredAt
{
    static constexpr int c_Checker = -2, c_Edge = -1; // else the trace's index
    double t;
    bool checked;
    int of;
    bool operator<(const MeasuredAt& other) const
    {
        return std::tie(t, checked, of) < std::tie(other.t, other.checked, other.of);
    }
};

// The edge and its traces are evaluated through OCCT's adaptors, which keep the polynomial of the last
// B-spline span they met (the surfaces', of each span met, kept in `adaptors` for the edge's other measures
// and pacing), at the points in order along the edge: each span is set up once, not at every point. With
// `offAtCheckerPoints`, each trace's own largest distance at the checker's points; with `size`, the largest
// coordinate, or 1, of the edge's points there that were evaluated. What a trace carries from an earlier
// measure or its pacing (HeldTrace), found by the same evaluations, is taken as found, not evaluated again.
SameParameterDeviation Measure(const EdgeCurve& edge, const std::vector<HeldTrace>& traces, bool throughSpans,
                               SpanAdaptorPool& adaptors, std::vector<double>* offAtCheckerPoints = nullptr,
                               double* size = nullptr)
{
    std::vector<MeasuredAt> at;
    const auto addSpans = [&](const auto& bspline, int of) {
        std::vector<double> spans;
        AddSpanPoints(bspline, edge.first, edge.last, spans);
        for (const double t : spans)
            at.push_back({t, false, of});
    };
    if (throughSpans)
    {
        addSpans(BSplineBasis<Geom_BSplineCurve, Geom_TrimmedCurve>(edge.curve), MeasuredAt::c_Edge);
        for (std::size_t k = 0; k < traces.size(); ++k)
            addSpans(BSplineBasis<Geom2d_BSplineCurve, Geom2d_TrimmedCurve>(traces[k].curve), static_cast<int>(k));
    }
    for (int i = 0; i < c_CheckerPoints; ++i)
        at.push_back({CheckerParameter(edge.first, edge.last, i, c_CheckerPoints), true, MeasuredAt::c_Checker});
    std::sort(at.begin(), at.end());
    GeomAdaptor_Curve curve(edge.curve);
    std::vector<Geom2dAdaptor_Curve> pcurves;
    std::vector<SpanSurfaceAdaptors*> surfaces;
    pcurves.reserve(traces.size());
    surfaces.reserve(traces.size());
    SameParameterDeviation deviation{0, 0};
    if (size)
        *size = 1;
    if (offAtCheckerPoints)
        offAtCheckerPoints->assign(traces.size(), 0.0);
    for (std::size_t k = 0; k < traces.size(); ++k)
    {
        pcurves.emplace_back(traces[k].curve);
        surfaces.push_back(&adaptors.Of(traces[k].surface));
        if (const double off = traces[k].offAtCheckerPoints; off >= 0)
        {
            deviation.overSpans = std::max(deviation.overSpans, off);
            deviation.atCheckerPoints = std::max(deviation.atCheckerPoints, off);
            if (offAtCheckerPoints)
                (*offAtCheckerPoints)[k] = off;
        }
        deviation.overSpans = std::max(deviation.overSpans, traces[k].offOverOwnSpans);
    }
    // Whether the trace's distance at the point is known already.
    const auto known = [&](std::size_t k, const MeasuredAt& a) {
        const HeldTrace& trace = traces[k];
        return (trace.offAtCheckerPoints >= 0 && a.of == MeasuredAt::c_Checker) ||
               (trace.offOverOwnSpans >= 0 && (a.of == MeasuredAt::c_Edge || a.of == static_cast<int>(k)));
    };
    // Each trace's next point compared in its pacing, and the one at the parameter at hand, if any.
    std::vector<std::size_t> next(traces.size(), 0);
    std::vector<const PacedPoint*> found(traces.size());
    for (const MeasuredAt& a : at)
    {
        const double t = a.t;
        std::optional<gp_Pnt> point;
        for (std::size_t k = 0; k < traces.size(); ++k)
        {
            const std::vector<PacedPoint>& compared = traces[k].compared;
            while (next[k] < compared.size() && compared[next[k]].at < t)
                ++next[k];
            found[k] = next[k] < compared.size() && compared[next[k]].at == t ? &compared[next[k]] : nullptr;
            if (found[k] && !point)
                point = found[k]->onEdge;
        }
        for (std::size_t k = 0; k < traces.size(); ++k)
        {
            if (known(k, a))
                continue;
            if (!found[k] && !point)
            {
                point = curve.Value(t).Transformed(edge.placement);
                if (size && a.checked)
                    *size = std::max({*size, std::abs(point->X()), std::abs(point->Y()), std::abs(point->Z())});
            }
            const auto distance = [&] {
                const gp_Pnt2d uv = pcurves[k].Value(t);
                return point->Distance(
                    surfaces[k]->At(uv.X(), uv.Y()).Value(uv.X(), uv.Y()).Transformed(traces[k].placement));
            };
            const double d = found[k] ? found[k]->distance : distance();
            deviation.overSpans = std::max(deviation.overSpans, d);
            if (a.checked)
            {
                deviation.atCheckerPoints = std::max(deviation.atCheckerPoints, d);
                if (offAtCheckerPoints)
                    (*offAtCheckerPoints)[k] = std::max((*offAtCheckerPoints)[k], d);
            }
        }
    }
    return deviation;
}
} // namespace

SameParameterDeviation MeasureSameParameter(const TopoDS_Edge& edge, bool throughSpans)
{
    const std::optional<EdgeCurves> curves = Gather(edge);
    SpanAdaptorPool adaptors;
    return curves ? Measure(curves->edge, curves->traces, throughSpans, adaptors)
                  : SameParameterDeviation{-1, -1};
}

namespace
{
// The most an edge may be widened to without reparametrising, where that is within `allowed`.
double WidestWithin(const TopoDS_Edge& edge, double allowed)
{
    return std::min(allowed, c_MostWidening * BRep_Tool::Tolerance(edge));
}

// Widens the edge to the distance found with its margin, where that is within `allowed`.
bool Widen(const TopoDS_Edge& edge, const SameParameterDeviation& deviation, double allowed, double& vertexTolerance)
{
    const double needed = deviation.overSpans * c_Margin;
    if (deviation.overSpans < 0 || needed > WidestWithin(edge, allowed))
        return false;
    if (needed > BRep_Tool::Tolerance(edge))
    {
        BRep_Builder().UpdateEdge(edge, needed);
        vertexTolerance = std::max(vertexTolerance, needed);
    }
    return true;
}

// How many knot spans of a B-spline overlap [first, last] (within its knots); 1 for another curve.
template <class BSpline>
int SpansWithin(const Handle(BSpline) & curve, double first, double last)
{
    if (curve.IsNull())
        return 1;
    // The knots searched, not walked: long edges have many.
    const TColStd_Array1OfReal& knots = curve->Knots();
    const double* begin = &knots(curve->FirstUKnotIndex());
    const double* end = &knots(curve->LastUKnotIndex()) + 1;
    const double* after = std::upper_bound(begin, end, first);
    const double* before = std::lower_bound(after, end, last);
    return static_cast<int>(before - after) + 1;
}

// What the edge's measure and pacing cost, roughly: each trace is compared with the edge at points through
// every knot span of every curve.
double MeasureCost(const EdgeCurves& curves)
{
    const double first = curves.edge.first, last = curves.edge.last;
    int spans = SpansWithin(BSplineBasis<Geom_BSplineCurve, Geom_TrimmedCurve>(curves.edge.curve), first, last);
    for (const HeldTrace& trace : curves.traces)
        spans += SpansWithin(BSplineBasis<Geom2d_BSplineCurve, Geom2d_TrimmedCurve>(trace.curve), first, last);
    return static_cast<double>(curves.traces.size()) * spans;
}

// How many times the work of an edge only measured an edge whose traces lie off it takes: it is measured
// through the knot spans again, and mostly paced, which measures it over and over.
constexpr double c_OffCost = 8;

// Whether a trace lies off the edge by more than its tolerance at a quarter, half or three quarters of the
// edge's interval: a few points that tell most edges to be widened or paced from those that are not.
bool LiesOffInside(const EdgeCurves& curves, double tolerance)
{
    for (const HeldTrace& trace : curves.traces)
        for (const double f : {0.25, 0.5, 0.75})
        {
            const double t = curves.edge.first + f * (curves.edge.last - curves.edge.first);
            if (curves.edge.Value(t).Distance(trace.Value(t)) > tolerance)
                return true;
        }
    return false;
}

// How far the traces start or end from the edge's ends: no reparametrisation moves their ends, so none
// brings an edge within less.
double EndGap(const EdgeCurves& curves)
{
    double gap = 0;
    for (const HeldTrace& trace : curves.traces)
        for (const double t : {curves.edge.first, curves.edge.last})
            gap = std::max(gap, curves.edge.Value(t).Distance(trace.Value(t)));
    return gap;
}

// Brings the traces that lie off the edge onto its pace (PacedTrace, in pieces between the edge's knots with
// `betweenEdgeKnots`): true when all of them then run with it, their curves replaced and the edge's
// tolerance grown to what they need (up to the file's looseness beyond what is allowed, where their paths lie
// that far off); false with the edge as it was. With `onEdge`, the traces the edge then holds, each with its
// distance at the checker's points.
bool Pace(const TopoDS_Edge& edge, const EdgeCurves& curves, double allowed, double& vertexTolerance,
          bool betweenEdgeKnots, SpanAdaptorPool& adaptors, std::vector<HeldTrace>* onEdge = nullptr)
{
    const double tolerance = BRep_Tool::Tolerance(edge);
    const double loosest = c_StoredLooseness * allowed;
    std::vector<HeldTrace> paced = curves.traces;
    for (HeldTrace& trace : paced)
    {
        // A trace already off at the checker's points is off through the knot spans too, which take them.
        const bool offAtChecker = trace.offAtCheckerPoints > tolerance * (1 + c_RoundOff);
        if (!offAtChecker)
        {
            trace.offOverOwnSpans = Measure(curves.edge, {trace}, true, adaptors).overSpans;
            if (trace.offOverOwnSpans <= tolerance)
                continue;
        }
        trace.curve = PacedTrace(curves.edge, trace, tolerance, allowed, loosest, adaptors, betweenEdgeKnots,
                                 &trace.compared);
        if (trace.curve.IsNull())
            return false;
        trace.offAtCheckerPoints = trace.offOverOwnSpans = -1;
    }
    // Beyond what is allowed only as far as the traces' paths themselves lie off the edge, with a margin for
    // the cubic's fit, up to the loosest; the margin for the stretches between the points compared goes no
    // farther.
    std::vector<double> offAtCheckerPoints;
    const double found =
        Measure(curves.edge, paced, true, adaptors, onEdge ? &offAtCheckerPoints : nullptr).overSpans;
    const auto pathsOff = [&] {
        double off = 0;
        for (const HeldTrace& trace : paced)
            off = std::max(off, PathDistance(curves.edge, trace));
        return off;
    };
    double bound = found > allowed ? std::min(loosest, std::max(allowed, pathsOff() * c_FitMargin)) : allowed;
    // Where the traces end as far off the edge's ends as its tolerance (nothing to spare), the distance found
    // there may exceed that gap by round-off: the edge takes what was found, no more.
    if (found > bound && found <= EndGap(curves) * (1 + c_RoundOff))
        bound = found;
    if (found > bound)
        return false;
    const double needed = std::min(found * c_Margin, bound);
    for (const HeldTrace& trace : paced)
    {
        if (trace.second)
            trace.representation->PCurve2(trace.curve);
        else
            trace.representation->PCurve(trace.curve);
    }
    if (needed > tolerance)
    {
        BRep_Builder().UpdateEdge(edge, needed);
        vertexTolerance = std::max(vertexTolerance, needed);
    }
    if (onEdge)
    {
        for (std::size_t k = 0; k < paced.size(); ++k)
            paced[k].offAtCheckerPoints = offAtCheckerPoints[k];
        *onEdge = std::move(paced);
    }
    return true;
}

// What an edge's measure found at the checker's points, its traces each with its distance there (HeldTrace),
// and the largest coordinate, or 1, of the edge's points there.
struct CheckerPointsMeasure
{
    EdgeCurves curves;
    double size = 1;
};

// Keeps what the measure found for the check that follows, where the checker compares the same points: unplaced
// (the checker moves placed curves before it evaluates them).
void Keep(const CheckerPointsMeasure& measure, OcctTraceMeasures& kept)
{
    const EdgeCurve& edge = measure.curves.edge;
    if (edge.placement.Form() != gp_Identity)
        return;
    for (const HeldTrace& trace : measure.curves.traces)
        if (trace.placement.Form() == gp_Identity && trace.offAtCheckerPoints >= 0)
            kept.Add(edge.curve, edge.first, edge.last, trace.curve, trace.surface, trace.offAtCheckerPoints,
                     measure.size);
}

// Where neither the smooth cubic nor OCCT brings a file's traces onto the edge, and the edge's pace turns at
// its knots (a rational circle's arcs, where a smooth cubic settles off the edge between the points it is
// compared at): the traces as they were, put back with the edge's tolerance, are paced in pieces between
// those knots. False where OCCT left other curves on the edge than those it was given. With `onEdge`, as Pace.
bool PaceBetweenEdgeKnots(const TopoDS_Edge& edge, const EdgeCurves& curves, double tolerance, double allowed,
                          double& vertexTolerance, bool* paced, SpanAdaptorPool& adaptors,
                          std::vector<HeldTrace>* onEdge)
{
    for (const HeldTrace& trace : curves.traces)
    {
        if (trace.second)
            trace.representation->PCurve2(trace.curve);
        else
            trace.representation->PCurve(trace.curve);
    }
    // The builder only ever widens an edge.
    Handle(BRep_TEdge)::DownCast(edge.TShape())->Tolerance(tolerance);
    vertexTolerance = 0;
    const std::optional<EdgeCurves> restored = Gather(edge);
    const auto same = [](const HeldTrace& a, const HeldTrace& b) {
        return a.curve == b.curve && a.representation == b.representation && a.second == b.second;
    };
    if (!restored ||
        !std::equal(restored->traces.begin(), restored->traces.end(), curves.traces.begin(),
                    curves.traces.end(), same) ||
        !Pace(edge, curves, allowed, vertexTolerance, true, adaptors, onEdge))
        return false;
    if (paced)
        *paced = true;
    BRep_Builder().SameParameter(edge, true);
    return true;
}
} // namespace

namespace
{
// How far above the distances an exact trace's bound gives, counted in the largest coordinate of its terms, the
// distances a measure finds may lie by rounding: a thousand times the few units in the last place its
// evaluations of lines and circles and the placements move a point.
constexpr double c_ExactRounding = 1e-12;

// Whether every trace of the edge is an exact form whose bound (BoundExactTrace), with the rounding of a measure,
// lies within `tolerance`: a measure at the checker's points then finds no more.
bool ExactTracesLieWithin(const EdgeCurves& curves, double tolerance)
{
    for (const HeldTrace& trace : curves.traces)
    {
        const std::optional<ExactTraceBound> bound = BoundExactTrace(curves.edge, trace);
        if (!bound || !(bound->off + c_ExactRounding * bound->size <= tolerance))
            return false;
    }
    return true;
}

// MakeSameParameter, evaluating the surfaces through `adaptors`; with `measured`, what the measure of the
// edge as it is left found at the checker's points, where its curves are ones it measured; `asGiven` tells
// whether the edge was only marked same-parameter.
bool SameParameter(const TopoDS_Edge& edge, double allowed, double& vertexTolerance, bool pace, bool* paced,
                   SpanAdaptorPool& adaptors, std::optional<CheckerPointsMeasure>* measured, bool& asGiven)
{
    vertexTolerance = 0;
    asGiven = false;
    if (paced)
        *paced = false;
    const double tolerance = BRep_Tool::Tolerance(edge);
    BRep_Builder builder;
    const bool sameRange = BRep_Tool::SameRange(edge);
    // Curves held over another interval are mapped onto the edge's linearly; ranges count as equal only
    // where they are, since a shift of a parameter can move far along a short parametrisation.
    if (!sameRange)
        BRepLib::SameRange(edge, Precision::PConfusion());
    // An edge that OCCT's checker takes at its own tolerance stays as it is: shapes made by OCCT keep
    // what its algorithms gave them (some have edges that only the points between the checker's find
    // off, by more than allowed). Trims as a file stored them that lie off the edge's pace are brought
    // onto it along their own paths, cheaper and closer to them than OCCT's approximation.
    std::optional<EdgeCurves> curves = Gather(edge);
    // The largest coordinate of the edge's points at the checker's, found by the first measure.
    double size = 1;
    if (curves)
    {
        // Exact traces bounded within the tolerance in closed form are kept unmeasured, where nothing asks what
        // a measure finds.
        const bool bounded = !measured && ExactTracesLieWithin(*curves, tolerance);
        double checked = 0;
        if (!bounded)
        {
            // The comparison through every knot span takes the checker's points too: where they already lie
            // farther off than a widening reaches, it would find no less.
            std::vector<double> offAtCheckerPoints;
            checked =
                Measure(curves->edge, curves->traces, false, adaptors, &offAtCheckerPoints, &size).atCheckerPoints;
            for (std::size_t k = 0; k < curves->traces.size(); ++k)
                curves->traces[k].offAtCheckerPoints = offAtCheckerPoints[k];
        }
        asGiven = sameRange && (bounded || checked <= tolerance);
        const bool kept =
            bounded || checked <= tolerance ||
            (checked * c_Margin <= WidestWithin(edge, allowed) * (1 + c_RoundOff) &&
             Widen(edge, Measure(curves->edge, curves->traces, true, adaptors), allowed, vertexTolerance));
        std::vector<HeldTrace> pacedTraces;
        if (kept ||
            (pace && Pace(edge, *curves, allowed, vertexTolerance, false, adaptors, measured ? &pacedTraces : nullptr)))
        {
            if (paced)
                *paced = !kept;
            builder.SameParameter(edge, true);
            if (measured)
            {
                measured->emplace(CheckerPointsMeasure{*curves, size});
                if (!kept)
                    (*measured)->curves.traces = std::move(pacedTraces);
            }
            return true;
        }
        // A file's trim whose ends lie apart from the edge's is refused without OCCT's long search.
        if (pace && EndGap(*curves) > allowed)
            return false;
    }
    builder.SameParameter(edge, false);
    double needed = -1;
    BRepLib::SameParameter(edge, tolerance, needed, true);
    vertexTolerance = std::max(needed, 0.0);
    if (!BRep_Tool::SameParameter(edge) || BRep_Tool::Tolerance(edge) > allowed)
    {
        std::vector<HeldTrace> pacedTraces;
        if (!pace || !curves ||
            !PaceBetweenEdgeKnots(edge, *curves, tolerance, allowed, vertexTolerance, paced, adaptors,
                                  measured ? &pacedTraces : nullptr))
            return false;
        if (measured)
            measured->emplace(CheckerPointsMeasure{EdgeCurves{curves->edge, std::move(pacedTraces)}, size});
        return true;
    }
    // OCCT's reparametrised curves are compared at the same points as the given ones, and what that found at
    // the checker's points is kept as for the edges left with the curves given.
    if (std::optional<EdgeCurves> reparametrised = Gather(edge))
    {
        std::vector<double> offAtCheckerPoints;
        Widen(edge,
              Measure(reparametrised->edge, reparametrised->traces, true, adaptors, &offAtCheckerPoints, &size),
              allowed, vertexTolerance);
        if (measured)
        {
            for (std::size_t k = 0; k < reparametrised->traces.size(); ++k)
                reparametrised->traces[k].offAtCheckerPoints = offAtCheckerPoints[k];
            measured->emplace(CheckerPointsMeasure{std::move(*reparametrised), size});
        }
    }
    return true;
}
} // namespace

bool MakeSameParameter(const TopoDS_Edge& edge, double allowed, double& vertexTolerance, bool pace, bool* paced)
{
    SpanAdaptorPool adaptors;
    bool asGiven = false;
    return SameParameter(edge, allowed, vertexTolerance, pace, paced, adaptors, nullptr, asGiven);
}

bool MakeEdgesSameParameter(const std::vector<TopoDS_Edge>& edges, double tolerance, bool pace, bool* paced,
                            std::vector<char>* asGiven)
{
    if (asGiven)
        asGiven->assign(edges.size(), 0);
    // The tolerance each edge's vertices need, 0 when it ran with its curves as given.
    std::vector<double> vertexTolerance(edges.size(), 0.0);
    std::vector<char> pacedEdges(edges.size(), 0);
    // What each edge's measure found at the checker's points, where the check that follows is to take it.
    OcctTraceMeasures* const kept = KeptTraceMeasures();
    std::vector<std::optional<CheckerPointsMeasure>> measured(kept ? edges.size() : 0);
    // The walk stops at the first refused edge. A file's trims are refused mostly where their ends lie
    // apart from their edge's by more than allowed, so those edges go first, the farthest off first: pacing
    // the others' trims before a refusal would be work for nothing, and as much as came before it in the
    // given order. The others go costliest first, so that the walk ends with short edges on every thread
    // rather than with one thread's long edge: edges whose curves OCCT first brings onto one range, which it
    // then reparametrises mostly, before the rest. Each edge's result is its own, whatever the order.
    std::vector<std::size_t> order(edges.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // On one thread the walk ends with its last edge whatever the order: the costs are not sought.
    const bool spread = IwThreadParallelism() > 1;
    std::vector<double> gap(edges.size(), 0.0), cost(edges.size(), 0.0);
    IwParallelFor(pace || spread ? static_cast<int>(edges.size()) : 0, [&](int k) {
        const auto i = static_cast<std::size_t>(k);
        const std::optional<EdgeCurves> curves = Gather(edges[i]);
        if (spread && !curves && !BRep_Tool::SameRange(edges[i]) && !BRep_Tool::Degenerated(edges[i]))
            cost[i] = std::numeric_limits<double>::infinity();
        if (curves)
        {
            if (spread)
            {
                const bool off = LiesOffInside(*curves, BRep_Tool::Tolerance(edges[i]));
                cost[i] = MeasureCost(*curves) * (off ? c_OffCost : 1);
            }
            if (const double off = pace ? EndGap(*curves) : 0;
                off > std::max(BRep_Tool::Tolerance(edges[i]), tolerance))
                gap[i] = off;
        }
        return true;
    });
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(gap[a], cost[a]) > std::tie(gap[b], cost[b]);
    });
    // The edges on a thread evaluate the surfaces they share through the same adaptors.
    SpanAdaptorPools adaptors;
    const int stopped = IwParallelFor(static_cast<int>(edges.size()), [&](int k) {
        const std::size_t i = order[static_cast<std::size_t>(k)];
        const TopoDS_Edge& e = edges[i];
        const double allowed = std::max(BRep_Tool::Tolerance(e), tolerance);
        bool edgePaced = false, edgeAsGiven = false;
        const SpanAdaptorPools::Lent lent(adaptors);
        const bool made = SameParameter(e, allowed, vertexTolerance[i], pace, &edgePaced, *lent,
                                        kept ? &measured[i] : nullptr, edgeAsGiven);
        pacedEdges[i] = edgePaced;
        if (asGiven)
            (*asGiven)[i] = edgeAsGiven;
        return made;
    });
    if (stopped < static_cast<int>(edges.size()))
        return false;
    if (paced)
        *paced = std::find(pacedEdges.begin(), pacedEdges.end(), 1) != pacedEdges.end();
    for (const std::optional<CheckerPointsMeasure>& measure : measured)
        if (measure)
            Keep(*measure, *kept);
    BRep_Builder builder;
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
        if (vertexTolerance[i] <= 0)
            continue;
        TopoDS_Vertex start, end;
        TopExp::Vertices(edges[i], start, end);
        for (const TopoDS_Vertex& v : {start, end})
            if (!v.IsNull())
                builder.UpdateVertex(v, vertexTolerance[i]);
    }
    return true;
}
