#include "platform/kernel/occt/OcctTrimPace.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array1OfVec2d.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace
{
// Evenly spread points the first cubic passes through, besides the trace's knots.
constexpr int c_PaceEvenPoints = 4;
// Rounds of halving the stretches where the cubic is still off: each gains about sixteen times the
// closeness there, four times only where the edge's pace has a kink (a rational circle's arcs meet with
// their pace's second derivative apart); one that needs more is left to OCCT.
constexpr int c_PaceRefinements = 10;
constexpr int c_PaceNewtonSteps = 30;
// Points of the edge searched for a start where Newton steps from the pace's guess do not settle.
constexpr int c_PaceSearchPoints = 64;
// Where inside a stretch between placed points, as shares of it, the cubic is compared, the middle first:
// as many points as the final comparison takes inside each knot span of the cubic. The middle alone is not
// enough: where the edge's pace swings evenly about the trace's (a circle's rational arcs against its angle),
// the cubic meets the edge there and lies off it on both sides.
constexpr std::array<double, 3> c_StretchShares = {0.5, 0.25, 0.75};
const std::span<const double> c_Middles = std::span(c_StretchShares).first(1);
const std::span<const double> c_Quarters = std::span(c_StretchShares).subspan(1);
// Evenly spread points along a trace where its distance from the edge's path is measured, besides points
// inside each of its knot spans.
constexpr int c_PathPoints = 32;
// How close to its own path the cubic keeps, as a share of the tolerance the edge then has: the face's
// boundary, and so its area, stays as the file has it.
constexpr double c_OnPath = 0.01;
// The share of that a knot's removal may move the cubic.
constexpr double c_ThinningShare = 0.3;
// The tolerance an edge needs beyond the largest distance found between the placed points.
constexpr double c_GapMargin = 1.05;
// The angle, in radians, below which a curve's two tangents at one of its knots are one: a trace is smooth
// there, and so is a cubic following it at the edge's pace; an edge has no corner there.
constexpr double c_SmoothTurn = 1e-6;
// How far apart, relative to their size, an edge's derivatives on either side of a knot may lie for it to
// run on at one pace there.
constexpr double c_SmoothPace = 1e-9;
// How far apart, relative to it, the edge's speeds a billionth of its interval either side of a joint may lie
// for pieces to share their derivative there.
constexpr double c_SmoothSpeed = 1e-6;
// The factor by which the tolerance a cubic keeps to widens each time it does not settle, and how often.
constexpr double c_Loosening = 10;
constexpr int c_Loosenings = 4;

Handle(Geom2d_BSplineCurve) TraceBSpline(Handle(Geom2d_Curve) curve)
{
    while (auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(curve))
        curve = trimmed->BasisCurve();
    return Handle(Geom2d_BSplineCurve)::DownCast(curve);
}

// Where the cubic may be pieced together: at a parameter of the trace, smooth (the pieces share their
// derivative there, the direction of the trace at the edge's pace) or only continuous.
struct Joint
{
    double along;
    bool smooth;
    gp_Dir2d direction;
};

bool ByAlong(const Joint& a, const Joint& b)
{
    return a.along < b.along;
}

// The first parameters of the trace to place on the edge: evenly spread, its knots, and the joints.
// Refinement adds points only where the cubic needs them: each point is a knot of the cubic, and every later
// check and split of the face costs more with every knot.
std::vector<double> StartingParameters(const EdgeCurve& edge, const SurfaceTrace& trace,
                                       const std::vector<Joint>& joints)
{
    std::vector<double> at;
    const double length = edge.last - edge.first;
    for (int i = 0; i <= c_PaceEvenPoints; ++i)
        at.push_back(edge.first + length * i / c_PaceEvenPoints);
    if (const Handle(Geom2d_BSplineCurve) bspline = TraceBSpline(trace.curve); !bspline.IsNull())
        for (int i = bspline->FirstUKnotIndex(); i <= bspline->LastUKnotIndex(); ++i)
            if (bspline->Knot(i) > edge.first && bspline->Knot(i) < edge.last)
                at.push_back(bspline->Knot(i));
    for (const Joint& joint : joints)
        at.push_back(joint.along);
    std::sort(at.begin(), at.end());
    const double apart = length * 1e-9;
    at.erase(std::unique(at.begin(), at.end(), [&](double a, double b) { return b - a <= apart; }), at.end());
    at.back() = edge.last;
    return at;
}

// The trace's direction at its knot of index k, where it turns by no more than c_SmoothTurn there.
std::optional<gp_Dir2d> SmoothDirection(const Handle(Geom2d_BSplineCurve) & trace, int k)
{
    gp_Pnt2d p;
    gp_Vec2d before, after;
    trace->LocalD1(trace->Knot(k), k - 1, k, p, before);
    trace->LocalD1(trace->Knot(k), k, k + 1, p, after);
    if (!(before.Magnitude() > 0) || !(after.Magnitude() > 0) ||
        !(std::abs(before.Angle(after)) <= c_SmoothTurn))
        return std::nullopt;
    return gp_Dir2d(before.Normalized() + after.Normalized());
}

// The trace's knots inside the edge's interval where it is no more than continuous (a knot as many times as
// its degree): its speed may jump there, and so the pace of a cubic that follows it along the edge. A cubic
// in pieces is smooth where the trace is.
std::vector<Joint> TraceCorners(const EdgeCurve& edge, const SurfaceTrace& trace)
{
    std::vector<Joint> corners;
    if (const Handle(Geom2d_BSplineCurve) bspline = TraceBSpline(trace.curve); !bspline.IsNull())
        for (int i = bspline->FirstUKnotIndex() + 1; i < bspline->LastUKnotIndex(); ++i)
            if (bspline->Multiplicity(i) >= bspline->Degree() && bspline->Knot(i) > edge.first &&
                bspline->Knot(i) < edge.last)
            {
                const std::optional<gp_Dir2d> direction = SmoothDirection(bspline, i);
                corners.push_back({bspline->Knot(i), direction.has_value(), direction.value_or(gp_Dir2d())});
            }
    return corners;
}

// The parameter of the trace whose point is nearest the point: Gauss-Newton steps from the trace's point at
// the guess (the trace lies on the edge, so the steps settle fast), else from the nearest of points spread
// over the edge's interval; nothing when neither settles.
std::optional<double> NearestOnTrace(const EdgeCurve& edge, const SurfaceTrace& trace, const gp_Pnt& point,
                                     double guess)
{
    const double settled = (edge.last - edge.first) * 1e-13;
    const auto newton = [&](double s) -> std::optional<double> {
        for (int step = 0; step < c_PaceNewtonSteps; ++step)
        {
            const auto [q, along] = trace.ValueAndTangent(s);
            const double speed = along.SquareMagnitude();
            if (!(speed > 0))
                return std::nullopt;
            const double next = std::clamp(s - gp_Vec(point, q).Dot(along) / speed, edge.first, edge.last);
            const bool done = std::abs(next - s) <= settled;
            s = next;
            if (done)
                return s;
        }
        return std::nullopt;
    };
    if (const std::optional<double> s = newton(guess))
        return s;
    double best = edge.first, nearest = trace.Value(edge.first).SquareDistance(point);
    for (int i = 1; i <= c_PaceSearchPoints; ++i)
    {
        const double s = edge.first + (edge.last - edge.first) * i / c_PaceSearchPoints;
        const double d = trace.Value(s).SquareDistance(point);
        if (d < nearest)
            nearest = d, best = s;
    }
    return newton(best);
}

// The edge's knots inside its interval where its pace is no more than once differentiable (a rational
// circle's arcs meet with their second derivatives apart): a smooth cubic converges slowly across them, one
// in pieces joined smooth there (or only continuous, where the edge's own pace jumps) does not. Each is
// placed at the trace's point nearest the edge's there; the trace's corners (given) join them.
std::vector<Joint> EdgeKnotsAndTraceCorners(const EdgeCurve& edge, const SurfaceTrace& trace,
                                            const std::vector<Joint>& corners)
{
    std::vector<Joint> joints = corners;
    Handle(Geom_Curve) curve = edge.curve;
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
        curve = trimmed->BasisCurve();
    const auto bspline = Handle(Geom_BSplineCurve)::DownCast(curve);
    if (bspline.IsNull() || bspline->Degree() < 2)
        return joints;
    for (int i = bspline->FirstUKnotIndex() + 1; i < bspline->LastUKnotIndex(); ++i)
    {
        const double t = bspline->Knot(i);
        if (bspline->Multiplicity(i) < bspline->Degree() - 1 || !(t > edge.first) || !(t < edge.last))
            continue;
        gp_Pnt p;
        gp_Vec before, after;
        bspline->LocalD1(t, i - 1, i, p, before);
        bspline->LocalD1(t, i, i + 1, p, after);
        const std::optional<double> s = NearestOnTrace(edge, trace, edge.Value(t), t);
        const auto atCorner = [&](const Joint& j)
        { return std::abs(j.along - *s) <= 1e-9 * (edge.last - edge.first); };
        if (!s || !(*s > edge.first) || !(*s < edge.last) ||
            std::any_of(corners.begin(), corners.end(), atCorner))
            continue;
        Joint joint{*s, (before - after).Magnitude() <= c_SmoothPace * before.Magnitude(), gp_Dir2d()};
        if (joint.smooth)
        {
            gp_Pnt2d uv;
            gp_Vec2d duv;
            trace.curve->D1(*s, uv, duv);
            joint.smooth = duv.Magnitude() > 0;
            if (joint.smooth)
                joint.direction = gp_Dir2d(duv);
        }
        joints.push_back(joint);
    }
    std::sort(joints.begin(), joints.end(), ByAlong);
    return joints;
}

// The parameter of the edge's curve nearest the point, by Newton steps from a guess, kept between
// `low` and the edge's end; nothing when the steps do not settle. The edge's curve is evaluated through its
// adaptor, which keeps the polynomial of the last span it met: the steps mostly stay in one.
std::optional<double> NewtonOnEdge(const EdgeCurve& edge, const GeomAdaptor_Curve& curve, const gp_Pnt& point,
                                   double guess, double low)
{
    double t = std::clamp(guess, low, edge.last);
    const double settled = (edge.last - edge.first) * 1e-13;
    for (int step = 0; step < c_PaceNewtonSteps; ++step)
    {
        gp_Pnt p;
        gp_Vec d1, d2;
        curve.D2(t, p, d1, d2);
        p.Transform(edge.placement);
        d1.Transform(edge.placement);
        d2.Transform(edge.placement);
        const gp_Vec off(point, p);
        // Where the distance curves down along the edge (the point lies beyond the edge's centre of curvature,
        // or the edge's pace quickens there from nearly stopped), the step takes the edge's speed alone, still
        // toward nearer points, as Gauss-Newton steps do; failing there gave the trim to OCCT's slow
        // reparametrisation.
        const double curved = d1.SquareMagnitude() + off.Dot(d2);
        const double slope = curved > 0 ? curved : d1.SquareMagnitude();
        if (!(slope > 0))
            return std::nullopt;
        const double next = std::clamp(t - off.Dot(d1) / slope, low, edge.last);
        const bool done = std::abs(next - t) <= settled;
        t = next;
        if (done)
            return t;
    }
    return std::nullopt;
}

// Whether the edge's parameter t, where Newton steps settled, is a corner of the edge (its directions on
// either side apart) that the point lies behind: the edge comes nearer to it just before t. Steps from a
// guess past the corner settle there when the point lies square to the edge beyond it (a trace quickening
// its pace before a right-angled corner). A point at the corner within round-off is as near as any.
bool BehindCorner(const EdgeCurve& edge, const gp_Pnt& point, double t, double low)
{
    if (!(t > low) || edge.curve->Continuity() != GeomAbs_C0)
        return false;
    const double aside = (edge.last - edge.first) * 1e-9;
    const gp_Vec before = edge.curve->DN(t - aside, 1).Transformed(edge.placement);
    const gp_Vec after = edge.curve->DN(t + aside, 1).Transformed(edge.placement);
    if (!(before.Magnitude() > 0) || !(after.Magnitude() > 0) || before.Angle(after) <= c_SmoothTurn)
        return false;
    const gp_Vec off(point, edge.Value(t));
    return off.Magnitude() > Precision::Confusion() && off.Dot(before) > 0;
}

// The parameter of the edge's curve nearest the point between `low` and the edge's end, by Newton steps from
// the nearest of points spread over that stretch.
std::optional<double> SearchedOnEdge(const EdgeCurve& edge, const GeomAdaptor_Curve& curve, const gp_Pnt& point,
                                     double low)
{
    double best = low, nearest = edge.Value(low).SquareDistance(point);
    for (int i = 1; i <= c_PaceSearchPoints; ++i)
    {
        const double s = low + (edge.last - low) * i / c_PaceSearchPoints;
        const double d = edge.Value(s).SquareDistance(point);
        if (d < nearest)
            nearest = d, best = s;
    }
    return NewtonOnEdge(edge, curve, point, best, low);
}

// The parameter of the edge's curve nearest the point between `low` and the edge's end: Newton steps from
// the guess, or where they do not settle (a guess far off, where the edge runs at another pace than the
// trace), from the nearest of points spread over that stretch; nothing when neither settles. Where the steps
// from the guess settle farther than `far` from the point, at a nearest point of the edge's only there (a
// trace's middle whose guess lies in another bend of the edge), the steps from the spread points are taken
// where they come nearer. Where they settle at a corner the point lies behind, steps from `low` find the
// nearer point before it.
std::optional<double> NearestOnEdge(const EdgeCurve& edge, const GeomAdaptor_Curve& curve, const gp_Pnt& point,
                                    double guess, double low, double far = Precision::Infinite())
{
    std::optional<double> t = NewtonOnEdge(edge, curve, point, guess, low);
    if (!t)
        t = SearchedOnEdge(edge, curve, point, low);
    // Told through the adaptor whose span the steps just set up: only a distance within a rounding of `far`
    // could come out otherwise than from the curve itself, which costs as much as setting up a span.
    else if (curve.Value(*t).Transformed(edge.placement).Distance(point) > far)
        if (const std::optional<double> searched = SearchedOnEdge(edge, curve, point, low);
            searched && edge.Value(*searched).SquareDistance(point) < edge.Value(*t).SquareDistance(point))
            t = searched;
    if (t && BehindCorner(edge, point, *t, low))
        if (const std::optional<double> before = NewtonOnEdge(edge, curve, point, low, low);
            before && edge.Value(*before).SquareDistance(point) < edge.Value(*t).SquareDistance(point))
            t = before;
    return t;
}

// The edge and the trace, each point and tangent evaluated once at a parameter: the refinement asks again at
// the points it placed before and at the middles of the stretches it did not halve, every round at the ends,
// and the thinned cubic is compared where the last one was.
class Samples
{
public:
    // `far`: how far off the edge a trace point may lie for it still to be paced (NearestOnEdge's `far`).
    Samples(const EdgeCurve& edge, const SurfaceTrace& trace, double far, SpanAdaptorPool& adaptors)
        : edge(edge), trace(trace), m_far(far), m_edgeCurve(edge.curve), m_traceCurve(trace.curve),
          m_surface(adaptors.Of(trace.surface))
    {
    }

    const EdgeCurve& edge;
    const SurfaceTrace& trace;

    // The edge's point at t, placed, for comparisons: evaluated through the curve's adaptor, which keeps the
    // polynomial of the last span it met, as points compared along the edge come in order.
    gp_Pnt EdgeValue(double t)
    {
        const auto [at, added] = m_edge.try_emplace(t);
        if (added)
            at->second = m_edgeCurve.Value(t).Transformed(edge.placement);
        return at->second;
    }
    // The edge's parameter nearest the trace's point at s (NearestOnEdge from the guess, above `low`). One
    // found for s before, from another guess above a bound no higher than `low`, is the nearest above `low`
    // too where it lies above it: a round places again only the points it added and those its new points
    // passed.
    std::optional<double> NearestOnEdge(double s, double guess, double low)
    {
        const auto [at, added] = m_nearest.try_emplace(s);
        auto& [found, above] = at->second;
        if (added || !found || !(above <= low && *found > low))
        {
            found = ::NearestOnEdge(edge, m_edgeCurve, TraceValue(s), guess, low, m_far);
            above = low;
        }
        return found;
    }
    // The trace's point in its parameter plane at s, as the trace gives it: the cubic passes through it, and
    // so through the trace's very ends and corners.
    gp_Pnt2d TraceUV(double s) { return OnTrace(s).first; }
    // The trace's point in space at s, as SurfaceTrace::Value gives it.
    gp_Pnt TraceValue(double s) { return OnTrace(s).second; }
    // The trace's point in space at s and its derivative there, both placed, for comparisons: evaluated
    // through the trace's and the surface's adaptors, which keep the polynomial of the last span they met
    // (the surface's, of each span met), as a cubic's points compared along the edge come in order.
    std::pair<gp_Pnt, gp_Vec> TraceValueAndTangent(double s)
    {
        const auto [at, added] = m_tangents.try_emplace(s);
        if (added)
        {
            gp_Pnt2d uv;
            gp_Vec2d duv;
            m_traceCurve.D1(s, uv, duv);
            gp_Pnt q;
            gp_Vec du, dv;
            m_surface.At(uv.X(), uv.Y()).D1(uv.X(), uv.Y(), q, du, dv);
            at->second = {q.Transformed(trace.placement), (du * duv.X() + dv * duv.Y()).Transformed(trace.placement)};
        }
        return at->second;
    }
    // The surface's point at uv, placed, for comparisons.
    gp_Pnt SurfaceValue(const gp_Pnt2d& uv)
    {
        return m_surface.At(uv.X(), uv.Y()).Value(uv.X(), uv.Y()).Transformed(trace.placement);
    }
    // How far in space the surface moves at most for a step of one in its parameter plane at the trace's
    // point at s, through the surface's adaptors.
    double Stretch(double s)
    {
        const gp_Pnt2d uv = TraceUV(s);
        gp_Pnt p;
        gp_Vec du, dv;
        m_surface.At(uv.X(), uv.Y()).D1(uv.X(), uv.Y(), p, du, dv);
        return du.Magnitude() + dv.Magnitude();
    }

private:
    const std::pair<gp_Pnt2d, gp_Pnt>& OnTrace(double s)
    {
        const auto [at, added] = m_trace.try_emplace(s);
        if (added)
        {
            const gp_Pnt2d uv = trace.curve->Value(s);
            at->second = {uv, trace.surface->Value(uv.X(), uv.Y()).Transformed(trace.placement)};
        }
        return at->second;
    }

    const double m_far;
    GeomAdaptor_Curve m_edgeCurve;
    Geom2dAdaptor_Curve m_traceCurve;
    SpanSurfaceAdaptors& m_surface;
    // Parameters are looked up for every point evaluated or compared: std::hash<double> goes through a
    // general routine for bytes, this multiplies the value's bits.
    struct ParameterHash
    {
        std::size_t operator()(double x) const
        {
            // 0 and -0 are one parameter.
            const std::uint64_t h = (x == 0 ? 0 : std::bit_cast<std::uint64_t>(x)) * 0x9E3779B97F4A7C15ull;
            return static_cast<std::size_t>(h ^ (h >> 32));
        }
    };
    template <class Value>
    using ByParameter = std::pmr::unordered_map<double, Value, ParameterHash>;
    // The tables grow by a node for every point evaluated and are dropped together once the trace is paced:
    // their nodes are taken from one growing buffer instead of each from the heap and back.
    std::pmr::monotonic_buffer_resource m_memory;
    ByParameter<gp_Pnt> m_edge{&m_memory};
    ByParameter<std::pair<gp_Pnt2d, gp_Pnt>> m_trace{&m_memory};
    ByParameter<std::pair<gp_Pnt, gp_Vec>> m_tangents{&m_memory};
    // For each parameter of the trace, the edge's nearest parameter and the bound it was found above.
    ByParameter<std::pair<std::optional<double>, double>> m_nearest{&m_memory};
};

// The distance in space from the point to the trace's path, near the trace's point at `near`: the part of
// the offset across the trace's tangent there (a point found midway between two placed points lies close
// enough along the trace for the rest to be second order).
double DistanceToPath(Samples& samples, const gp_Pnt& point, double near)
{
    const auto [q, along] = samples.TraceValueAndTangent(near);
    const gp_Vec off(q, point);
    const double speed = along.SquareMagnitude();
    if (!(speed > 0))
        return off.Magnitude();
    return (off - along * (off.Dot(along) / speed)).Magnitude();
}

// The trace's points placed on the edge: parameters along the trace, the edge's parameters nearest
// their points, and the largest distance between the two.
struct Placement
{
    std::vector<double> along, at;
    double gap = 0;
};

// Each point of the trace at the edge's parameter nearest it, the pace of the last pair carried on as
// the guess for the next; the ends on the edge's ends. A point whose nearest parameter is the last one
// placed (a knot of the trace just past its start) or the edge's end (a trace running on past the end of a
// closed edge by the file's looseness) is passed over: the comparisons between the placed points still
// cover its stretch, and a trace running against the edge has its ends apart from the edge's. Nothing
// where a nearest parameter cannot be found.
std::optional<Placement> Place(Samples& samples, const std::vector<double>& along)
{
    const EdgeCurve& edge = samples.edge;
    const std::size_t n = along.size();
    Placement placed;
    placed.along.reserve(n);
    placed.at.reserve(n);
    std::vector<double>& at = placed.at;
    std::vector<double>& s = placed.along;
    s.push_back(along.front());
    at.push_back(edge.first);
    placed.gap = std::max(samples.EdgeValue(edge.first).Distance(samples.TraceValue(edge.first)),
                          samples.EdgeValue(edge.last).Distance(samples.TraceValue(edge.last)));
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        const std::size_t m = at.size();
        const double pace = m > 1 ? (at[m - 1] - at[m - 2]) / (s[m - 1] - s[m - 2]) : 1.0;
        const gp_Pnt point = samples.TraceValue(along[i]);
        const double low = at[m - 1];
        const std::optional<double> t = samples.NearestOnEdge(along[i], low + pace * (along[i] - s[m - 1]), low);
        if (!t)
            return std::nullopt;
        if (!(*t > low) || !(*t < edge.last))
            continue;
        s.push_back(along[i]);
        at.push_back(*t);
        placed.gap = std::max(placed.gap, samples.EdgeValue(*t).Distance(point));
    }
    s.push_back(along.back());
    at.push_back(edge.last);
    return placed;
}

