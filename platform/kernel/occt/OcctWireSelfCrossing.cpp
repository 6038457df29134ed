#include "platform/kernel/occt/OcctWireSelfCrossing.h"

#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctMeetingJudgement.h"
#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctTrimSpans.h"

#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2dInt_GInter.hxx>
#include <IntRes2d_Domain.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace
{
// The checker's tolerance for the intersections of trims, at their ends and along them.
constexpr double c_IntersectionTolerance = 1e-10;

// How a trim leaves the ends of its domain, worked out once for the pairs it is compared with: a line's
// direction out of each end (unset where its domain is a point or its ends are not the line's own points), or
// the poles whose hull holds a curve (a B-spline, not periodic, or a Bezier curve; held by the trim's curve),
// from the end where it runs over its whole polynomial or rational curve (`fromFirst` and `fromLast` say
// which).
struct Leaving
{
    std::optional<double> lineOutOfFirst, lineOutOfLast;
    const TColgp_Array1OfPnt2d* poles = nullptr;
    bool fromFirst = false, fromLast = false;
};

// An edge's trim as the checker loads it for this step: the whole curve, its domain (the edge's range, within
// the curve's own unless it is periodic, with the trim's ends there), the checker's box of it and its spans,
// and whether its intersection with itself is known to find nothing. An adaptor keeps its last span's
// polynomial: each intersection takes adaptors of its own.
struct Trim
{
    TopoDS_Edge edge;
    Handle(Geom2d_Curve) curve;
    IntRes2d_Domain domain;
    Bnd_Box2d box;
    TrimSpans spans;
    bool apartFromItself = false;
    GeomAbs_CurveType type = GeomAbs_OtherCurve;
    Leaving leaving;
};

bool InsideATrim(const IntRes2d_IntersectionPoint& point)
{
    return point.TransitionOfFirst().PositionOnCurve() == IntRes2d_Middle ||
           point.TransitionOfSecond().PositionOnCurve() == IntRes2d_Middle;
}

// Whether an intersection found nothing the checker would have to judge: it judges only points inside a trim
// and overlaps bounded at both ends, and lets an intersection that failed pass.
bool NothingToJudge(const Geom2dInt_GInter& intersection, bool overlaps)
{
    if (!intersection.IsDone())
        return true;
    for (int i = 1; i <= intersection.NbPoints(); ++i)
        if (InsideATrim(intersection.Point(i)))
            return false;
    if (overlaps)
        for (int i = 1; i <= intersection.NbSegments(); ++i)
            if (intersection.Segment(i).HasFirstPoint() && intersection.Segment(i).HasLastPoint())
                return false;
    return true;
}

// The least sine of the turn from a direction in which one of two trims leaves the end they share to one in which
// the other does: a point of either keeps that far from the other trim, taken to its distance from the end.
constexpr double c_LeastSine = 0.01;
const double c_LeastTurn = std::asin(c_LeastSine);
// How far apart the ends of the two trims may lie at the vertex they share (each end of a trim is its own
// curve's point there), and a curve's end pole from its end point by the rounding of its evaluation: together,
// taken c_LeastSine to one, well within the intersection's tolerance.
constexpr double c_EndGap = 1e-13;

// How the trim leaves its domain's ends (see Leaving).
Leaving LeavingOf(const Geom2dAdaptor_Curve& adaptor, GeomAbs_CurveType type, const IntRes2d_Domain& domain)
{
    Leaving leaving;
    if (type == GeomAbs_Line)
    {
        // The domain's ends are the trim's ends but where the trim is made from its edge's vertices, as on a
        // plane, whose points need not lie on it.
        if (!(domain.FirstPoint().SquareDistance(domain.LastPoint()) > 0) ||
            !(adaptor.Value(domain.FirstParameter()).Distance(domain.FirstPoint()) <= c_EndGap) ||
            !(adaptor.Value(domain.LastParameter()).Distance(domain.LastPoint()) <= c_EndGap))
            return leaving;
        const gp_Dir2d direction = adaptor.Line().Direction();
        const gp_Dir2d reversed = direction.Reversed();
        leaving.lineOutOfFirst = std::atan2(direction.Y(), direction.X());
        leaving.lineOutOfLast = std::atan2(reversed.Y(), reversed.X());
        return leaving;
    }
    if (type == GeomAbs_BSplineCurve && !adaptor.BSpline()->IsPeriodic())
        leaving.poles = &adaptor.BSpline()->Poles();
    else if (type == GeomAbs_BezierCurve)
        leaving.poles = &adaptor.Bezier()->Poles();
    else
        return leaving;
    leaving.fromFirst = domain.FirstParameter() == adaptor.FirstParameter() &&
                        leaving.poles->First().Distance(domain.FirstPoint()) <= c_EndGap;
    leaving.fromLast = domain.LastParameter() == adaptor.LastParameter() &&
                       leaving.poles->Last().Distance(domain.LastPoint()) <= c_EndGap;
    return leaving;
}

// The directions in which a trim leaves an end, anticlockwise from `from` over `span`, less than a half turn.
struct Cone
{
    double from = 0, span = 0;
};

// The directions from `end` to points added one by one, as a cone while they lie within less than a half turn
// and none lies at `end`.
class Fan
{
  public:
    explicit Fan(const gp_Pnt2d& end) : m_end(end) {}

    void Add(const gp_Pnt2d& point)
    {
        const gp_Vec2d toPoint(m_end, point);
        if (!(toPoint.SquareMagnitude() > 0))
            m_broken = true;
        if (m_broken)
            return;
        if (m_points == 0)
            m_reference = toPoint;
        else
        {
            const double turn = std::atan2(m_reference.Crossed(toPoint), m_reference.Dot(toPoint));
            m_low = std::min(m_low, turn);
            m_high = std::max(m_high, turn);
        }
        ++m_points;
    }
    std::optional<Cone> Directions() const
    {
        if (m_broken || m_points == 0 || !(m_high - m_low < M_PI))
            return std::nullopt;
        return Cone{std::atan2(m_reference.Y(), m_reference.X()) + m_low, m_high - m_low};
    }

  private:
    gp_Pnt2d m_end;
    gp_Vec2d m_reference;
    double m_low = 0, m_high = 0;
    int m_points = 0;
    bool m_broken = false;
};

// The directions from `end` to the points whose hull holds the trim, but the first (at `end`, but for the gap and
// rounding): the trim lies within them. A line leaves in its own direction. Nothing where the trim does not
// begin or end within c_EndGap of `end`, there are no such points (an arc among them) or one of them lies at
// `end`.
std::optional<Cone> ConeFrom(const Trim& trim, const gp_Pnt2d& end)
{
    const IntRes2d_Domain& domain = trim.domain;
    const bool atFirst = domain.FirstPoint().Distance(end) <= c_EndGap;
    const bool atLast = !atFirst && domain.LastPoint().Distance(end) <= c_EndGap;
    if (!atFirst && !atLast)
        return std::nullopt;
    const Leaving& leaving = trim.leaving;
    if (trim.type == GeomAbs_Line)
    {
        const std::optional<double>& out = atFirst ? leaving.lineOutOfFirst : leaving.lineOutOfLast;
        return out ? std::optional<Cone>(Cone{*out, 0}) : std::nullopt;
    }
    // The hull's poles from the end the trim leaves, that end's own pole first.
    const bool forward = atFirst && leaving.fromFirst;
    if (!forward && !(domain.LastPoint().Distance(end) <= c_EndGap && leaving.fromLast))
        return std::nullopt;
    Fan fan(end);
    const TColgp_Array1OfPnt2d& poles = *leaving.poles;
    for (int k = 1; k < poles.Length(); ++k)
        fan.Add(poles(forward ? poles.Lower() + k : poles.Upper() - k));
    return fan.Directions();
}

// Whether two trims leaving one end in the directions `one` and `other` keep apart but there: seen from the
// end, each direction of one turns from each of the other, all the same way, by a sine of at least
// c_LeastSine, so that a point of either keeps from the other trim by that sine of its distance from the end;
// or, running on in line with each other, a line through the end keeps them on either side by that sine. Two
// lines in line (`lines`) are not taken: the closed-form intersection of two conics may give their meeting as
// a short overlap, which the checker judges.
bool KeepApart(const Cone& one, const Cone& other, bool lines)
{
    // The turns from the first's directions to the second's, anticlockwise, as one interval.
    double low = other.from - (one.from + one.span);
    low -= 2 * M_PI * std::floor(low / (2 * M_PI));
    const double high = low + one.span + other.span;
    if ((low >= c_LeastTurn && high <= M_PI - c_LeastTurn) ||
        (low >= M_PI + c_LeastTurn && high <= 2 * M_PI - c_LeastTurn))
        return true;
    // Running on in line: the second's directions and the first's reversed within one arc short of a half
    // turn by twice c_LeastTurn. A line through the end across the arc's middle then has the trims on
    // either side, each direction at least c_LeastTurn from it, so that two points are further apart than
    // c_LeastSine of the farther one's distance from the end. Measured from the start of the first's
    // reversed directions, the second's start where the arc can be that short.
    if (lines)
        return false;
    double start = low - M_PI + one.span;
    start -= 2 * M_PI * std::floor((start + M_PI) / (2 * M_PI));
    return std::max(one.span, start + other.span) - std::min(0., start) <= M_PI - 2 * c_LeastTurn;
}

// Whether two trims, one of which begins or ends where the other does, meet nowhere else, nor come within the
// checker's intersection tolerance of each other away from there: they leave that end in directions that
// KeepApart tells apart. A line and a curve leaving its end at an angle are such a pair, and so are two curves
// meeting at a corner or neighbours running on in line. The checker's intersection of the two can then find
// only the point where they meet there, within its tolerance of an end of both trims. Arcs are left to the
// checker.
bool MeetOnlyAtTheirSharedEnd(const Trim& first, const Trim& second)
{
    if (!first.domain.HasFirstPoint() || !first.domain.HasLastPoint() || !second.domain.HasFirstPoint() ||
        !second.domain.HasLastPoint())
        return false;
    for (const gp_Pnt2d& end : {first.domain.FirstPoint(), first.domain.LastPoint()})
    {
        const std::optional<Cone> one = ConeFrom(first, end), other = ConeFrom(second, end);
        if (one && other && KeepApart(*one, *other, first.type == GeomAbs_Line && second.type == GeomAbs_Line))
            return true;
    }
    return false;
}

// How many spans at each end of a closed trim (a B-spline over its whole range, ending where it begins, each
// end its pole there) its closure keeps apart: the most for which the poles of the first spans and those of the
// last, seen from the closure, lie within cones that KeepApart tells apart. A point of the first and a point of
// the last then keep c_LeastSine of the farther one's distance from the closure apart, and come within the
// intersection's tolerance of each other only within 1e-8 of it, where the self-intersection's polygon has its
// first and last segments meet and refines that meeting from the trim's two ends. Nothing for other trims.
std::size_t SpansKeptApartAtClosure(const Trim& trim)
{
    const IntRes2d_Domain& domain = trim.domain;
    if (trim.type != GeomAbs_BSplineCurve || !domain.HasFirstPoint() || !domain.HasLastPoint() ||
        !(domain.FirstPoint().Distance(domain.LastPoint()) <= c_EndGap))
        return 0;
    const Geom2dAdaptor_Curve adaptor(trim.curve);
    const Handle(Geom2d_BSplineCurve) spline = adaptor.BSpline();
    if (spline->IsPeriodic() || domain.FirstParameter() != spline->FirstParameter() ||
        domain.LastParameter() != spline->LastParameter())
        return 0;
    const TColgp_Array1OfPnt2d& poles = spline->Poles();
    const gp_Pnt2d& end = domain.FirstPoint();
    if (!(poles.First().Distance(end) <= c_EndGap) || !(poles.Last().Distance(domain.LastPoint()) <= c_EndGap))
        return 0;
    // Each span's last pole, counted from 0: the span starting at flat knot m has poles m - degree to m.
    const TColStd_Array1OfReal& knots = spline->KnotSequence();
    const int degree = spline->Degree();
    std::vector<int> lastPoles;
    for (int m = degree; m < spline->NbPoles(); ++m)
        if (knots(knots.Lower() + m) < knots(knots.Lower() + m + 1))
            lastPoles.push_back(m);
    const std::size_t count = lastPoles.size();
    if (count != trim.spans.spans.size())
        return 0;
    // The first spans leave the closure towards their poles after the first, the last towards theirs before the
    // last; each fan grows by the poles of one more span.
    Fan head(end), tail(end);
    int headTo = 0, tailFrom = spline->NbPoles() - 1;
    std::size_t kept = 0;
    for (std::size_t spans = 1; 2 * spans <= count; ++spans)
    {
        for (; headTo < lastPoles[spans - 1]; ++headTo)
            head.Add(poles(poles.Lower() + headTo + 1));
        for (; tailFrom > lastPoles[count - spans] - degree; --tailFrom)
            tail.Add(poles(poles.Lower() + tailFrom - 1));
        const std::optional<Cone> leaving = tail.Directions(), entering = head.Directions();
        if (!leaving || !entering || !KeepApart(*leaving, *entering, false))
            break;
        kept = spans;
    }
    return kept;
}

// The checker's box of a trim over [from, to]. A line's is the box of its two ends widened by the tolerance,
// which the general bounding of curves reaches only through its search of the curve's kind and extremes: the
// commonest trim a made face holds is told so directly.
Bnd_Box2d BoxOf(const Geom2dAdaptor_Curve& adaptor, double from, double to)
{
    Bnd_Box2d box;
    const Handle(Geom2d_Curve)& curve = adaptor.Curve();
    if (curve->DynamicType() == STANDARD_TYPE(Geom2d_Line) && from < to && !Precision::IsInfinite(from) &&
        !Precision::IsInfinite(to))
    {
        box.Add(curve->Value(from));
        box.Add(curve->Value(to));
        box.Enlarge(Precision::PConfusion());
    }
    else
        BndLib_Add2dCurve::Add(adaptor, from, to, Precision::PConfusion(), box);
    return box;
}

// The trim, or nothing where the checker would stop at it: no curve, or after the first edge an empty range.
std::optional<Trim> MakeTrim(const TopoDS_Edge& edge, const TopoDS_Face& face, bool first)
{
    double from = 0, to = 0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, from, to);
    if (curve.IsNull() || (!first && !(to > from)))
        return std::nullopt;
    const Geom2dAdaptor_Curve adaptor(curve);
    Trim trim{edge, curve, {}, {}, {}, false, adaptor.GetType(), {}};
    if (!adaptor.IsPeriodic())
    {
        from = std::max(from, adaptor.FirstParameter());
        to = std::min(to, adaptor.LastParameter());
    }
    gp_Pnt2d start, end;
    BRep_Tool::UVPoints(edge, face, start, end);
    trim.domain.SetValues(start, from, c_IntersectionTolerance, end, to, c_IntersectionTolerance);
    trim.box = BoxOf(adaptor, from, to);
    trim.spans = SpansOfTrim(adaptor, from, to, trim.box);
    trim.leaving = LeavingOf(adaptor, trim.type, trim.domain);
    // The intersection of a line or a conic with itself seeks nothing and finds nothing.
    const bool conic = trim.type == GeomAbs_Line || trim.type == GeomAbs_Circle || trim.type == GeomAbs_Ellipse ||
                       trim.type == GeomAbs_Hyperbola || trim.type == GeomAbs_Parabola;
    // A closed trim's first and last spans meet at its closure: kept apart there, the rest must show it.
    trim.apartFromItself = conic || CannotMeetItself(adaptor, from, to, trim.spans, SpansKeptApartAtClosure(trim));
    return trim;
}

} // namespace

