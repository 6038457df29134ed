// Corner patches of curvature (G2) or curvature-rate (G3) continuity: a corner patch cut from a point inside
// it to the middle of each of its N sides falls into N four-sided pieces, each with two half sides on blends
// and two cuts to the centre. Each piece becomes a B-spline patch whose first rows along its half sides are
// the blends' own derivatives across their end sections, so that it meets them with the blends' continuity
// by construction; what is left of its control net is solved, for all pieces at once, so that neighbouring
// pieces share their tangent planes along the cuts (G1) while the net stays as fair as it can. Where two
// blends meet at a corner of the patch, their higher terms can disagree there; the pieces' spans grow finer
// toward those corners (IwBlendCornerBasis.h), so that the rows that settle it reach a short way.

#include "platform/kernel/IwBlendCorner.h"

#include "platform/kernel/IwBlendCornerBasis.h"
#include "platform/kernel/IwBlendCornerChecks.h"
#include "platform/kernel/IwBlendCornerNets.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctPointTrim.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <cfloat>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace
{
using IwBlendCorners::c_CurvatureShare;
using IwBlendCorners::c_NormalRadians;
using IwBlendCorners::FacingAsBeforeAt;
using IwBlendCorners::TrimPoint;

// The shortest span of the pieces' basis, at the corners on the patch's boundary (as a fraction of a half
// side): where two blends disagree there, the pieces' curvature misses theirs by about this much times the
// disagreement, a small part of the 1 % allowed.
constexpr double c_FinestSpan = 1.0 / 256;

// Where the faces across a patch's two sides at one of its corners cross there instead of sharing a tangent
// plane, no patch smooth at that corner meets both: the pieces' derivatives across turn from those the corner
// needs to the blends' own over this share of each half side from it (a knot of the pieces' basis), and the
// pieces are checked against the blends beyond it only.
constexpr double c_CrossingReach = 1.0 / 8;

// Sides meeting within this angle of a straight line are treated as crossing too: a tensor-product piece's
// two parameter directions there run almost opposite ways, and the corner's derivatives would make it fold.
// At a crossing corner where the sides meet within this angle of each other, the path across a side leaves
// it at this angle: nearer to the side, the piece's two directions would run almost the same way.
constexpr double c_StraightRadians = 10 * M_PI / 180;

// The shortest span of the pieces' basis for a corner lying `distance` from the origin with half sides
// `size` long: c_FinestSpan, doubled while the rounding of the pieces' poles could take a third of the
// curvature's share in the derivatives of the continuity's order. The poles lie in the model's coordinates,
// rounded relative to the distance, and the basis' derivatives there multiply that by the inverse of the
// span to the power of the order: a box rounded in G3 with r = 1 a thousand from the origin missed the
// curvature's rate of change by 2.8 % of 1 / r^2 beside its corners at 1/256, about five times the rounding's
// bare estimate (c_RoundingGrowth allows eight).
constexpr double c_RoundingGrowth = 8;
double FinestSpan(int continuity, int degree, double distance, double size)
{
    double span = c_FinestSpan;
    const double relative = size > 0 ? distance / size : 0;
    while (span < 1.0 / 32 && c_RoundingGrowth * DBL_EPSILON * relative * std::pow(degree / span, continuity) >
                                  c_CurvatureShare / 3)
        span *= 2;
    return span;
}

// The edges of a half side of a piece, in order from the piece's corner to the middle of the side: one, or
// where a side much shorter than the neighbour it runs on into was left whole (IwFilletExecutive's split
// corners), that side and then the neighbour's half; with the fractions of the piece's parameter along it at
// which each ends, the last 1.
struct HalfEdges
{
    std::vector<IwEdge*> edges;
    std::vector<double> ends;
};

// A piece of a corner patch: the vertex at its corner on the patch's boundary, its two half sides there and
// its two cuts, which it shares with the pieces beside it.
struct CornerPiece
{
    IwFace* face = nullptr;
    IwVertex* corner = nullptr;
    HalfEdges halves[2];
    std::vector<IwEdge*> cuts;
};

IwVertex* Other(const IwEdge* edge, const IwVertex* vertex)
{
    return edge->GetStartVertex() == vertex ? edge->GetEndVertex() : edge->GetStartVertex();
}

bool Touches(const IwEdge* edge, const IwVertex* vertex)
{
    return edge->GetStartVertex() == vertex || edge->GetEndVertex() == vertex;
}

// The vertex at the half side's end away from the corner, where the piece's cut starts.
IwVertex* FarEnd(const HalfEdges& half, IwVertex* corner)
{
    for (const IwEdge* edge : half.edges)
        corner = Other(edge, corner);
    return corner;
}

// The curve of the blend along the parameter-plane curve at t, with its derivatives up to the third by a
// parameter running `speed` times as fast as t.
std::array<gp_Vec, 4> CurveJet(const Handle(Geom_Surface)& blend, const Handle(Geom2d_Curve)& trim, double t, double speed)
{
    gp_Pnt2d c;
    gp_Vec2d c1, c2, c3;
    trim->D3(t, c, c1, c2, c3);
    gp_Pnt p;
    gp_Vec u, v, uu, vv, uv, uuu, vvv, uuv, uvv;
    blend->D3(c.X(), c.Y(), p, u, v, uu, vv, uv, uuu, vvv, uuv, uvv);
    // The chain rule up to the third derivative.
    const double x = c1.X(), y = c1.Y();
    const gp_Vec d1 = x * u + y * v;
    const gp_Vec d2 = x * x * uu + 2 * x * y * uv + y * y * vv + c2.X() * u + c2.Y() * v;
    const gp_Vec d3 = x * x * x * uuu + 3 * x * x * y * uuv + 3 * x * y * y * uvv + y * y * y * vvv +
                      3 * (x * c2.X() * uu + (x * c2.Y() + y * c2.X()) * uv + y * c2.Y() * vv) + c3.X() * u +
                      c3.Y() * v;
    return {gp_Vec(p.XYZ()), speed * d1, speed * speed * d2, speed * speed * speed * d3};
}

// A surface's position and derivatives at a point up to the third.
struct Derivatives
{
    gp_Vec p, u, v, uu, uv, vv, uuu, uuv, uvv, vvv;
};

// A half side, from the corner end (fraction 0) to the middle of the side (1): the blends across its edges
// with the edges' curves in the blends' parameter planes, each edge over its share of the way.
struct Half
{
    struct Segment
    {
        double start = 0, end = 1; // fractions of the way at the edge's ends
        double from = 0, to = 1;   // edge parameters there
        Handle(Geom_Surface) blend;
        Handle(Geom2d_Curve) trim; // on the blend, in edge parameters
        // 1 where the blend's face runs along the edge, seen from the blend's normal, -1 where it runs against
        // it: the face lies to the left of the way it runs, the patch to the right.
        double sense = 1;
    };
    std::vector<Segment> segments;

    // The segment at fraction w of the way (the last, by the middle, where `last`), the edge parameter there and
    // its rate of change by w.
    struct Place
    {
        const Segment* segment;
        double t, rate;
    };
    Place At(double w, bool last = false) const
    {
        const Segment* segment = last ? &segments.back() : &segments.front();
        for (const Segment& next : segments)
            if (w > next.start && !last)
                segment = &next;
        const double rate = (segment->to - segment->from) / (segment->end - segment->start);
        return {segment, segment->from + (w - segment->start) * rate, rate};
    }

    // Where a first edge runs on into a second, the way along the first is bent into the second's curve: by
    // what the second's derivatives by w (up to the third) exceed the first's where they meet, `lack[n]`.
    // The curves meet there at a slight angle, which the pieces' smooth rows could only follow with an error
    // spread over their long spans toward the middle. Nought on a half side of one edge.
    std::array<gp_Vec, 4> lack;
    void SetLack()
    {
        if (segments.size() != 2)
            return;
        const Segment &first = segments[0], &second = segments[1];
        const std::array<gp_Vec, 4> a = CurveJet(first.blend, first.trim, first.to, At(0).rate),
                                    b = CurveJet(second.blend, second.trim, second.from, At(1).rate);
        for (int n = 1; n < 4; ++n)
            lack[n] = b[n] - a[n];
    }
    // The bend and its derivatives by w up to the third, at w on the first edge: the Taylor terms of the lack
    // about the join, times a ramp from 0 at the corner (with its slope) to 1 at the join (with its first
    // three derivatives), so that the way there runs on as the second edge does to the third order.
    std::array<gp_Vec, 4> Bend(double w) const
    {
        const double a = segments[0].end, h = w - a, x = w / a, r = 1 - x;
        // The ramp 1 - (1 - x)^4 (1 + 4 x) and its derivatives by w.
        const double ramp[4] = {1 - r * r * r * r * (1 + 4 * x), 20 * x * r * r * r / a,
                                20 * r * r * (1 - 4 * x) / (a * a), -120 * r * (1 - 2 * x) / (a * a * a)};
        // The Taylor terms and their derivatives by w.
        const gp_Vec terms[4] = {h * lack[1] + h * h / 2 * lack[2] + h * h * h / 6 * lack[3],
                                 lack[1] + h * lack[2] + h * h / 2 * lack[3], lack[2] + h * lack[3], lack[3]};
        return {ramp[0] * terms[0], ramp[1] * terms[0] + ramp[0] * terms[1],
                ramp[2] * terms[0] + 2 * ramp[1] * terms[1] + ramp[0] * terms[2],
                ramp[3] * terms[0] + 3 * ramp[2] * terms[1] + 3 * ramp[1] * terms[2] + ramp[0] * terms[3]};
    }

    // The half side's curve at fraction w of the way, with its derivatives up to the third by a parameter
    // running `by` times as fast as w: the blend's along the edge's parameter curve on it (the last edge's
    // where `last`).
    std::array<gp_Vec, 4> Jet(double w, double by, bool last = false) const
    {
        const Place at = At(w, last);
        std::array<gp_Vec, 4> jet = CurveJet(at.segment->blend, at.segment->trim, at.t, by * at.rate);
        if (at.segment != &segments.back())
        {
            const std::array<gp_Vec, 4> bend = Bend(w);
            for (int n = 0; n < 4; ++n)
                jet[n] += std::pow(by, n) * bend[n];
        }
        return jet;
    }

    // The half side's point at w, as Jet gives it, without the derivatives.
    gp_Vec Point(double w) const
    {
        const Place at = At(w);
        const gp_Pnt2d c = at.segment->trim->Value(at.t);
        gp_Vec point(at.segment->blend->Value(c.X(), c.Y()).XYZ());
        if (at.segment != &segments.back())
            point += Bend(w)[0];
        return point;
    }

    // The direction square to the edge at w in the blend's tangent plane that leads into the patch, away from
    // the blend's face (not unit).
    gp_Vec Into(double w, bool last = false) const
    {
        const Place at = At(w, last);
        gp_Pnt2d c;
        gp_Vec2d c1;
        at.segment->trim->D1(at.t, c, c1);
        gp_Pnt p;
        gp_Vec u, v;
        at.segment->blend->D1(c.X(), c.Y(), p, u, v);
        return at.segment->sense * (c1.Y() * u - c1.X() * v);
    }

    // The blend's derivatives at w.
    Derivatives BlendAt(double w, bool last = false) const
    {
        const Place at = At(w, last);
        const gp_Pnt2d uv = at.segment->trim->Value(at.t);
        gp_Pnt p;
        Derivatives d;
        at.segment->blend->D3(uv.X(), uv.Y(), p, d.u, d.v, d.uu, d.vv, d.uv, d.uuu, d.vvv, d.uuv, d.uvv);
        d.p = gp_Vec(p.XYZ());
        return d;
    }
};

// An edge's curve in a face's parameter plane that is not in the B-rep yet: an edge of a piece cut off at
// a cusp, whose surface the pieces beside it take as the face across (the edge's interval then changes too).
struct PendingTrim
{
    Handle(Geom_Surface) surface;
    Handle(Geom2d_Curve) trim;
    IwExtent1d interval;
};
using PendingTrims = std::map<const IwEdge*, PendingTrim>;

std::optional<Half> HalfFrom(const HalfEdges& edges, const IwVertex* corner, const std::set<const IwFace*>& pieces,
                             const PendingTrims& pending = {})
{
    Half half;
    for (std::size_t k = 0; k < edges.edges.size(); ++k)
    {
        const IwEdge* edge = edges.edges[k];
        const auto instead = pending.find(edge);
        Half::Segment segment;
        segment.start = k == 0 ? 0 : edges.ends[k - 1];
        segment.end = edges.ends[k];
        const IwExtent1d interval = instead == pending.end() ? edge->GetInterval() : instead->second.interval;
        const bool fromStart = edge->GetStartVertex() == corner;
        segment.from = fromStart ? interval.min : interval.max;
        segment.to = fromStart ? interval.max : interval.min;
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        for (const IwEdgeuse* use : uses)
            if (IwBlendCorners::FaceOf(use) && !pieces.count(IwBlendCorners::FaceOf(use)) &&
                (use->GetParameterSpaceCurve() || instead != pending.end()))
            {
                segment.blend = instead != pending.end() ? instead->second.surface
                                                         : OcctGeometry(*IwBlendCorners::FaceOf(use)->GetSurface()).surface;
                segment.trim = instead != pending.end() ? instead->second.trim
                                                        : OcctGeometry(*use->GetParameterSpaceCurve()).curve2d;
                // The face's use on the other side of it runs the other way round its loops.
                const bool along = use->GetOrientation() == IW_OT_SAME,
                           onSame = use->GetLoopuse()->GetFaceuse()->GetOrientation() == IW_OT_SAME;
                segment.sense = along == onSame ? 1 : -1;
            }
        if (segment.blend.IsNull() || segment.trim.IsNull())
            return std::nullopt;
        half.segments.push_back(segment);
        corner = Other(edge, corner);
    }
    half.SetLack();
    return half;
}

// One side of the patch, between two of its corners: its two halves, the first from the side's start.
struct CornerSide
{
    Half halves[2];

    // The stretch of the side on the blend of its halves' edges by its middle, from the side's start to its end
    // but for the edges of a side left whole that a half runs through first.
    std::array<double, 2> Main() const
    {
        return {0.5 * halves[0].segments.back().start, 1 - 0.5 * halves[1].segments.back().start};
    }

    // The side's curve at fraction s of the way, with its derivatives by s up to the third: the blend's along
    // the edge's parameter curve on it. The edge's own curve only comes within tolerance of the blend: where
    // it was cut across another surface its tangent can leave the blend's tangent plane by a fraction of a
    // degree, which the pieces' derivatives across would then have to follow.
    // With `main`, on the blend of the main stretch (Main) also beyond it.
    std::array<gp_Vec, 4> Jet(double s, bool main = false) const
    {
        // From the start, the first half runs corner to middle; the second half runs back from the far corner.
        return s <= 0.5 ? halves[0].Jet(2 * s, 2, main) : halves[1].Jet(2 * (1 - s), -2, main);
    }

    // The direction square to the side at fraction s in the blend's tangent plane that leads into the patch,
    // away from the blend's face (not unit).
    gp_Vec Into(double s, bool main = false) const
    {
        return s <= 0.5 ? halves[0].Into(2 * s, main) : halves[1].Into(2 * (1 - s), main);
    }

    // The side's point at fraction s, as Jet gives it.
    gp_Vec Point(double s) const { return s <= 0.5 ? halves[0].Point(2 * s) : halves[1].Point(2 * (1 - s)); }

    // The tangent by s on the main stretch's blend (as Jet(s, true) gives it) and the direction into the patch
    // (as Into(s, true)), from that blend's derivatives at s (BlendAt(s, true)): only the edge's parameter
    // curve is evaluated again.
    std::pair<gp_Vec, gp_Vec> MainTangentAndInto(double s, const Derivatives& d) const
    {
        const bool first = s <= 0.5;
        const Half::Place at = halves[first ? 0 : 1].At(first ? 2 * s : 2 * (1 - s), true);
        gp_Pnt2d c;
        gp_Vec2d c1;
        at.segment->trim->D1(at.t, c, c1);
        const double by = (first ? 2 : -2) * at.rate;
        return {by * (c1.X() * d.u + c1.Y() * d.v), at.segment->sense * (c1.Y() * d.u - c1.X() * d.v)};
    }

    // The blend's parameters at fraction s and its derivatives there up to the third.
    using Derivatives = ::Derivatives;
    Derivatives BlendAt(double s, bool main = false) const
    {
        return s <= 0.5 ? halves[0].BlendAt(2 * s, main) : halves[1].BlendAt(2 * (1 - s), main);
    }
};

// The parameter-plane direction a along which the blend's first derivatives give the vector: least squares
// in its tangent plane.
gp_XY Along(const CornerSide::Derivatives& d, const gp_Vec& target)
{
    const double a = d.u.Dot(d.u), b = d.u.Dot(d.v), c = d.v.Dot(d.v);
    const double det = a * c - b * b;
    if (!(std::abs(det) > 1e-300))
        return {0, 0};
    const double ru = d.u.Dot(target), rv = d.v.Dot(target);
    return {(c * ru - b * rv) / det, (a * rv - b * ru) / det};
}

gp_Vec First(const CornerSide::Derivatives& d, const gp_XY& a) { return a.X() * d.u + a.Y() * d.v; }
gp_Vec Second(const CornerSide::Derivatives& d, const gp_XY& a, const gp_XY& b)
{
    return a.X() * b.X() * d.uu + (a.X() * b.Y() + a.Y() * b.X()) * d.uv + a.Y() * b.Y() * d.vv;
}
gp_Vec Third(const CornerSide::Derivatives& d, const gp_XY& a)
{
    const double x = a.X(), y = a.Y();
    return x * x * x * d.uuu + 3 * x * x * y * d.uuv + 3 * x * y * y * d.uvv + y * y * y * d.vvv;
}

// The derivatives of a piece across the side at fraction s, by the piece's parameter running away from the
// side (up to the continuity): those of the blend along a path leaving its end section, d + e t + f t^2
// in its parameter plane with d, e and f running evenly from the side's start to its end, chosen there to
// give the neighbouring sides' own derivatives at the corners. At an end where the faces across cross
// (`crossing`), the path leaves the side in the blend's tangent plane, into the patch, opened from the side as
// the neighbour is but no further than square to it and no less than 10 degrees: the neighbour's direction,
// which is not in that plane, may lie close to the side there, or on the far side of it, and a path leaving
// that way would make the piece a sliver or fold it. What it lacks of the neighbour's derivatives is added by
// the pieces' rows (Lack). The path is set at the ends of the side's main stretch (CornerSide::Main), in the
// parameter plane of the one blend along it; beyond them, along the edge of a side left whole, whose blend has
// another parameter plane, the path and that blend run on as they are (polynomials extended), so that the
// derivatives across stay smooth where the edges meet.
class Across
{
public:
    Across(const CornerSide& side, const std::array<gp_Vec, 4>& atStart, const std::array<gp_Vec, 4>& atEnd, int continuity,
           const std::array<bool, 2>& crossing)
        : m_side(side), m_continuity(continuity), m_target{atStart, atEnd}, m_crossing(crossing), m_main(side.Main())
    {
        for (int end = 0; end < 2; ++end)
        {
            const std::array<gp_Vec, 4>& target = m_target[end];
            const CornerSide::Derivatives d = side.BlendAt(m_main[end], true);
            m_d[end] = Along(d, target[1]);
            if (const auto [along, square] = Frame(m_main[end]); crossing[end] && square.Magnitude() > 0)
            {
                // Opened from the side as the neighbour is, within the blend's tangent plane: square where the
                // sides meet at a right angle or more (run on almost straight, the tensor-product piece's
                // directions would run opposite ways), as the sides meet where they meet at a sharp angle (square
                // there, the paths leaving both sides would run into each other inside the narrow piece), but at
                // least at the straight angle's margin. No faster than the side runs: across a
                // side much shorter than its neighbours, a path as fast as they run leaves the patch at once.
                const gp_Vec away = (end == 0 ? 1 : -1) * along.Normalized();
                const double opening = std::clamp(target[1].Angle(away), c_StraightRadians, M_PI / 2);
                const double speed = std::min(target[1].Magnitude(), along.Magnitude());
                m_d[end] = Along(d, speed * (std::cos(opening) * away + std::sin(opening) * square.Normalized()));
            }
            m_e[end] = Along(d, target[2] - Second(d, m_d[end], m_d[end]));
            m_f[end] = Along(d, target[3] - Third(d, m_d[end]) - 3 * Second(d, m_d[end], m_e[end]));
        }
        // On a side with such an end the direction is taken in the side's own frame, along it and square to it,
        // away from the ends: interpolated in the blend's parameter plane, where the side's own direction turns
        // (round an end section), the path's direction could turn through the side's tangent between two ends
        // that both lead into the patch, and the piece fold over there.
        m_framed = crossing[0] || crossing[1];
        for (int end = 0; end < 2; ++end)
        {
            const auto [along, square] = Frame(m_main[end]);
            const gp_Vec first = First(side.BlendAt(m_main[end], true), m_d[end]);
            m_framed = m_framed && square.Magnitude() > 0 && along.Magnitude() > 0;
            if (m_framed)
                m_inFrame[end] = {first.Dot(along) / along.SquareMagnitude(), first.Dot(square) / square.SquareMagnitude()};
        }
    }

    // The rate of change along the side, at an end (0 or 1), of the derivative across with the path's
    // direction held: how the piece twists there unless the direction turns.
    gp_Vec NaturalTwist(int end) const
    {
        const double h = end == 0 ? 1e-4 : -1e-4, s = m_main[end];
        const auto at = [&](double s) { return First(m_side.BlendAt(s, true), m_d[end]); };
        return (-3 * at(s) + 4 * at(s + h) - at(s + 2 * h)) / (2 * h);
    }
    // Turns the path's direction at an end so that the piece twists there as given.
    void SetTwist(int end, const gp_Vec& twist)
    {
        m_slope[end] = Along(m_side.BlendAt(m_main[end], true), twist - NaturalTwist(end));
    }

    // The derivative along the side at an end, of the order (1 or 2, by s), of the derivative across of order k:
    // one-sided differences of the second order.
    gp_Vec AlongSide(int end, int k, int order) const
    {
        const double h = end == 0 ? 1e-4 : -1e-4, s = m_main[end];
        const gp_Vec f0 = At(s)[k], f1 = At(s + h)[k], f2 = At(s + 2 * h)[k];
        if (order == 1)
            return (-3 * f0 + 4 * f1 - f2) / (2 * h);
        const gp_Vec f3 = At(s + 3 * h)[k];
        return (2 * f0 - 5 * f1 + 4 * f2 - f3) / (h * h);
    }
    // Bends the path at an end so that the third-order mixed derivatives there are as given in the tangent plane:
    // the direction's second derivative along the side gives that of the first derivative across (k = 1), the
    // second-order term's first derivative that of the second derivative across (k = 2). Each leaves the path's
    // other terms at both ends as they were.
    void SetBend(int end, int k, const gp_Vec& target)
    {
        const gp_XY change = Along(m_side.BlendAt(m_main[end], true), target - AlongSide(end, k, 3 - k));
        (k == 1 ? m_bend : m_lean)[end] += change;
    }

    // What the derivative across of order k lacks, at an end (0 or 1) where the faces across cross, of the
    // one the neighbouring side needs there; nothing at another end. Called once the path is set.
    gp_Vec Lack(int end, int k) const { return m_crossing[end] ? m_target[end][k] - At(end)[k] : gp_Vec(); }

    // Position and the derivatives across, index = order.
    std::array<gp_Vec, 4> At(double at) const
    {
        // By the fraction s of the main stretch (of length l); the slopes, bends and leans are by the fraction of
        // the side.
        const double l = m_main[1] - m_main[0], s = (at - m_main[0]) / l;
        const CornerSide::Derivatives d = m_side.BlendAt(at, true);
        // The direction runs from end to end as a cubic with the slopes set at the ends.
        const double s2 = s * s, s3 = s2 * s, r = 1 - s;
        gp_XY a = (2 * s3 - 3 * s2 + 1) * m_d[0] + (s3 - 2 * s2 + s) * l * m_slope[0] + (3 * s2 - 2 * s3) * m_d[1] +
                  (s3 - s2) * l * m_slope[1] + 0.5 * s2 * r * r * r * (l * l) * m_bend[0] +
                  0.5 * s3 * r * r * (l * l) * m_bend[1];
        if (m_framed)
        {
            // Blended into the side's frame away from the ends by a bump that keeps the direction's value and
            // its first two derivatives there, and with them the twists and bends set at the ends.
            const auto [along, square] = Frame(at, d);
            const gp_XY inFrame = r * m_inFrame[0] + s * m_inFrame[1];
            const double bump = 64 * s3 * r * r * r;
            a += bump * (Along(d, inFrame.X() * along + inFrame.Y() * square) - a);
        }
        const gp_XY e = r * m_e[0] + s * m_e[1] + s * r * r * l * m_lean[0] - s2 * r * l * m_lean[1],
                    f = r * m_f[0] + s * m_f[1];
        std::array<gp_Vec, 4> jet{m_side.Point(at), First(d, a), Second(d, a, a) + First(d, e), gp_Vec()};
        if (m_continuity >= 3)
            jet[3] = Third(d, a) + 3 * Second(d, a, e) + First(d, f);
        return jet;
    }

private:
    // The side's tangent at s and the vector as long square to it in the blend's tangent plane, into the patch
    // (which side of it that is, the blend's face tells: where the faces across cross, the neighbouring side can
    // lie on either side of the blend's tangent plane). The square is nought where the blend has no normal.
    std::pair<gp_Vec, gp_Vec> Frame(double s) const { return Frame(s, m_side.BlendAt(s, true)); }
    // The same from the blend's derivatives at s (CornerSide::BlendAt(s, true)).
    std::pair<gp_Vec, gp_Vec> Frame(double s, const CornerSide::Derivatives& d) const
    {
        const auto [along, into] = m_side.MainTangentAndInto(s, d);
        gp_Vec normal = d.u.Crossed(d.v);
        if (normal.Magnitude() < 1e-300)
            return {along, gp_Vec()};
        normal.Normalize();
        const gp_Vec square = normal.Crossed(along);
        return {along, square.Dot(into) < 0 ? -square : square};
    }

    const CornerSide& m_side;
    int m_continuity;
    std::array<gp_Vec, 4> m_target[2];
    std::array<bool, 2> m_crossing;
    std::array<double, 2> m_main; // the side's main stretch
    bool m_framed = false;
    gp_XY m_inFrame[2]; // the direction at the ends, by the side's tangent and the square to it
    gp_XY m_d[2], m_e[2], m_f[2], m_slope[2] = {{0, 0}, {0, 0}}, m_bend[2] = {{0, 0}, {0, 0}}, m_lean[2] = {{0, 0}, {0, 0}};
};

// A half side's position and derivatives across as functions along it (over [0, 1]), with their own
// derivatives along it up to the third: from Chebyshev interpolants over stretches a fifth of the half side
// long, which a difference quotient would not match at the scale of the fine spans; plus `added`, which gives
// its own derivatives exactly (those of order 0 to `order` of what is added to the derivative across of
// order k, at t). No stretch runs over one of the `breaks`, where the half side passes from one edge's blend to
// the next: its derivatives along jump there, which an interpolant over both would spread along it.
class SmoothAlong
{
public:
    using Added = std::function<std::vector<gp_Vec>(double t, int k, int order)>;
    SmoothAlong(std::function<std::array<gp_Vec, 4>(double)> jet, Added added, std::vector<double> breaks)
        : m_jet(std::move(jet)), m_added(std::move(added)), m_breaks(std::move(breaks))
    {
    }

    // The derivatives of order 0 to `order` of the derivative across of order k, at t.
    std::vector<gp_Vec> At(double t, int k, int order)
    {
        // Between the breaks about t, the stretch centred nearest t on a grid of half its length, moved inside.
        const int between = static_cast<int>(std::upper_bound(m_breaks.begin(), m_breaks.end(), t) - m_breaks.begin());
        const double lo = between == 0 ? 0.0 : m_breaks[between - 1],
                     hi = between == static_cast<int>(m_breaks.size()) ? 1.0 : m_breaks[between];
        const double reach = std::min(c_Reach, hi - lo);
        const int index = static_cast<int>(std::lround(t / (c_Reach / 2)));
        const double from = std::clamp(index * c_Reach / 2 - c_Reach / 2, lo, hi - reach);
        auto found = m_stretches.find({between, index});
        if (found == m_stretches.end())
        {
            std::vector<std::array<gp_Vec, 4>> coefficients(c_Nodes);
            for (int i = 0; i < c_Nodes; ++i)
            {
                const double x = std::cos(M_PI * (i + 0.5) / c_Nodes);
                const std::array<gp_Vec, 4> value = m_jet(from + 0.5 * reach * (1 + x));
                for (int m = 0; m < c_Nodes; ++m)
                    for (int r = 0; r < 4; ++r)
                        coefficients[m][r] += std::cos(M_PI * m * (i + 0.5) / c_Nodes) * value[r];
            }
            for (int m = 0; m < c_Nodes; ++m)
                for (int r = 0; r < 4; ++r)
                    coefficients[m][r] *= (m == 0 ? 1.0 : 2.0) / c_Nodes;
            found = m_stretches.emplace(std::make_pair(between, index), std::move(coefficients)).first;
        }
        // The Chebyshev polynomials' derivatives at x, by T(m+1) = 2x T(m) - T(m-1) differentiated.
        const double x = 2 * (t - from) / reach - 1;
        std::vector<std::vector<double>> T(order + 1, std::vector<double>(c_Nodes, 0.0));
        for (int d = 0; d <= order; ++d)
            for (int m = 0; m < c_Nodes; ++m)
                T[d][m] = m == 0   ? (d == 0 ? 1 : 0)
                          : m == 1 ? (d == 0 ? x : d == 1 ? 1 : 0)
                                   : 2 * x * T[d][m - 1] + (d > 0 ? 2 * d * T[d - 1][m - 1] : 0) - T[d][m - 2];
        std::vector<gp_Vec> derivatives(order + 1);
        for (int d = 0; d <= order; ++d)
        {
            for (int m = 0; m < c_Nodes; ++m)
                derivatives[d] += T[d][m] * found->second[m][k];
            derivatives[d] *= std::pow(2 / reach, d);
        }
        const std::vector<gp_Vec> added = m_added(t, k, order);
        for (int d = 0; d <= order; ++d)
            derivatives[d] += added[d];
        return derivatives;
    }

private:
    static constexpr int c_Nodes = 16;
    static constexpr double c_Reach = 0.2;
    std::function<std::array<gp_Vec, 4>(double)> m_jet;
    Added m_added;
    std::vector<double> m_breaks;
    std::map<std::pair<int, int>, std::vector<std::array<gp_Vec, 4>>> m_stretches;
};

// Where a half side passes from one edge to the next.
std::vector<double> Breaks(const Half& half)
{
    std::vector<double> breaks;
    for (std::size_t k = 1; k < half.segments.size(); ++k)
        breaks.push_back(half.segments[k].start);
    return breaks;
}

// Curves along a half side in the pieces' basis: least-squares fits of the values at the parameters and of
// their derivatives along up to `orders` - 1 (values[sample][order]), through the value at the end, the basis
// at each parameter given up to that order at least (basisAt[sample][order], as IwCornerBasis::At gives it);
// the first `held` poles are kept as given. Fitting the derivatives too keeps those that the checks measure
// from swinging about the values between the samples, as they would next to the fine spans. The normal
// equations and their factor depend on none of the values: made once, they serve every half side fitted so.
class RowFit
{
public:
    RowFit(const IwCornerBasis& basis, const std::vector<std::vector<std::vector<double>>>& basisAt, int orders, int held)
        : m_basisAt(basisAt), m_count(basis.Count()), m_degree(basis.Degree()), m_orders(orders), m_first(held)
    {
        const int size = m_count - 1 - m_first;
        if (size <= 0)
            return;
        math_Matrix normal(1, size, 1, size, 0.0);
        for (std::size_t m = 0; m < m_basisAt.size(); ++m)
            for (int d = 0; d < m_orders; ++d)
            {
                const std::vector<double>& b = m_basisAt[m][d];
                const auto [from, to] = Span(b);
                for (int a = std::max(m_first, from); a < std::min(m_count - 1, to); ++a)
                {
                    if (b[a] == 0)
                        continue;
                    for (int c = std::max(m_first, from); c < std::min(m_count - 1, to); ++c)
                        if (b[c] != 0)
                            normal(a - m_first + 1, c - m_first + 1) += b[a] * b[c];
                }
            }
        m_solve = std::make_unique<math_Gauss>(normal);
    }

    // The poles fitted to the values (one per parameter, each with the orders), the held ones `fixed`; none
    // when the equations cannot be solved.
    std::vector<gp_Vec> operator()(const std::vector<std::vector<gp_Vec>>& values, const std::vector<gp_Vec>& fixed) const
    {
        std::vector<gp_Vec> poles(m_count);
        for (int i = 0; i < m_first; ++i)
            poles[i] = fixed[i];
        poles.back() = values.back()[0];
        const int size = m_count - 1 - m_first;
        if (size <= 0)
            return poles;
        if (!m_solve->IsDone())
            return {};
        std::vector<math_Vector> rhs(3, math_Vector(1, size, 0.0));
        for (std::size_t m = 0; m < values.size(); ++m)
            for (int d = 0; d < m_orders; ++d)
            {
                const std::vector<double>& b = m_basisAt[m][d];
                const auto [from, to] = Span(b);
                gp_Vec rest = values[m][d];
                for (int j = from; j < to; ++j)
                    if (j < m_first || j == m_count - 1)
                        rest -= b[j] * poles[j];
                for (int a = std::max(m_first, from); a < std::min(m_count - 1, to); ++a)
                    if (b[a] != 0)
                        for (int c = 0; c < 3; ++c)
                            rhs[c](a - m_first + 1) += b[a] * rest.Coord(c + 1);
            }
        for (int c = 0; c < 3; ++c)
        {
            math_Vector x(1, size);
            m_solve->Solve(rhs[c], x);
            for (int a = m_first; a < m_count - 1; ++a)
                poles[a].SetCoord(c + 1, x(a - m_first + 1));
        }
        return poles;
    }

private:
    // The functions not nought where the basis takes these values: [from, to).
    std::pair<int, int> Span(const std::vector<double>& b) const
    {
        int from = 0;
        while (from + 1 < m_count && b[from] == 0)
            ++from;
        return {from, std::min(m_count, from + m_degree + 1)};
    }

    const std::vector<std::vector<std::vector<double>>>& m_basisAt;
    int m_count, m_degree, m_orders, m_first;
    std::unique_ptr<math_Gauss> m_solve;
};

// The rows of poles next to a side of a piece that give it the position and derivatives across (by its
// parameter across): row k from the derivative of order k and the rows before it, the basis' derivatives
// at the side being the weights.
std::vector<gp_Vec> RowValues(const std::array<gp_Vec, 4>& jet, const std::vector<std::vector<double>>& atSide)
{
    const int rows = static_cast<int>(atSide.size());
    std::vector<gp_Vec> row(rows);
    for (int k = 0; k < rows; ++k)
    {
        gp_Vec value = jet[k];
        for (int i = 0; i < k; ++i)
            value -= atSide[k][i] * row[i];
        row[k] = value / atSide[k][k];
    }
    return row;
}

// The surface's derivatives at (u, v) up to the third, which serve every direction taken there.
CornerSide::Derivatives DerivativesAt(const Handle(Geom_Surface)& surface, double u, double v)
{
    gp_Pnt p;
    CornerSide::Derivatives d;
    surface->D3(u, v, p, d.u, d.v, d.uu, d.vv, d.uv, d.uuu, d.vvv, d.uuv, d.uvv);
    d.p = gp_Vec(p.XYZ());
    return d;
}

// The normal curvature of the surface at a point of its derivatives `d`, along the direction as it lies in
// the tangent plane there, its sign taken by the given normal, and its rate of change as the point moves at
// `velocity` in the parameter plane, the direction held: the surface's own normal, so that neither depends on how the surface is
// parametrized. The rate is differentiated exactly from the third derivatives: a difference quotient would
// have to step inside the shortest spans of the corner pieces, where rounding takes its precision.
struct CurvatureRate
{
    double curvature = 0, rate = 0;
};
CurvatureRate NormalCurvature(const CornerSide::Derivatives& d, const gp_Vec& direction, const gp_Vec& normal,
                              const gp_XY& velocity = {0, 0})
{
    const gp_Vec &su = d.u, &sv = d.v, &suu = d.uu, &svv = d.vv, &suv = d.uv, &suuu = d.uuu, &svvv = d.vvv,
                 &suuv = d.uuv, &suvv = d.uvv;
    const double wu = velocity.X(), wv = velocity.Y();
    // Every quantity with its derivative along the velocity (the prime).
    const gp_Vec su1 = wu * suu + wv * suv, sv1 = wu * suv + wv * svv;
    const gp_Vec suu1 = wu * suuu + wv * suuv, suv1 = wu * suuv + wv * suvv, svv1 = wu * suvv + wv * svvv;
    const double a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv), ru = su.Dot(direction), rv = sv.Dot(direction);
    const double a1 = 2 * su.Dot(su1), b1 = su1.Dot(sv) + su.Dot(sv1), c1 = 2 * sv.Dot(sv1);
    const double ru1 = su1.Dot(direction), rv1 = sv1.Dot(direction);
    const double det = a * c - b * b, det1 = a1 * c + a * c1 - 2 * b * b1;
    gp_Vec n = su.Crossed(sv);
    if (!(std::abs(det) > 1e-300) || n.Magnitude() < 1e-300)
        return {};
    // The direction in the parameter plane, least squares in the tangent plane.
    const double x = (c * ru - b * rv) / det, y = (a * rv - b * ru) / det;
    const double x1 = (c1 * ru + c * ru1 - b1 * rv - b * rv1 - x * det1) / det,
                 y1 = (a1 * rv + a * rv1 - b1 * ru - b * ru1 - y * det1) / det;
    const gp_Vec along = x * su + y * sv, along1 = x1 * su + x * su1 + y1 * sv + y * sv1;
    const double length = n.Magnitude();
    const gp_Vec n1raw = su1.Crossed(sv) + su.Crossed(sv1);
    n /= length;
    gp_Vec n1 = (n1raw - n.Dot(n1raw) * n) / length;
    if (n.Dot(normal) < 0)
    {
        n.Reverse();
        n1.Reverse();
    }
    const double square = along.SquareMagnitude();
    if (square < 1e-300)
        return {};
    const gp_Vec second = x * x * suu + 2 * x * y * suv + y * y * svv;
    const gp_Vec second1 = 2 * x * x1 * suu + x * x * suu1 + 2 * (x1 * y + x * y1) * suv + 2 * x * y * suv1 +
                           2 * y * y1 * svv + y * y * svv1;
    const double curvature = second.Dot(n) / square;
    return {curvature, (second1.Dot(n) + second.Dot(n1) - 2 * curvature * along.Dot(along1)) / square};
}