// The C2 cubic through the placed points from `from` to `to`, with the given derivatives at its ends where
// they are given.
Handle(Geom2d_BSplineCurve) Interpolate(Samples& samples, const Placement& placed, std::size_t from,
                                        std::size_t to, const std::optional<gp_Vec2d>& start = std::nullopt,
                                        const std::optional<gp_Vec2d>& end = std::nullopt)
{
    const int n = static_cast<int>(to - from + 1);
    Handle(TColgp_HArray1OfPnt2d) points = new TColgp_HArray1OfPnt2d(1, n);
    Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, n);
    for (int i = 0; i < n; ++i)
    {
        points->SetValue(i + 1, samples.TraceUV(placed.along[from + static_cast<std::size_t>(i)]));
        parameters->SetValue(i + 1, placed.at[from + static_cast<std::size_t>(i)]);
    }
    Geom2dAPI_Interpolate interpolation(points, parameters, Standard_False, 0.0);
    if (start || end)
    {
        TColgp_Array1OfVec2d derivatives(1, n);
        Handle(TColStd_HArray1OfBoolean) given = new TColStd_HArray1OfBoolean(1, n, Standard_False);
        if (start)
            derivatives(1) = *start, given->SetValue(1, Standard_True);
        if (end)
            derivatives(n) = *end, given->SetValue(n, Standard_True);
        interpolation.Load(derivatives, given, Standard_False);
    }
    interpolation.Perform();
    return interpolation.IsDone() ? interpolation.Curve() : Handle(Geom2d_BSplineCurve)();
}