bool IsFreeOfSelfCrossing(const TopoDS_Wire& wire, const TopoDS_Face& face, int threads)
{
    // The checker's edges: the wire's own, each orientation of an edge once, in the order first met. The pairs
    // below are compared all with all: a search of those found so far costs no more, and spares a map.
    std::vector<TopoDS_Edge> edges;
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_EDGE &&
            std::none_of(edges.begin(), edges.end(), [&](const TopoDS_Edge& met) { return met.IsEqual(it.Value()); }))
            edges.push_back(TopoDS::Edge(it.Value()));
    if (edges.empty())
        return false;
    std::vector<Trim> trims;
    trims.reserve(edges.size());
    for (const TopoDS_Edge& edge : edges)
    {
        std::optional<Trim> trim = MakeTrim(edge, face, trims.empty());
        if (!trim)
            return false;
        trims.push_back(std::move(*trim));
    }
    // Each trim with itself where it could come back to itself, then the pairs the checker intersects whose span
    // boxes meet, but for neighbours (lines and curves) shown to meet only at their shared end.
    std::vector<std::pair<std::size_t, std::size_t>> tasks;
    for (std::size_t i = 0; i < trims.size(); ++i)
        if (!trims[i].apartFromItself)
            tasks.emplace_back(i, i);
    for (std::size_t i = 0; i < trims.size(); ++i)
        for (std::size_t j = i + 1; j < trims.size(); ++j)
            if (!trims[i].box.IsOut(trims[j].box) && !trims[i].edge.IsSame(trims[j].edge) &&
                trims[i].spans.Meet(trims[j].spans) && !MeetOnlyAtTheirSharedEnd(trims[i], trims[j]))
                tasks.emplace_back(i, j);
    const IwScopedThreadParallelism parallelism(threads);
    const int count = static_cast<int>(tasks.size());
    return IwParallelFor(count, [&](int k) {
               const auto [i, j] = tasks[static_cast<std::size_t>(k)];
               const Trim& a = trims[i];
               const Geom2dAdaptor_Curve first(a.curve);
               Geom2dInt_GInter intersection;
               if (i == j)
               {
                   intersection.Perform(first, a.domain, c_IntersectionTolerance, c_IntersectionTolerance);
                   return NothingToJudge(intersection, false);
               }
               const Trim& b = trims[j];
               const Geom2dAdaptor_Curve second(b.curve);
               intersection.Perform(first, a.domain, second, b.domain, c_IntersectionTolerance,
                                    c_IntersectionTolerance);
               return NothingToJudge(intersection, true) || CheckerAcceptsMeeting(intersection, a.edge, a.type, b.edge, b.type);
           }) == count;
}