// The largest normal curvature of a surface at a point along its two parameter directions and their sum,
// which the checks scale their allowances by; none where its normal is undefined.
std::optional<double> LargestNormalCurvature(const CornerSide::Derivatives& d)
{
    gp_Vec n = d.u.Crossed(d.v);
    if (n.Magnitude() < 1e-300)
        return std::nullopt;
    n.Normalize();
    double curvature = 0;
    for (const gp_Vec& direction : {d.u, d.v, d.u + d.v})
        curvature = std::max(curvature, std::abs(NormalCurvature(d, direction, n).curvature));
    return curvature;
}

// Whether a piece meets its blend at a point of a side, by their derivatives there: positions within the
// tolerance, normals within c_NormalRadians and (G2 and up) normal curvatures within `allowed` along the side
// (`sideways`, the piece's derivative along it), across it into the piece (toward `into`) and between, in G3
// also their rates of change across within `allowedRate`; the rate is taken across at unit speed, along the
// parameters that run that way on the piece and on the blend.
bool MeetsBlend(const Derivatives& ofBlend, const Derivatives& ofPiece, const gp_Vec& sideways, const gp_Vec& into,
                int continuity, double tolerance, double allowed, double allowedRate)
{
    const gp_Vec &du = ofBlend.u, &dv = ofBlend.v, &pu = ofPiece.u, &pv = ofPiece.v;
    gp_Vec blendNormal = du.Crossed(dv), pieceNormal = pu.Crossed(pv);
    if ((ofBlend.p - ofPiece.p).Magnitude() > tolerance || blendNormal.Magnitude() < 1e-300 ||
        pieceNormal.Magnitude() < 1e-300 ||
        (blendNormal.Angle(pieceNormal) > c_NormalRadians && M_PI - blendNormal.Angle(pieceNormal) > c_NormalRadians))
        return false;
    blendNormal.Normalize();
    if (continuity < 2)
        return true;
    gp_Vec across = blendNormal.Crossed(sideways);
    if (across.Magnitude() < 1e-300 || sideways.Magnitude() < 1e-300)
        return false;
    across.Normalize();
    if (across.Dot(into) < 0)
        across.Reverse();
    const gp_XY intoPiece = Along(ofPiece, across), intoBlend = Along(ofBlend, across);
    for (const gp_Vec& d : {sideways.Normalized(), across, sideways.Normalized() + across})
    {
        const CurvatureRate onPiece = NormalCurvature(ofPiece, d, blendNormal, intoPiece),
                            onBlend = NormalCurvature(ofBlend, d, blendNormal, intoBlend);
        if (std::abs(onPiece.curvature - onBlend.curvature) > allowed ||
            (continuity >= 3 && std::abs(onPiece.rate - onBlend.rate) > allowedRate))
            return false;
    }
    return true;
}