// The derivative a cubic following the trace in the direction at the edge's pace has at the placed point:
// the edge's speed there over the speed the surface gives that direction; nothing where the surface gives
// it none, or where the edge's speed jumps there (its own pace is only continuous).
std::optional<gp_Vec2d> PacedDerivative(const EdgeCurve& edge, const SurfaceTrace& trace, double along, double at,
                                        const gp_Dir2d& direction)
{
    const double aside = (edge.last - edge.first) * 1e-9;
    const double speed = edge.curve->DN(at - aside, 1).Transformed(edge.placement).Magnitude();
    if (!(std::abs(edge.curve->DN(at + aside, 1).Transformed(edge.placement).Magnitude() - speed) <=
          c_SmoothSpeed * speed))
        return std::nullopt;
    const gp_Pnt2d uv = trace.curve->Value(along);
    gp_Pnt q;
    gp_Vec du, dv;
    trace.surface->D1(uv.X(), uv.Y(), q, du, dv);
    const double across = (du * direction.X() + dv * direction.Y()).Transformed(trace.placement).Magnitude();
    if (!(across > 0))
        return std::nullopt;
    return gp_Vec2d(direction) * (speed / across);
}

// The cubic through the trace's points at the edge's parameters: C2, or C2 between the placed points at the
// given joints, and there smooth or only continuous as each joint says.
Handle(Geom2d_BSplineCurve) Interpolate(Samples& samples, const Placement& placed, const std::vector<Joint>& joints)
{
    const std::size_t last = placed.at.size() - 1;
    // The placed points at joints, with the derivative the pieces share there where the joint is smooth.
    std::vector<std::pair<std::size_t, std::optional<gp_Vec2d>>> ends;
    for (std::size_t i = 1; i < last; ++i)
    {
        const auto joint =
            std::lower_bound(joints.begin(), joints.end(), Joint{placed.along[i], false, gp_Dir2d()}, ByAlong);
        if (joint == joints.end() || joint->along != placed.along[i])
            continue;
        ends.emplace_back(i, joint->smooth
                                 ? PacedDerivative(samples.edge, samples.trace, placed.along[i], placed.at[i],
                                                   joint->direction)
                                 : std::nullopt);
    }
    if (ends.empty())
        return Interpolate(samples, placed, 0, last);
    ends.emplace_back(last, std::nullopt);
    // The pieces, each raised to a cubic, keep their parameters: they share their ends, and each joint is a
    // knot as many times as the degree, once less where the pieces share their derivative.
    constexpr int degree = 3;
    std::vector<gp_Pnt2d> poles;
    std::vector<double> knots;
    std::vector<int> multiplicities;
    std::vector<double> smooth;
    std::size_t from = 0;
    std::optional<gp_Vec2d> start;
    for (const auto& [to, shared] : ends)
    {
        const Handle(Geom2d_BSplineCurve) piece = Interpolate(samples, placed, from, to, start, shared);
        if (piece.IsNull() || piece->IsRational() || piece->Degree() > degree)
            return {};
        piece->IncreaseDegree(degree);
        for (int i = poles.empty() ? 1 : 2; i <= piece->NbPoles(); ++i)
            poles.push_back(piece->Pole(i));
        if (!multiplicities.empty())
            multiplicities.back() = degree;
        for (int i = knots.empty() ? 1 : 2; i <= piece->NbKnots(); ++i)
        {
            knots.push_back(piece->Knot(i));
            multiplicities.push_back(piece->Multiplicity(i));
        }
        if (shared)
            smooth.push_back(placed.at[to]);
        from = to;
        start = shared;
    }
    TColgp_Array1OfPnt2d p(1, static_cast<int>(poles.size()));
    TColStd_Array1OfReal k(1, static_cast<int>(knots.size()));
    TColStd_Array1OfInteger m(1, static_cast<int>(knots.size()));
    for (std::size_t i = 0; i < poles.size(); ++i)
        p.SetValue(static_cast<int>(i) + 1, poles[i]);
    for (std::size_t i = 0; i < knots.size(); ++i)
    {
        k.SetValue(static_cast<int>(i) + 1, knots[i]);
        m.SetValue(static_cast<int>(i) + 1, multiplicities[i]);
    }
    const Handle(Geom2d_BSplineCurve) joined = new Geom2d_BSplineCurve(p, k, m, degree);
    // Both pieces have the shared derivative at a smooth joint: the knot once less leaves the curve as it is.
    for (const double t : smooth)
        for (int i = joined->FirstUKnotIndex() + 1; i < joined->LastUKnotIndex(); ++i)
            if (joined->Knot(i) == t)
                joined->RemoveKnot(i, degree - 1, Precision::PConfusion());
    return joined;
}

// What a cubic in place of the trace must keep to: the distance from the edge at equal parameters, and
// from the trace's path.
struct Limits
{
    double withEdge, onPath;
};

// The cubic's point of parameter t (`point`) and its distance from the edge's there, found as an edge's
// measure finds it (MeasureSameParameter): through the adaptors of the cubic, the surface and the edge.
PacedPoint FromEdge(const Geom2dAdaptor_Curve& paced, Samples& samples, double t, gp_Pnt& point)
{
    point = samples.SurfaceValue(paced.Value(t));
    const gp_Pnt onEdge = samples.EdgeValue(t);
    return {t, onEdge, onEdge.Distance(point)};
}

// Whether the cubic keeps to the limits at the point of parameter t, near the trace's parameter s. The cubic
// is evaluated through its adaptor, which keeps the polynomial of the last span it met: its points are compared
// in order along it. With `compared`, the point's distance from the edge is added to them.
bool Keeps(const Geom2dAdaptor_Curve& paced, Samples& samples, const Limits& limits, double t, double s,
           std::vector<PacedPoint>* compared = nullptr)
{
    gp_Pnt point;
    const PacedPoint found = FromEdge(paced, samples, t, point);
    if (compared)
        compared->push_back(found);
    return found.distance <= limits.withEdge && DistanceToPath(samples, point, s) <= limits.onPath;
}