// The pieces of one corner in order around its centre, each with its two half sides: first the one toward
// the cut it shares with the next piece.
struct Corner
{
    std::vector<CornerPiece> pieces;
    IwVertex* centre = nullptr;
};

std::optional<Corner> Order(std::vector<CornerPiece> pieces, IwVertex* centre)
{
    Corner corner{{}, centre};
    CornerPiece current = pieces.front();
    pieces.erase(pieces.begin());
    while (true)
    {
        // The half side that leads to the cut shared with the next piece comes first.
        const IwVertex* middle = FarEnd(current.halves[0], current.corner);
        corner.pieces.push_back(current);
        const auto next = std::find_if(pieces.begin(), pieces.end(), [&](const CornerPiece& p)
                                       { return FarEnd(p.halves[0], p.corner) == middle || FarEnd(p.halves[1], p.corner) == middle; });
        if (next == pieces.end())
            break;
        CornerPiece piece = *next;
        pieces.erase(next);
        // In the next piece, the half through that middle is its second.
        if (FarEnd(piece.halves[0], piece.corner) == middle)
            std::swap(piece.halves[0], piece.halves[1]);
        current = piece;
    }
    if (!pieces.empty() || corner.pieces.size() < 3)
        return std::nullopt;
    // The last piece's first half leads back to the first piece.
    const IwVertex* back = FarEnd(corner.pieces.back().halves[0], corner.pieces.back().corner);
    if (FarEnd(corner.pieces.front().halves[1], corner.pieces.front().corner) != back)
        return std::nullopt;
    return corner;
}