// The stretches between the placed points where the cubic does not keep to the limits at one of the points
// at the given shares of them. With `compared`, the distances from the edge found are added to them.
std::vector<bool> StretchesOff(const Handle(Geom2d_BSplineCurve) & paced, Samples& samples, const Placement& placed,
                               const Limits& limits, std::span<const double> shares,
                               std::vector<PacedPoint>* compared = nullptr)
{
    const std::vector<double>& s = placed.along;
    const std::vector<double>& at = placed.at;
    const Geom2dAdaptor_Curve cubic(paced);
    std::vector<bool> off(s.size() - 1);
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        for (const double f : shares)
            if (!off[i])
                off[i] = !Keeps(cubic, samples, limits, at[i] + f * (at[i + 1] - at[i]), s[i] + f * (s[i + 1] - s[i]),
                                compared);
    return off;
}

bool AnyOff(const std::vector<bool>& off)
{
    return std::find(off.begin(), off.end(), true) != off.end();
}

// The cubic with the knots it can do without: each removal moves it by at most `moving` in the
// parameter plane, and the result keeps to the limits at every placed point and between them, or the
// cubic stays as it was. Fewer knots make every later check and split of the face cheaper. Only knots at the
// first points placed (`starting`, along the trace) are tried: one at a point a halving added moves the cubic
// about as far as it lay off the stretch halved, beyond its limits and so beyond `moving`.
Handle(Geom2d_BSplineCurve) Thinned(const Handle(Geom2d_BSplineCurve) & paced, Samples& samples,
                                    const Placement& placed, const Limits& limits, double moving,
                                    const std::vector<double>& starting)
{
    const Handle(Geom2d_BSplineCurve) thinned = Handle(Geom2d_BSplineCurve)::DownCast(paced->Copy());
    // The cubic's knots are at the placed points' parameters on the edge, one at each.
    if (thinned->NbKnots() != static_cast<int>(placed.at.size()))
        return paced;
    for (int i = thinned->LastUKnotIndex() - 1; i > thinned->FirstUKnotIndex(); --i)
        if (std::binary_search(starting.begin(), starting.end(), placed.along[static_cast<std::size_t>(i - 1)]))
            thinned->RemoveKnot(i, 0, moving);
    if (thinned->NbKnots() == paced->NbKnots())
        return paced;
    const std::vector<double>& s = placed.along;
    const Geom2dAdaptor_Curve cubic(thinned);
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!Keeps(cubic, samples, limits, placed.at[i], s[i]))
            return paced;
    return AnyOff(StretchesOff(thinned, samples, placed, limits, c_StretchShares)) ? paced : thinned;
}

// How far in space the surface moves at most for a step of one in its parameter plane, at the placed
// points.
double LargestStretch(Samples& samples, const Placement& placed)
{
    double largest = 0;
    for (const double s : placed.along)
        largest = std::max(largest, samples.Stretch(s));
    return largest;
}

// The paced cubic keeping to at least `tolerance` with the edge, or to the trace's distance from it, up to
// `allowed` (`loosest` for a trace that lies farther off); nothing when the refinements do not settle, a null
// curve when the trace cannot be paced at all. With `compared`, the distances from the edge found for the
// cubic returned, where it is the last round's, in order along the edge.
std::optional<Handle(Geom2d_Curve)> PaceWithin(Samples& samples, double tolerance, double allowed, double loosest,
                                               const std::vector<Joint>& joints, std::vector<PacedPoint>* compared)
{
    const std::vector<double> starting = StartingParameters(samples.edge, samples.trace, joints);
    std::vector<double> along = starting;
    for (int round = 0; round <= c_PaceRefinements; ++round)
    {
        const std::optional<Placement> placed = Place(samples, along);
        if (!placed)
            return Handle(Geom2d_Curve)();
        // Where the trace lies off the edge, the edge's tolerance must cover that distance anyway, with a
        // margin where that stays within what is allowed (a file's edge whose trim ends exactly its
        // tolerance away from the edge's ends keeps that tolerance).
        if (placed->gap > loosest)
            return Handle(Geom2d_Curve)();
        const double withEdge = std::min(std::max(tolerance, placed->gap * c_GapMargin),
                                         placed->gap * c_GapMargin <= allowed ? allowed : loosest);
        const Limits limits{withEdge, c_OnPath * withEdge};
        const Handle(Geom2d_BSplineCurve) paced = Interpolate(samples, *placed, joints);
        if (paced.IsNull())
            return Handle(Geom2d_Curve)();
        // Stretches where the cubic is still off are halved; their quarters are compared once every middle
        // keeps to the limits, which spares them in the rounds before.
        // The middles' distances are kept for the edge's measure in case the quarters keep too.
        std::vector<PacedPoint> middles;
        std::vector<bool> off = StretchesOff(paced, samples, *placed, limits, c_Middles, compared ? &middles : nullptr);
        if (!AnyOff(off))
        {
            if (compared)
                compared->clear();
            off = StretchesOff(paced, samples, *placed, limits, c_Quarters, compared);
        }
        if (!AnyOff(off))
        {
            const double stretch = LargestStretch(samples, *placed);
            const Handle(Geom2d_BSplineCurve) thinned =
                stretch > 0 ? Thinned(paced, samples, *placed, limits, c_ThinningShare * limits.onPath / stretch, starting)
                            : paced;
            if (compared)
            {
                if (thinned == paced)
                {
                    const std::size_t quarters = compared->size();
                    compared->insert(compared->end(), middles.begin(), middles.end());
                    std::inplace_merge(compared->begin(), compared->begin() + static_cast<std::ptrdiff_t>(quarters),
                                       compared->end(),
                                       [](const PacedPoint& a, const PacedPoint& b) { return a.at < b.at; });
                }
                else
                    compared->clear();
            }
            return Handle(Geom2d_Curve)(thinned);
        }
        along.clear();
        for (std::size_t i = 0; i < off.size(); ++i)
        {
            along.push_back(placed->along[i]);
            if (off[i])
                along.push_back(0.5 * (placed->along[i] + placed->along[i + 1]));
        }
        along.push_back(placed->along.back());
    }
    return std::nullopt;
}