// The direction in which the edge leaves the vertex, one of its ends (not unit); nought without a curve.
gp_Vec Leaving(const IwEdge* edge, const IwVertex* vertex)
{
    const Handle(Geom_Curve) curve = OcctGeometry(*edge->GetCurve()).curve3d;
    if (curve.IsNull())
        return {};
    const IwExtent1d interval = edge->GetInterval();
    const bool atStart = edge->GetStartVertex() == vertex;
    gp_Pnt p;
    gp_Vec tangent;
    curve->D1(atStart ? interval.min : interval.max, p, tangent);
    return atStart ? tangent : -tangent;
}

// Sets the piece's corner and its two half sides from the edges along the patch's sides, which run in one
// line from one cut to the other: the corner is where they turn most (the others are where a side left whole
// runs on into its neighbour), and each half side runs from it, the one with the first edge first. False
// when the edges do not run so.
bool SplitHalves(const std::vector<IwEdge*>& sides, CornerPiece& piece)
{
    std::map<IwVertex*, std::vector<IwEdge*>> at;
    for (IwEdge* edge : sides)
        for (IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
            at[vertex].push_back(edge);
    int ends = 0;
    double sharpest = 4;
    for (const auto& [vertex, edges] : at)
    {
        ends += edges.size() == 1 ? 1 : 0;
        if (edges.size() > 2)
            return false;
        if (edges.size() == 2)
        {
            const gp_Vec a = Leaving(edges[0], vertex), b = Leaving(edges[1], vertex);
            const double angle = sides.size() == 2 ? 0 : a.Magnitude() > 0 && b.Magnitude() > 0 ? a.Angle(b) : 4;
            if (angle < sharpest)
            {
                sharpest = angle;
                piece.corner = vertex;
            }
        }
    }
    if (sides.size() < 2 || ends != 2 || !piece.corner)
        return false;
    // Each half side from the corner, along its first edge and on through the vertices where two edges meet.
    std::vector<IwEdge*> first = at[piece.corner];
    if (std::find(sides.begin(), sides.end(), first[0]) > std::find(sides.begin(), sides.end(), first[1]))
        std::swap(first[0], first[1]);
    std::size_t taken = 0;
    for (int h = 0; h < 2; ++h)
    {
        HalfEdges& half = piece.halves[h];
        IwVertex* vertex = piece.corner;
        for (IwEdge* edge = first[h]; edge;)
        {
            half.edges.push_back(edge);
            vertex = Other(edge, vertex);
            const std::vector<IwEdge*>& there = at[vertex];
            edge = there.size() == 2 ? (there[0] == edge ? there[1] : there[0]) : nullptr;
        }
        taken += half.edges.size();
        // The share of the way each edge takes: as long as its interval times its speed where it meets the
        // next edge (the last, the one before), so that the way runs on at one speed where two edges meet.
        std::vector<double> shares;
        double total = 0;
        IwVertex* from = piece.corner;
        for (std::size_t k = 0; k < half.edges.size(); ++k)
        {
            const IwEdge* edge = half.edges[k];
            IwVertex* to = Other(edge, from);
            double share = 1;
            if (half.edges.size() > 1)
            {
                const gp_Vec speed = Leaving(edge, k + 1 < half.edges.size() ? to : from);
                share = edge->GetInterval().GetLength() * speed.Magnitude();
                if (!(share > 0))
                    return false;
            }
            shares.push_back(share);
            total += share;
            from = to;
        }
        double along = 0;
        for (const double share : shares)
            half.ends.push_back((along += share) / total);
        half.ends.back() = 1;
    }
    return taken == sides.size();
}

// The piece the face makes, with its two half sides and its two cuts (its edges shared with other faces of
// `all`), and the vertex where the cuts meet; none when it is not four-sided that way.
std::optional<std::pair<CornerPiece, IwVertex*>> PieceOf(IwFace* face, const std::set<const IwFace*>& all)
{
    CornerPiece piece{face, nullptr, {}, {}};
    IwTArray<IwEdge*> edges;
    face->GetEdges(edges);
    std::vector<IwEdge*> sides;
    for (IwEdge* edge : edges)
    {
        if (edge->IsDegenerate())
            continue;
        IwTArray<IwFace*> around;
        edge->GetFaces(around);
        bool cut = false;
        for (const IwFace* other : around)
            cut = cut || (other != face && all.count(other));
        (cut ? piece.cuts : sides).push_back(edge);
    }
    if (piece.cuts.size() != 2 || !SplitHalves(sides, piece))
        return std::nullopt;
    IwVertex* centre = nullptr;
    for (IwVertex* vertex : {piece.cuts[0]->GetStartVertex(), piece.cuts[0]->GetEndVertex()})
        if (Touches(piece.cuts[1], vertex))
            centre = vertex;
    if (!piece.corner || !centre)
        return std::nullopt;
    return std::make_pair(piece, centre);
}

// A piece cut off a patch at a cusp (IwFilletExecutive's split corners): its corner the cusp, with the
// degenerate edge there, and its cuts the line between its half sides' far ends, in two edges through the
// middle of that line, where the rest of the patch is cut.
struct CuspPiece
{
    CornerPiece piece;
    IwEdge* degenerate = nullptr;
    IwVertex* middle = nullptr;
};

// The degenerate edge of the piece's face at its corner, or null.
IwEdge* DegenerateAtCorner(const CornerPiece& piece)
{
    IwTArray<IwEdge*> edges;
    piece.face->GetEdges(edges);
    for (IwEdge* edge : edges)
        if (edge->IsDegenerate() && edge->GetStartVertex() == piece.corner)
            return edge;
    return nullptr;
}

// The corners the pieces make, each piece with its two half sides and two cuts, and the pieces cut off at
// cusps, which the rest's pieces meet as faces across; none when a piece is not four-sided that way.
struct Pieces
{
    std::vector<Corner> corners;
    std::vector<CuspPiece> cusps;
};
std::optional<Pieces> Corners(const std::vector<IwFace*>& faces)
{
    Pieces found;
    std::set<const IwFace*> all(faces.begin(), faces.end());
    for (int pass = 0; pass < 2; ++pass)
    {
        std::map<IwVertex*, std::vector<CornerPiece>> byCentre;
        bool missed = false;
        for (IwFace* face : faces)
            if (all.count(face))
            {
                const std::optional<std::pair<CornerPiece, IwVertex*>> piece = PieceOf(face, all);
                if (piece)
                    byCentre[piece->second].push_back(piece->first);
                missed = missed || !piece;
            }
        // A piece alone where its cuts meet, with a degenerate edge at its corner, was cut off at a cusp; the
        // pieces beside it, which take three cuts with it, take two without it.
        if (pass == 0)
        {
            for (const auto& [centre, pieces] : byCentre)
                if (pieces.size() == 1)
                    if (IwEdge* degenerate = DegenerateAtCorner(pieces.front()))
                    {
                        found.cusps.push_back({pieces.front(), degenerate, centre});
                        all.erase(pieces.front().face);
                    }
            if (!found.cusps.empty())
                continue;
        }
        if (missed)
            return std::nullopt;
        for (auto& [centre, pieces] : byCentre)
        {
            std::optional<Corner> corner = Order(pieces, centre);
            if (!corner)
                return std::nullopt;
            found.corners.push_back(*corner);
        }
        break;
    }
    return found;
}

// The surfaces of one corner's pieces, and its cuts; none when they miss the checks.
struct Built
{
    std::vector<Handle(Geom_Surface)> surfaces;
    std::vector<Handle(Geom_Curve)> cuts;
    gp_Pnt centre;
};

std::optional<Built> Build(const Corner& corner, int continuity, double tolerance, const PendingTrims& pending,
                           IwCornerSystems& systems, double coarsest)
{
    const int count = static_cast<int>(corner.pieces.size());
    std::set<const IwFace*> faces;
    for (const CornerPiece& piece : corner.pieces)
        faces.insert(piece.face);
    // CornerSide i runs from piece i's corner to piece i+1's: piece i's first half, then piece i+1's second.
    std::vector<CornerSide> sides(count);
    for (int i = 0; i < count; ++i)
    {
        const CornerPiece& piece = corner.pieces[i];
        const CornerPiece& next = corner.pieces[(i + 1) % count];
        const std::optional<Half> first = HalfFrom(piece.halves[0], piece.corner, faces, pending),
                                  second = HalfFrom(next.halves[1], next.corner, faces, pending);
        if (!first || !second)
            return std::nullopt;
        sides[i].halves[0] = *first;
        sides[i].halves[1] = *second;
    }
    // Piece i's corner, between side i-1's end and side i's start: whether the faces across them cross there,
    // or the sides run on almost straight.
    std::vector<bool> crossing(count);
    for (int i = 0; i < count; ++i)
    {
        const CornerSide& previous = sides[(i + count - 1) % count];
        const CornerSide::Derivatives before = previous.BlendAt(1), after = sides[i].BlendAt(0);
        const gp_Vec a = before.u.Crossed(before.v), b = after.u.Crossed(after.v);
        if (a.Magnitude() < 1e-300 || b.Magnitude() < 1e-300)
            return std::nullopt;
        crossing[i] = std::min(a.Angle(b), M_PI - a.Angle(b)) > c_NormalRadians ||
                      (-previous.Jet(1)[1]).Angle(sides[i].Jet(0)[1]) > M_PI - c_StraightRadians;
    }
    // Across side i, at its start the piece runs along side i-1 back (at half speed), at its end along side
    // i+1.
    std::vector<std::unique_ptr<Across>> across;
    for (int i = 0; i < count; ++i)
    {
        const std::array<gp_Vec, 4> before = sides[(i + count - 1) % count].Jet(1), after = sides[(i + 1) % count].Jet(0);
        const std::array<gp_Vec, 4> atStart{before[0], -0.5 * before[1], 0.25 * before[2], -0.125 * before[3]};
        const std::array<gp_Vec, 4> atEnd{after[0], 0.5 * after[1], 0.25 * after[2], 0.125 * after[3]};
        across.push_back(std::make_unique<Across>(sides[i], atStart, atEnd, continuity,
                                                  std::array<bool, 2>{crossing[i], crossing[(i + 1) % count]}));
    }
    // At piece i's corner the twist comes from side i's derivative across as it runs along side i, and from
    // side i-1's as it runs back along side i-1: both are turned to their average, so that the corner's
    // poles agree. Not at a crossing corner, where the derivatives the corner needs come in by the ramp below.
    for (int i = 0; i < count; ++i)
    {
        if (crossing[i])
            continue;
        Across& row = *across[i];
        Across& column = *across[(i + count - 1) % count];
        // By the pieces' parameters, at half speed along each side; side i-1 runs back.
        const gp_Vec fromRow = 0.5 * row.NaturalTwist(0), fromColumn = -0.5 * column.NaturalTwist(1);
        const gp_Vec twist = 0.5 * (fromRow + fromColumn);
        row.SetTwist(0, 2 * twist);
        column.SetTwist(1, -2 * twist);
    }
    // So too the third-order mixed derivatives (by the pieces' parameters: twice along the row and once across,
    // and once along and twice across); left to disagree, averaging them would leave an error in the
    // curvature's rate of change by the corner that no refinement of the spans reduces.
    for (int i = 0; i < count; ++i)
    {
        if (crossing[i])
            continue;
        Across& row = *across[i];
        Across& column = *across[(i + count - 1) % count];
        const gp_Vec twiceAlong = 0.5 * (0.25 * row.AlongSide(0, 1, 2) - 0.5 * column.AlongSide(1, 2, 1));
        const gp_Vec twiceAcross = 0.5 * (0.5 * row.AlongSide(0, 2, 1) + 0.25 * column.AlongSide(1, 1, 2));
        row.SetBend(0, 1, 4 * twiceAlong);
        column.SetBend(1, 2, -2 * twiceAlong);
        row.SetBend(0, 2, 2 * twiceAcross);
        column.SetBend(1, 1, 4 * twiceAcross);
    }

    const int rows = continuity + 1;
    // About the middle of the patch's corners.
    gp_Vec middle;
    for (const CornerSide& side : sides)
        middle += side.Jet(0)[0] / count;
    double halfChord = 0;
    for (const CornerSide& side : sides)
        halfChord = std::max(halfChord, (side.Jet(0)[0] - side.Jet(0.5)[0]).Magnitude());
    const int degree = 2 * continuity + 3;
    // Finer spans where a half side passes from one edge to the next (the basis serves every piece both ways).
    std::vector<double> joins;
    for (const CornerSide& side : sides)
        for (const Half& half : side.halves)
            for (const double at : Breaks(half))
                joins.push_back(at);
    const IwCornerBasis basis(degree, FinestSpan(continuity, degree, middle.Magnitude(), halfChord), joins, coarsest);
    const std::vector<std::vector<double>> atSide = basis.At(0, rows - 1);
    const std::vector<double> fitted = basis.Samples(basis.Degree() + 1);
    std::vector<std::vector<std::vector<double>>> atFitted;
    for (const double w : fitted)
        atFitted.push_back(basis.At(w, continuity));
    // The ramp by a crossing corner, in the pieces' basis so that their rows give it exactly (a polynomial
    // ramp, which they cannot follow, would spread its fit's error over the whole half side): the sum of the
    // basis functions that start before the crossing's reach, 1 at the corner and nought from the reach on.
    int ramped = 0;
    {
        const TColStd_Array1OfReal knots = basis.Knots();
        for (int m = knots.Lower(); m <= knots.Upper(); ++m)
            ramped += knots(m) > 0 && knots(m) < c_CrossingReach + 1e-12 ? 1 : 0;
    }
    const auto ramp = [&](double w, int order)
    {
        const std::vector<std::vector<double>> b = basis.At(w, order);
        std::vector<double> r(order + 1, 0.0);
        for (int n = 0; n <= order; ++n)
            for (int j = 0; j < ramped; ++j)
                r[n] += b[n][j];
        return r;
    };
    IwCornerNets nets(count, rows, basis, middle);
    // Where a half side runs through two edges, its parameter runs at another speed by the middle than the
    // other half's: the pieces either side of the cut there run across it at those speeds.
    for (int i = 0; i < count; ++i)
        if (sides[i].halves[0].segments.size() > 1 || sides[i].halves[1].segments.size() > 1)
            nets.SetCutRatio(i, std::abs(sides[i].halves[0].At(1).rate / sides[i].halves[1].At(1).rate));
    // Piece i takes the first half of side i along v = 0 (its rows), piece i+1 its second half, run back,
    // along u = 0 (its columns). The derivatives across each half side are fitted, not the rows they give:
    // next to the fine spans the rows lie close together, and a fit of each would lose the higher
    // derivatives in its error. With each its derivatives along, up to the order that the checks take
    // (continuity - k for the derivative across of order k).
    std::vector<SmoothAlong> along;
    for (int i = 0; i < count; ++i)
        for (int half = 0; half < 2; ++half)
            along.emplace_back(
                [&, i, half](double w)
                {
                    std::array<gp_Vec, 4> jet = across[i]->At(half == 0 ? w / 2 : 1 - w / 2);
                    jet[0] -= middle;
                    return jet;
                },
                [&, i, half](double w, int k, int order)
                {
                    // Half 0 starts at the side's start, half 1 at its end.
                    const gp_Vec lack = across[i]->Lack(half, k);
                    std::vector<gp_Vec> added(order + 1);
                    if (lack.SquareMagnitude() == 0)
                        return added;
                    const std::vector<double> r = ramp(w, order);
                    for (int n = 0; n <= order; ++n)
                        added[n] = r[n] * lack;
                    return added;
                },
                Breaks(sides[i].halves[half]));
    std::vector<std::vector<std::vector<std::vector<gp_Vec>>>> jets(2 * count, std::vector<std::vector<std::vector<gp_Vec>>>(rows));
    for (int h = 0; h < 2 * count; ++h)
        for (const double w : fitted)
            for (int k = 0; k < rows; ++k)
                jets[h][k].push_back(along[h].At(w, k, continuity - k));
    const auto pole = [&](int i, int half, int j, int k) -> gp_Vec& { return half == 0 ? nets.Pole(i, j, k) : nets.Pole(i + 1, k, j); };
    // The rows of a half side from its fitted derivatives, pole by pole, the poles at its corner held; null
    // when a fit fails.
    std::vector<RowFit> rowFits;
    for (int k = 0; k < rows; ++k)
        rowFits.emplace_back(basis, atFitted, continuity - k + 1, rows);
    const auto fit = [&](int i, int half, const std::vector<std::vector<gp_Vec>>& held)
    {
        std::vector<std::vector<gp_Vec>> fits;
        for (int k = 0; k < rows; ++k)
        {
            fits.push_back(rowFits[k](jets[2 * i + half][k], held[k]));
            if (fits.back().empty())
                return std::vector<std::vector<gp_Vec>>{};
        }
        std::vector<std::vector<gp_Vec>> rowsByPole;
        for (int j = 0; j < basis.Count(); ++j)
        {
            std::array<gp_Vec, 4> jet;
            for (int k = 0; k < rows; ++k)
                jet[k] = fits[k][j];
            rowsByPole.push_back(RowValues(jet, atSide));
        }
        return rowsByPole;
    };
    // The poles at each piece's corner, which both its half sides give, from the derivatives there that
    // each side's derivatives across give as they run along it (from the derivatives themselves: taken from
    // fits, they would carry the fits' error, multiplied by the inverse of the fine spans); then each half
    // side is fitted with those held. Where the blends disagree at the corner, each derivative there is
    // taken from the side across which it is the higher derivative: the other side meets it in a lower
    // derivative across at a higher order along, which its fit settles within the fine spans. Averaged,
    // both sides would miss the curvature's rate of change by half the disagreement in the first order along.
    for (int i = 0; i < count; ++i)
    {
        // By the piece's parameters: [along u][along v].
        std::vector<std::vector<gp_Vec>> block(rows, std::vector<gp_Vec>(rows));
        for (int k = 0; k < rows; ++k)
        {
            const std::vector<gp_Vec> alongRow = along[2 * i].At(0, k, rows - 1);
            const std::vector<gp_Vec> alongColumn = along[2 * ((i + count - 1) % count) + 1].At(0, k, rows - 1);
            for (int j = 0; j < rows; ++j)
            {
                const double share = k > j ? 1 : k == j ? 0.5 : 0;
                block[j][k] += share * alongRow[j];
                block[k][j] += share * alongColumn[j];
            }
        }
        // The poles from the derivatives: by u first, then by v.
        std::vector<std::vector<gp_Vec>> byU(rows, std::vector<gp_Vec>(rows));
        for (int k = 0; k < rows; ++k)
        {
            std::array<gp_Vec, 4> jet;
            for (int j = 0; j < rows; ++j)
                jet[j] = block[j][k];
            const std::vector<gp_Vec> poles = RowValues(jet, atSide);
            for (int j = 0; j < rows; ++j)
                byU[j][k] = poles[j];
        }
        for (int j = 0; j < rows; ++j)
        {
            std::array<gp_Vec, 4> jet;
            for (int k = 0; k < rows; ++k)
                jet[k] = byU[j][k];
            const std::vector<gp_Vec> poles = RowValues(jet, atSide);
            for (int k = 0; k < rows; ++k)
                nets.Fix(i, j, k, poles[k]);
        }
    }
    for (int i = 0; i < count; ++i)
        for (int half = 0; half < 2; ++half)
        {
            // The held corner poles as derivatives across: each row's pole j gives them pole by pole.
            std::vector<std::vector<gp_Vec>> held(rows);
            for (int j = 0; j < rows; ++j)
                for (int k = 0; k < rows; ++k)
                {
                    gp_Vec derivative;
                    for (int m = 0; m <= k; ++m)
                        derivative += atSide[k][m] * pole(i, half, j, m);
                    held[k].push_back(derivative);
                }
            const std::vector<std::vector<gp_Vec>> made = fit(i, half, held);
            if (made.empty())
                return std::nullopt;
            for (int j = rows; j < basis.Count(); ++j)
                for (int k = 0; k < rows; ++k)
                    half == 0 ? nets.Fix(i, j, k, made[j][k]) : nets.Fix(i + 1, k, j, made[j][k]);
        }
    if (!nets.Solve(systems))
        return std::nullopt;

    Built built;
    for (int i = 0; i < count; ++i)
    {
        built.surfaces.push_back(nets.Surface(i));
        built.cuts.push_back(nets.Cut(i));
    }
    built.centre = gp_Pnt((nets.Pole(0, basis.Count() - 1, basis.Count() - 1) + middle).XYZ());

    // The checks, at other parameters than the fits' and as densely where the spans are short: along each
    // half side the piece meets its blend in position, normal and (G2 and up) curvature, in G3 also in the
    // curvature's rate of change across the side; along each cut the pieces on either side share their
    // normals.
    const std::vector<double> checked = basis.Samples(basis.Degree());
    double size = 0, curvature = 0;
    for (int i = 0; i < count; ++i)
        size = std::max(size, (sides[i].Jet(0)[0] - sides[i].Jet(0.5)[0]).Magnitude());
    struct Sample
    {
        gp_Pnt2d onBlend;
        const Handle(Geom_Surface)* blend;
        double u, v;
        std::size_t at; // u or v is checked[at], the other nought
        int piece;
        bool column; // along the piece's u = 0, across it by u
    };
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i)
        for (std::size_t m = 0; m < checked.size(); ++m)
            for (int half = 0; half < 2; ++half)
            {
                const double w = checked[m];
                const Half::Place at = sides[i].halves[half].At(w);
                samples.push_back({at.segment->trim->Value(at.t), &at.segment->blend, half == 0 ? w : 0,
                                   half == 0 ? 0 : w, m, half == 0 ? i : (i + 1) % count, half == 1});
            }
    // The basis at the checked parameters (the first of them nought), for the pieces' derivatives there.
    std::vector<std::vector<std::vector<double>>> atChecked;
    for (const double w : checked)
        atChecked.push_back(basis.At(w, 3));
    // The blends' derivatives at the samples, which the checks take again.
    std::vector<CornerSide::Derivatives> ofBlends;
    for (const Sample& s : samples)
    {
        ofBlends.push_back(DerivativesAt(*s.blend, s.onBlend.X(), s.onBlend.Y()));
        const std::optional<double> here = LargestNormalCurvature(ofBlends.back());
        if (!here)
            return std::nullopt;
        curvature = std::max(curvature, *here);
    }
    const double scale = std::max(curvature, size > 0 ? 1 / size : 0.0);
    const double allowed = c_CurvatureShare * scale, allowedRate = c_CurvatureShare * scale * scale;
    for (std::size_t m = 0; m < samples.size(); ++m)
    {
        const Sample& s = samples[m];
        if (crossing[s.piece] && std::max(s.u, s.v) < c_CrossingReach)
            continue;
        // The piece's derivatives once, for every check at the sample.
        const std::array<gp_Vec, 10> d = s.column ? nets.Derivatives(s.piece, atChecked[0], atChecked[s.at])
                                                  : nets.Derivatives(s.piece, atChecked[s.at], atChecked[0]);
        const CornerSide::Derivatives ofPiece{d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9]};
        if (!MeetsBlend(ofBlends[m], ofPiece, s.column ? ofPiece.v : ofPiece.u, s.column ? ofPiece.u : ofPiece.v,
                        continuity, tolerance, allowed, allowedRate))
            return std::nullopt;
    }
    // The pieces' normals on the grid of the checked parameters, [piece][v][u]: their last row and column lie
    // along the cuts (the checked parameters end at 1).
    std::vector<std::vector<std::vector<gp_Vec>>> grids;
    for (int i = 0; i < count; ++i)
        grids.push_back(nets.Normals(i, checked));
    const std::size_t last = checked.size() - 1;
    for (int i = 0; i < count; ++i)
        for (std::size_t m = 0; m < checked.size(); ++m)
        {
            // Piece i at u = 1 and piece i + 1 at v = 1, at the same parameter along the cut.
            const gp_Vec &a = grids[i][m][last], &b = grids[(i + 1) % count][last][m];
            if (a.Magnitude() < 1e-300 || b.Magnitude() < 1e-300 || a.Angle(b) > c_NormalRadians)
                return std::nullopt;
        }
    // A piece can meet its blends along its sides and still fold over inside, where its derivative across
    // turns through the side's tangent: on a grid as dense as the checks, neighbouring normals stay within a
    // right angle of each other (a fold turns them nearly about, within a hundredth of the piece).
    for (const std::vector<std::vector<gp_Vec>>& normals : grids)
    {
        for (std::size_t v = 0; v < checked.size(); ++v)
            for (std::size_t u = 0; u < checked.size(); ++u)
            {
                const gp_Vec& n = normals[v][u];
                if (n.Magnitude() < 1e-300 || (u > 0 && n.Dot(normals[v][u - 1]) <= 0) ||
                    (v > 0 && n.Dot(normals[v - 1][u]) <= 0))
                    return std::nullopt;
            }
    }
    return built;
}

// The poles of a Bezier curve of the degree that give it, at its start, the position and derivatives of the
// jet up to order rows - 1: pole k from the derivative of order k and the poles before it.
std::vector<gp_Vec> BezierStart(const std::array<gp_Vec, 4>& jet, int degree, int rows)
{
    std::vector<gp_Vec> poles(rows);
    double falling = 1; // degree! / (degree - k)!
    for (int k = 0; k < rows; ++k)
    {
        // The derivative of order k is falling times the k-th forward difference of the first poles.
        gp_Vec value = jet[k] / falling;
        double binomial = 1;
        for (int i = k - 1; i >= 0; --i)
        {
            binomial = binomial * (i + 1) / (k - i);
            value -= ((k - i) % 2 == 0 ? 1 : -1) * binomial * poles[i];
        }
        poles[k] = value;
        falling *= degree - k;
    }
    return poles;
}

// The surface of a piece cut off a patch at a cusp: a B-spline patch collapsed to the cusp along v = 0, its
// sides u = 0 and u = 1 the two half sides from the cusp (v the fraction of their way), its v = 1 side the
// cut between their far ends. Across (by u) it is one span of degree 2 continuity + 1 whose first rows at
// either side carry that side's blend's derivatives across, along the path in the blend's parameter plane
// square to the side in its tangent plane, into the patch, as long as the gap to the other side: so the piece
// meets both blends with their continuity along its whole sides, its tangent plane turning across the gap
// from one blend's to the other's, however narrow the gap (nought at the cusp, where the blends' tangent
// planes need not agree: the collapsed side's normals fan between them). Along (by v) each row is fitted in
// the pieces' basis, finest toward the cusp, the cusp's pole held. Checked as the pieces are along both
// sides (but at the cusp itself) and for folds; none when a check fails.
Handle(Geom_Surface) BuildCusp(const CuspPiece& cusp, int continuity, double tolerance,
                               const std::set<const IwFace*>& pieces)
{
    const CornerPiece& piece = cusp.piece;
    std::vector<Half> halves;
    for (const HalfEdges& edges : piece.halves)
        if (const std::optional<Half> half = HalfFrom(edges, piece.corner, pieces))
            halves.push_back(*half);
    if (halves.size() != 2)
        return {};
    // Each half side runs along its edges as they are, not bent where one runs on into the next: across the
    // narrow gap by the cusp the piece's tangent plane turns fast, so that where its side strayed from the edge
    // by a fifth of the gap (a bend into a neighbour 0.76 degrees off, at one of the shared solids) its normal
    // there missed the face across by 10 degrees. The pieces' fine spans about the join follow the slight angle.
    for (Half& half : halves)
        half.lack = {};
    const int rows = continuity + 1, across = 2 * rows - 1;
    const gp_Vec origin = halves[0].Jet(0, 1)[0];
    double size = 0;
    for (const Half& half : halves)
        size = std::max(size, (half.Jet(1, 1)[0] - origin).Magnitude());
    // Side k's position and derivatives across at w (by the parameter running into the piece from it).
    const auto sideJet = [&](int k, double w)
    {
        const Half& half = halves[k];
        const std::array<gp_Vec, 4> jet = half.Jet(w, 1);
        const Derivatives d = half.BlendAt(w);
        gp_Vec into = half.Into(w);
        if (jet[1].SquareMagnitude() > 1e-300)
            into -= into.Dot(jet[1]) / jet[1].SquareMagnitude() * jet[1];
        std::array<gp_Vec, 4> out{jet[0] - origin, gp_Vec(), gp_Vec(), gp_Vec()};
        if (into.Magnitude() < 1e-300)
            return out;
        const double gap = (halves[1 - k].Jet(w, 1)[0] - jet[0]).Magnitude();
        const gp_XY a = Along(d, gap * into.Normalized());
        out[1] = First(d, a);
        out[2] = Second(d, a, a);
        out[3] = Third(d, a);
        return out;
    };
    std::vector<double> joins;
    for (const Half& half : halves)
        for (const double at : Breaks(half))
            joins.push_back(at);
    const int degree = 2 * continuity + 3;
    const IwCornerBasis basis(degree, FinestSpan(continuity, degree, origin.Magnitude(), size), joins);
    const std::vector<double> fitted = basis.Samples(basis.Degree() + 1);
    std::vector<std::vector<std::vector<double>>> atFitted;
    for (const double w : fitted)
        atFitted.push_back(basis.At(w, continuity));
    // Each side's derivatives across fitted along it, the cusp's pole nought, then turned into rows.
    std::vector<std::vector<gp_Vec>> net(across + 1, std::vector<gp_Vec>(basis.Count()));
    std::vector<RowFit> rowFits;
    for (int r = 0; r < rows; ++r)
        rowFits.emplace_back(basis, atFitted, continuity - r + 1, 1);
    for (int k = 0; k < 2; ++k)
    {
        SmoothAlong along([&, k](double w) { return sideJet(k, w); },
                          [](double, int, int order) { return std::vector<gp_Vec>(order + 1); }, joins);
        std::vector<std::vector<gp_Vec>> fits;
        for (int r = 0; r < rows; ++r)
        {
            std::vector<std::vector<gp_Vec>> values;
            for (const double w : fitted)
                values.push_back(along.At(w, r, continuity - r));
            fits.push_back(rowFits[r](values, {gp_Vec()}));
            if (fits.back().empty())
                return {};
        }
        for (int j = 0; j < basis.Count(); ++j)
        {
            std::array<gp_Vec, 4> jet;
            for (int r = 0; r < rows; ++r)
                jet[r] = fits[r][j];
            const std::vector<gp_Vec> poles = BezierStart(jet, across, rows);
            for (int r = 0; r < rows; ++r)
                net[k == 0 ? r : across - r][j] = poles[r];
        }
    }
    TColgp_Array2OfPnt poles(1, across + 1, 1, basis.Count());
    for (int i = 0; i <= across; ++i)
        for (int j = 0; j < basis.Count(); ++j)
            poles(i + 1, j + 1) = gp_Pnt((net[i][j] + origin).XYZ());
    TColStd_Array1OfReal uKnots(1, 2);
    uKnots(1) = 0;
    uKnots(2) = 1;
    TColStd_Array1OfInteger uMultiplicities(1, 2);
    uMultiplicities.Init(across + 1);
    const Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(
        poles, uKnots, basis.Knots(), uMultiplicities, basis.Multiplicities(), across, basis.Degree());

    // The checks, as the pieces', but within the first span by the cusp: there the derivatives across, which
    // shrink with the gap, are as small as their fits' rounding, which the curvature across divides by their
    // square.
    const std::vector<double> checked = basis.Samples(basis.Degree());
    const double waived = basis.Knots()(2);
    double curvature = 0;
    std::vector<std::pair<double, int>> samples;
    std::vector<Derivatives> ofBlends;
    for (const double w : checked)
        for (int k = 0; k < 2; ++k)
        {
            if (w < waived)
                continue;
            samples.emplace_back(w, k);
            ofBlends.push_back(halves[k].BlendAt(w));
            const std::optional<double> here = LargestNormalCurvature(ofBlends.back());
            if (!here)
                return {};
            curvature = std::max(curvature, *here);
        }
    const double scale = std::max(curvature, size > 0 ? 1 / size : 0.0);
    const double allowed = c_CurvatureShare * scale, allowedRate = c_CurvatureShare * scale * scale;
    for (std::size_t m = 0; m < samples.size(); ++m)
    {
        const auto [w, k] = samples[m];
        const Derivatives ofPiece = DerivativesAt(surface, k, w);
        if (!MeetsBlend(ofBlends[m], ofPiece, ofPiece.v, k == 0 ? ofPiece.u : -ofPiece.u, continuity, tolerance,
                        allowed, allowedRate))
            return {};
    }
    // No fold: neighbouring normals on the grid within a right angle, but on the collapsed side.
    std::vector<std::vector<gp_Vec>> normals;
    for (const double v : checked)
    {
        if (v == 0)
            continue;
        normals.emplace_back();
        for (const double u : checked)
        {
            normals.back().push_back(IwBlendCorners::NormalAt(surface, u, v));
            const std::size_t i = normals.back().size() - 1, j = normals.size() - 1;
            const gp_Vec& n = normals[j][i];
            if (n.Magnitude() < 1e-300 || (i > 0 && n.Dot(normals[j][i - 1]) <= 0) ||
                (j > 0 && n.Dot(normals[j - 1][i]) <= 0))
                return {};
        }
    }
    return Handle(Geom_Surface)(surface);
}