// PacedTrace, with `compared` as PaceWithin gives it for the curve returned.
Handle(Geom2d_Curve)
    Paced(const EdgeCurve& edge, const SurfaceTrace& trace, double tolerance, double allowed, double loosest,
          SpanAdaptorPool& adaptors, bool betweenEdgeKnots, std::vector<PacedPoint>* compared)
{
    try
    {
        // An edge far tighter than the model needs (a file's edge at a millionth of it) may take a wider
        // tolerance, still within what is allowed, where the cubic does not settle at its own: OCCT's
        // reparametrisation would widen it further, or fail. Each try evaluates where the ones before did.
        Samples samples(edge, trace, loosest, adaptors);
        const auto paceWith = [&](const std::vector<Joint>& joints) -> std::optional<Handle(Geom2d_Curve)> {
            double within = tolerance;
            for (int loosening = 0; loosening <= c_Loosenings; ++loosening)
            {
                if (const std::optional<Handle(Geom2d_Curve)> paced =
                        PaceWithin(samples, within, allowed, loosest, joints, compared))
                    return paced;
                if (!(within < allowed))
                    break;
                within = std::min(within * c_Loosening, allowed);
            }
            return std::nullopt;
        };
        if (betweenEdgeKnots)
        {
            const std::vector<Joint> corners = TraceCorners(edge, trace);
            const std::vector<Joint> joints = EdgeKnotsAndTraceCorners(edge, trace, corners);
            if (joints.size() > corners.size())
                return paceWith(joints).value_or(Handle(Geom2d_Curve)());
            return {};
        }
        // A cubic smooth through the trace's corners settles slowly where the trace's speed jumps there; one
        // that does not settle is tried again in pieces between them.
        if (const std::optional<Handle(Geom2d_Curve)> paced = paceWith({}))
            return *paced;
        const std::vector<Joint> corners = TraceCorners(edge, trace);
        if (!corners.empty())
            return paceWith(corners).value_or(Handle(Geom2d_Curve)());
    }
    catch (const Standard_Failure&)
    {
    }
    return {};
}
} // namespace