// The line between two points of a parameter plane over the interval.
Handle(Geom2d_BSplineCurve) Line2d(const gp_Pnt2d& atStart, const gp_Pnt2d& atEnd, const IwExtent1d& interval)
{
    TColgp_Array1OfPnt2d poles(1, 2);
    poles(1) = atStart;
    poles(2) = atEnd;
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = interval.min;
    knots(2) = interval.max;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(2);
    return new Geom2d_BSplineCurve(poles, knots, multiplicities, 1);
}

// The edge in a piece's parameter plane: the line between the parameters of its ends, over its interval.
IwCurve* LineTrim(IwContext& context, const IwEdge& edge, const gp_Pnt2d& atStart, const gp_Pnt2d& atEnd)
{
    const IwExtent1d interval = edge.GetInterval();
    return MakeIwCurve2d(context, Line2d(atStart, atEnd, interval), interval.min, interval.max);
}

// The parameters of a degenerate edge's point among the piece's corners; none where it is not one of them.
std::optional<gp_Pnt2d> PointOn(const std::map<const IwVertex*, gp_Pnt2d>& corners, const IwEdge& edge)
{
    const auto found = corners.find(edge.GetStartVertex());
    return found == corners.end() ? std::nullopt : std::optional<gp_Pnt2d>(found->second);
}

void DropTrims(IwEdge* edge)
{
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    for (IwEdgeuse* use : uses)
        use->SetParameterSpaceCurve(nullptr);
}

// The piece's new surface turned to face as its old one did, compared at the middle of its first half side,
// which runs along the new surface from `onMade`, and where the old surface's trim of the edge there tells
// about where its foot lies; null when the point cannot be projected.
Handle(Geom_Surface) FacingPiece(const CornerPiece& compared, const Handle(Geom_Surface)& made, const gp_Pnt2d& onMade)
{
    const Handle(Geom_Surface) before = OcctGeometry(*compared.face->GetSurface()).surface;
    const HalfEdges& first = compared.halves[0];
    const IwVertex* from = compared.corner;
    std::size_t k = 0;
    for (; first.ends[k] < 0.5; ++k)
        from = Other(first.edges[k], from);
    const double start = k == 0 ? 0 : first.ends[k - 1];
    return FacingAsBeforeAt(made, onMade, before,
                            TrimPoint(*first.edges[k], *compared.face, from, (0.5 - start) / (first.ends[k] - start)));
}

// A piece cut off at a cusp as made: its surface facing as the old one did, which side of its parameter
// plane (u = 0 or 1) each half side lies on, and its cuts' new curves with their intervals.
struct MadeCusp
{
    const CuspPiece* cusp;
    Handle(Geom_Surface) surface;
    double at[2]; // u along each half side
    std::map<const IwVertex*, gp_Pnt2d> onCut;
    std::vector<std::pair<Handle(Geom_Curve), IwExtent1d>> cuts;
};