Handle(Geom2d_Curve) PacedTrace(const EdgeCurve& edge, const SurfaceTrace& trace, double tolerance,
                                double allowed, double loosest, SpanAdaptorPool& adaptors,
                                bool betweenEdgeKnots, std::vector<PacedPoint>* compared)
{
    if (compared)
        compared->clear();
    const Handle(Geom2d_Curve) paced =
        Paced(edge, trace, tolerance, allowed, loosest, adaptors, betweenEdgeKnots, compared);
    if (paced.IsNull() && compared)
        compared->clear();
    return paced;
}

double PathDistance(const EdgeCurve& edge, const SurfaceTrace& trace)
{
    std::vector<double> at;
    const double length = edge.last - edge.first;
    for (int i = 0; i <= c_PathPoints; ++i)
        at.push_back(edge.first + length * i / c_PathPoints);
    if (const Handle(Geom2d_BSplineCurve) bspline = TraceBSpline(trace.curve); !bspline.IsNull())
        for (int i = bspline->FirstUKnotIndex(); i < bspline->LastUKnotIndex(); ++i)
            for (const double f : c_StretchShares)
            {
                const double t = bspline->Knot(i) + f * (bspline->Knot(i + 1) - bspline->Knot(i));
                if (t > edge.first && t < edge.last)
                    at.push_back(t);
            }
    double largest = 0;
    try
    {
        const GeomAdaptor_Curve curve(edge.curve);
        for (const double s : at)
        {
            const gp_Pnt point = trace.Value(s);
            const std::optional<double> t = NearestOnEdge(edge, curve, point, s, edge.first);
            largest = std::max(largest, t ? edge.Value(*t).Distance(point) : Precision::Infinite());
        }
    }
    catch (const Standard_Failure&)
    {
        return Precision::Infinite();
    }
    return largest;
}