// The cusp's piece made, the trims of its cuts added to `pending` for the pieces beside it; none when it
// misses its checks.
std::optional<MadeCusp> MakeCusp(const CuspPiece& cusp, int continuity, double tolerance,
                                 const std::set<const IwFace*>& pieces, PendingTrims& pending)
{
    const Handle(Geom_Surface) built = BuildCusp(cusp, continuity, tolerance, pieces);
    if (built.IsNull())
        return std::nullopt;
    MadeCusp made{&cusp, FacingPiece(cusp.piece, built, gp_Pnt2d(0, 0.5)), {0, 1}, {}, {}};
    if (made.surface.IsNull())
        return std::nullopt;
    // A surface turned to face as before runs the other way in u.
    if (made.surface != built)
        std::swap(made.at[0], made.at[1]);
    const CornerPiece& piece = cusp.piece;
    made.onCut = {{FarEnd(piece.halves[0], piece.corner), {made.at[0], 1}},
                  {FarEnd(piece.halves[1], piece.corner), {made.at[1], 1}},
                  {cusp.middle, {0.5, 1}}};
    const Handle(Geom_Curve) iso = made.surface->VIso(1);
    for (const IwEdge* cut : piece.cuts)
    {
        const auto start = made.onCut.find(cut->GetStartVertex()), end = made.onCut.find(cut->GetEndVertex());
        if (start == made.onCut.end() || end == made.onCut.end())
            return std::nullopt;
        const double from = start->second.X(), to = end->second.X();
        const bool along = from < to;
        const IwExtent1d interval = along ? IwExtent1d{from, to} : IwExtent1d{1 - from, 1 - to};
        pending[cut] = {made.surface, Line2d(start->second, end->second, interval), interval};
        made.cuts.emplace_back(along ? iso : iso->Reversed(), interval);
    }
    return made;
}

// Puts the cusp's piece into the B-rep: its cuts' curves, the middle of its cut moved onto it, the lines of
// its edges in its parameter plane (the degenerate edge's along v = 0 between the half sides' ends) and its
// surface. False when an edge is not one of the piece's.
bool PutCusp(IwContext& context, const MadeCusp& made)
{
    const CornerPiece& piece = made.cusp->piece;
    for (std::size_t k = 0; k < piece.cuts.size(); ++k)
    {
        IwEdge* cut = piece.cuts[k];
        DropTrims(cut);
        IwCurve* curve = MakeIwCurve(context, made.cuts[k].first, made.cuts[k].second.min, made.cuts[k].second.max);
        if (!curve)
            return false;
        cut->SetCurve(curve);
        cut->SetInterval(made.cuts[k].second);
    }
    const gp_Pnt middle = made.surface->Value(0.5, 1);
    made.cusp->middle->SetPoint({middle.X(), middle.Y(), middle.Z()});
    // Along each half side, where each of its edges ends.
    std::map<const IwEdge*, std::pair<gp_Pnt2d, gp_Pnt2d>> ends;
    std::map<const IwEdge*, int> halfOf;
    for (int h = 0; h < 2; ++h)
    {
        const IwVertex* vertex = piece.corner;
        double w = 0;
        for (std::size_t k = 0; k < piece.halves[h].edges.size(); ++k)
        {
            const IwEdge* edge = piece.halves[h].edges[k];
            const gp_Pnt2d from(made.at[h], w);
            w = piece.halves[h].ends[k];
            const gp_Pnt2d to(made.at[h], w);
            const bool forward = edge->GetStartVertex() == vertex;
            ends[edge] = forward ? std::make_pair(from, to) : std::make_pair(to, from);
            halfOf[edge] = h;
            vertex = Other(edge, vertex);
        }
    }
    for (const IwEdge* cut : piece.cuts)
        ends[cut] = {made.onCut.at(cut->GetStartVertex()), made.onCut.at(cut->GetEndVertex())};
    IwTArray<IwEdge*> edges;
    piece.face->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        for (IwEdgeuse* use : uses)
        {
            if (IwBlendCorners::FaceOf(use) != piece.face)
                continue;
            if (edge == made.cusp->degenerate)
            {
                // From where the edge before it in the loop ends to where the one after starts.
                const auto before = halfOf.find(use->GetPreviousInLoop()->GetEdge()),
                           after = halfOf.find(use->GetNextInLoop()->GetEdge());
                if (before == halfOf.end() || after == halfOf.end())
                    return false;
                const gp_Pnt2d a(made.at[before->second], 0), b(made.at[after->second], 0);
                use->SetParameterSpaceCurve(use->GetOrientation() == IW_OT_SAME ? LineTrim(context, *edge, a, b)
                                                                                : LineTrim(context, *edge, b, a));
                continue;
            }
            const auto found = ends.find(edge);
            if (found == ends.end())
                return false;
            use->SetParameterSpaceCurve(LineTrim(context, *edge, found->second.first, found->second.second));
        }
    }
    return piece.face->SetSurface(MakeIwSurface(context, made.surface, {{0, 1}, {0, 1}})) == IW_SUCCESS;
}
} // namespace

IwStatus IwFillCornerPieces(IwBrep& brep, const std::vector<IwFace*>& pieces, int continuity)
{
    if (continuity != 2 && continuity != 3)
        return IW_ERR_GENERAL;
    IwContext& context = *brep.GetContext();
    try
    {
        const std::optional<Pieces> found = Corners(pieces);
        if (!found)
            return IW_ERR_GENERAL;
        // The pieces cut off at cusps first: the pieces beside them meet them as faces across.
        const std::set<const IwFace*> all(pieces.begin(), pieces.end());
        PendingTrims pending;
        std::vector<MadeCusp> cusps;
        for (const CuspPiece& cusp : found->cusps)
        {
            std::optional<MadeCusp> made = MakeCusp(cusp, continuity, brep.GetTolerance(), all, pending);
            if (!made)
                return IW_ERR_GENERAL;
            cusps.push_back(std::move(*made));
        }
        const std::vector<Corner>* corners = &found->corners;
        // Each corner is built apart, from its own sides, on the kernel's threads; the pieces join the B-rep
        // in the calling thread.
        std::vector<std::optional<Built>> built(corners->size());
        std::atomic<bool> missed{false};
        IwCornerSystems systems;
        IwParallelRun(static_cast<int>(corners->size()),
                      [&](int i)
                      {
                          if (missed)
                              return;
                          // Beside a corner of a few degrees a piece's directions run close together
                          // along its side, which multiplies its rows' fitting error in the curvature square
                          // to the side (at 9 degrees apart by about 40): where the first basis misses a
                          // check, spans a quarter as long toward the middles fit the rows closer. A corner
                          // that passes first is made as before.
                          for (const double coarsest : {0.5, 0.125})
                              if (!built[i])
                                  built[i] = Build((*corners)[i], continuity, brep.GetTolerance(), pending, systems, coarsest);
                          if (!built[i])
                              missed = true;
                      });
        if (missed)
            return IW_ERR_GENERAL;
        std::vector<std::pair<const Corner*, Built>> made;
        for (std::size_t i = 0; i < corners->size(); ++i)
            made.emplace_back(&(*corners)[i], std::move(*built[i]));
        std::vector<std::unique_ptr<IwSurface>> surfaces;
        std::vector<bool> turned;
        std::vector<std::unique_ptr<IwCurve>> cuts;
        for (const auto& [corner, built] : made)
            for (std::size_t i = 0; i < corner->pieces.size(); ++i)
            {
                // Compared at the middle of the piece's first half side, where the old surface's trim of the
                // edge there tells about where its foot lies (the new surface runs from the corner at u = 0
                // along it).
                const Handle(Geom_Surface) facing = FacingPiece(corner->pieces[i], built.surfaces[i], gp_Pnt2d(0.5, 0));
                if (facing.IsNull())
                    return IW_ERR_GENERAL;
                turned.push_back(facing != built.surfaces[i]);
                surfaces.emplace_back(MakeIwSurface(context, facing, {{0, 1}, {0, 1}}));
                // Cut i joins the middle of side i, at the end of piece i's first half, to the centre.
                const CornerPiece& piece = corner->pieces[i];
                const IwEdge* cut = Touches(piece.cuts[0], FarEnd(piece.halves[0], piece.corner)) ? piece.cuts[0]
                                                                                                  : piece.cuts[1];
                const bool fromMiddle = cut->GetEndVertex() == corner->centre;
                const Handle(Geom_Curve) curve = fromMiddle ? built.cuts[i] : built.cuts[i]->Reversed();
                cuts.emplace_back(MakeIwCurve(context, curve, curve->FirstParameter(), curve->LastParameter()));
                if (!surfaces.back() || !cuts.back())
                    return IW_ERR_GENERAL;
            }
        for (const MadeCusp& made : cusps)
            if (!PutCusp(context, made))
                return IW_ERR_GENERAL;
        // The cuts first, which two pieces share; then every piece's edges get their lines in its
        // parameter plane (the pieces' boundaries are its sides: v = 0 and u = 0 along the half sides, u = 1
        // and v = 1 along the cuts), a side shrunk to a point stays at that point.
        std::size_t next = 0;
        for (const auto& [corner, built] : made)
        {
            corner->centre->SetPoint({built.centre.X(), built.centre.Y(), built.centre.Z()});
            for (const CornerPiece& piece : corner->pieces)
            {
                IwEdge* cut = Touches(piece.cuts[0], FarEnd(piece.halves[0], piece.corner)) ? piece.cuts[0]
                                                                                            : piece.cuts[1];
                DropTrims(cut);
                IwCurve* curve = cuts[next++].release();
                cut->SetCurve(curve);
                cut->SetInterval(curve->GetNaturalInterval());
            }
        }
        next = 0;
        for (const auto& [corner, built] : made)
            for (const CornerPiece& piece : corner->pieces)
            {
                const Handle(Geom_Surface) surface = OcctGeometry(*surfaces[next]).surface;
                // A surface turned to face as before runs the other way in u.
                const double u0 = turned[next] ? 1 : 0, u1 = 1 - u0;
                std::map<const IwVertex*, gp_Pnt2d> at{{piece.corner, {u0, 0}}, {corner->centre, {u1, 1}}};
                // Along the half sides, where each of their edges ends: the first along v = 0, the second
                // along u = 0.
                for (int h = 0; h < 2; ++h)
                {
                    const IwVertex* vertex = piece.corner;
                    for (std::size_t k = 0; k < piece.halves[h].edges.size(); ++k)
                    {
                        vertex = Other(piece.halves[h].edges[k], vertex);
                        const double w = piece.halves[h].ends[k];
                        at[vertex] = h == 0 ? gp_Pnt2d(u0 + w * (u1 - u0), 0) : gp_Pnt2d(u0, w);
                    }
                }
                IwTArray<IwEdge*> edges;
                piece.face->GetEdges(edges);
                for (IwEdge* edge : edges)
                {
                    const auto start = at.find(edge->GetStartVertex()), end = at.find(edge->GetEndVertex());
                    if (!edge->IsDegenerate() && (start == at.end() || end == at.end()))
                        return IW_ERR_GENERAL;
                    IwTArray<IwEdgeuse*> uses;
                    edge->GetEdgeuses(uses);
                    for (IwEdgeuse* use : uses)
                        if (IwBlendCorners::FaceOf(use) == piece.face)
                            use->SetParameterSpaceCurve(edge->IsDegenerate()
                                                            ? OcctPointTrim(context, surface, *edge, PointOn(at, *edge))
                                                            : LineTrim(context, *edge, start->second, end->second));
                }
                if (piece.face->SetSurface(surfaces[next++].release()) != IW_SUCCESS)
                    return IW_ERR_GENERAL;
            }
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    return IW_SUCCESS;
}
