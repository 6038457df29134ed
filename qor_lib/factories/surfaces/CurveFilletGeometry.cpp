/*
 * Works out where a rounding or bevel can touch two curves and which part of each curve survives.
 * Three functions append candidates to the caller's list: from a tangent-circle solver, from the
 * geometry of two straight lines, or from distances to a corner. Degenerate input appends nothing.
 * GetArcKeepHalf takes one candidate and derives the arc's plane and the kept halves. The curves
 * are only borrowed, and nothing is stored between calls.
 */
#include "factories/surfaces/CurveFilletGeometry.h"

#include "kernel/CurveDistance.h"
#include "kernel/KernelTolerance.h"
#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveLength.h"
#include "platform/kernel/IwTangentCircles.h"

#include <algorithm>
#include <cmath>

namespace
{
using Point3 = BasePoint3D<double>;

constexpr double c_Tiny = 1e-12;

IwPoint3d ToIw(const Point3& p)
{
    return {p.x, p.y, p.z};
}

Point3 FromIw(const IwPoint3d& p)
{
    return {p.x, p.y, p.z};
}

// A curve whose control points lie on one line is that line.
bool IsStraight(const IwBSplineCurve& curve, Point3& point, Point3& direction)
{
    IwTArray<IwPoint3d> poles;
    curve.GetControlPoints(poles);
    if (poles.GetSize() < 2)
        return false;
    point = FromIw(poles[0]);
    direction = FromIw(poles[poles.GetSize() - 1]) - point;
    const double length = direction.Length();
    // Coinciding end poles leave no direction, so such a curve does not count as straight.
    if (!(length > c_Tiny))
        return false;
    direction = direction * (1 / length);
    const double tolerance = 1e-7 * GetRelativeTolerance(&curve);
    for (const IwPoint3d& pole : poles)
        if ((FromIw(pole) - point).Cross(direction).Length() > tolerance)
            return false;
    return true;
}

IwTangentArgument Argument(const IwBSplineCurve& curve, double t)
{
    IwTangentArgument argument;
    Point3 point, direction;
    if (IsStraight(curve, point, direction))
    {
        // The line carries no ends, so a touch point may lie beyond the curve itself;
        // ParameterOnCurve filters those out afterwards.
        argument.kind = IwTangentArgument::Line;
        argument.point = ToIw(point);
        argument.direction = ToIw(direction);
    }
    else
    {
        argument.curve = &curve;
        argument.parameter = t;
    }
    argument.near = ToIw(PointAt(curve, t));
    return argument;
}

// The curve's parameter at the point when the point lies on it within its interval.
bool ParameterOnCurve(const IwBSplineCurve& curve, const Point3& point, double& t)
{
    double distance = 0;
    return ClosestPointOnCurve(curve, ToIw(point), curve.GetNaturalInterval(), t, distance) &&
           distance <= std::max(1e-9, GetRelativeTolerance(&curve));
}

// The parameters nearest the corner at t on either side where the curve lies `distance` from the corner:
// outwards in growing steps until the curve is that far, then bisection.
std::vector<double> Stations(const IwBSplineCurve& curve, double t, double distance)
{
    const IwExtent1d interval = curve.GetNaturalInterval();
    const Point3 corner = PointAt(curve, t);
    // Straight-line distance, not length along the curve; negative while s is still too close to
    // the corner.
    const auto excess = [&](double s) { return (PointAt(curve, s) - corner).Length() - distance; };
    std::vector<double> stations;
    for (const double direction : {-1.0, 1.0})
    {
        const double end = direction < 0 ? interval.min : interval.max;
        // The step starts at a billionth of the interval and doubles, so about 30 steps cross an
        // interval of length 1 or more. A corner already at the end skips the loop and yields no
        // station on that side.
        double inside = t, step = std::max(interval.GetLength(), 1.0) * 1e-9, outside = t;
        bool found = false;
        while (!found && inside != end)
        {
            outside = std::clamp(inside + direction * step, interval.min, interval.max);
            found = excess(outside) >= 0;
            if (!found)
                inside = outside;
            step *= 2;
        }
        if (!found)
            continue;
        // For a positive distance, inside stays too near and outside far enough, so the halving
        // closes in on the crossing between them.
        for (int k = 0; k < 100; ++k)
        {
            const double middle = (inside + outside) / 2;
            (excess(middle) < 0 ? inside : outside) = middle;
        }
        stations.push_back((inside + outside) / 2);
    }
    return stations;
}
} // namespace

Point3 UnitTangent(const IwBSplineCurve& curve, double t)
{
    IwPoint3d point;
    IwVector3d derivative;
    if (curve.Evaluate(t, point, derivative) != IW_SUCCESS || !(derivative.Length() > c_Tiny))
        return {};
    return FromIw(derivative.Unitized());
}

double LengthBetween(const IwBSplineCurve& curve, double t0, double t1)
{
    double length = 0;
    IwCurveLength(curve, {std::min(t0, t1), std::max(t0, t1)}, 1e-9, length);
    return length;
}

void GetTangentArcCandidates(CurvePair curves, const double params[2], double radius,
                             std::vector<CurveFilletInfo>& candidates)
{
    const Point3 a = PointAt(*curves[0], params[0]), b = PointAt(*curves[1], params[1]);
    const Point3 ta = UnitTangent(*curves[0], params[0]), tb = UnitTangent(*curves[1], params[1]);
    // The two tangents span the arc's plane. Parallel ones do not, so the offset between the
    // points stands in: tangent (1, 0, 0) and offset (0, 2, 0) give a normal along z. Collinear
    // input has no plane and adds nothing.
    Point3 normal = ta.Cross(tb);
    if (!(normal.Length() > 1e-9))
        normal = ta.Cross(b - a);
    if (!(normal.Length() > 1e-9))
        return;
    std::vector<IwTangentCircle> circles;
    if (IwSolveTangentCircles(ToIw(a), ToIw(normal.Normalized()),
                              {Argument(*curves[0], params[0]), Argument(*curves[1], params[1])}, radius,
                              circles) != IW_SUCCESS)
        return;
    for (const IwTangentCircle& circle : circles)
    {
        CurveFilletInfo candidate;
        bool onBoth = circle.touches.size() == 2;
        for (int i = 0; i < 2 && onBoth; ++i)
        {
            onBoth = ParameterOnCurve(*curves[i], FromIw(circle.touches[i]), candidate.params[i]);
            // Evaluated again at the found parameter, so that params and points describe the same
            // place on the curve.
            candidate.points[i] = PointAt(*curves[i], candidate.params[i]);
        }
        candidate.centre = FromIw(circle.centre);
        if (onBoth && (candidate.points[0] - candidate.points[1]).Length() >= c_Tiny)
            candidates.push_back(candidate);
    }
}

void GetConstantDistanceCandidate(CurvePair curves, const double params[2], double distance,
                                  std::vector<CurveFilletInfo>& candidates)
{
    Point3 points[2], tangents[2];
    for (int i = 0; i < 2; ++i)
    {
        Point3 point, direction;
        if (!IsStraight(*curves[i], point, direction))
            return;
        points[i] = PointAt(*curves[i], params[i]);
        tangents[i] = UnitTangent(*curves[i], params[i]);
        // Towards the longer part of the curve.
        const IwExtent1d interval = curves[i]->GetNaturalInterval();
        if (params[i] > (interval.min + interval.max) / 2)
            tangents[i] = tangents[i] * -1;
    }
    const double cosine = std::clamp(tangents[0].Dot(tangents[1]), -1.0, 1.0);
    const double g = std::tan(std::acos(cosine) / 2);
    // Tangents in the same direction have no corner between them; opposite ones have no bisector
    // and are turned away below.
    if (std::abs(g) < c_Tiny)
        return;
    Point3 bisector = tangents[0] + tangents[1];
    if (bisector.Dot(bisector) < 1e-24)
        return;
    bisector.Normalize();
    const Point3 middle = (points[0] + points[1]) * 0.5;
    const double u = distance / 2;
    // Distance of the centre from the corner: u / g reaches the midpoint between the arc's ends,
    // and u * g goes on from there to the centre. At a right angle with distance 2, u and g are 1
    // and v is 2, and the ends land √2 along each line, 2 apart.
    const double v = u * u / (u / g) + u / g;
    CurveFilletInfo candidate;
    candidate.centre = middle + bisector * v;
    for (int i = 0; i < 2; ++i)
    {
        // On a straight line the nearest point to the centre is the foot of the perpendicular,
        // which is where the arc touches.
        double t = 0, off = 0;
        if (!ClosestPointOnCurve(*curves[i], ToIw(candidate.centre), curves[i]->GetNaturalInterval(), t, off))
            return;
        candidate.params[i] = t;
        candidate.points[i] = PointAt(*curves[i], t);
    }
    candidates.push_back(candidate);
}

void GetChamferCandidates(CurvePair curves, const double params[2], double distanceA, double distanceB,
                          std::vector<CurveFilletInfo>& candidates)
{
    // Each list holds at most two parameters, so there are at most four pairings, and none when
    // either curve does not reach its distance.
    const std::vector<double> a = Stations(*curves[0], params[0], distanceA);
    const std::vector<double> b = Stations(*curves[1], params[1], distanceB);
    for (double ta : a)
        for (double tb : b)
        {
            CurveFilletInfo candidate;
            candidate.params[0] = ta;
            candidate.params[1] = tb;
            candidate.points[0] = PointAt(*curves[0], ta);
            candidate.points[1] = PointAt(*curves[1], tb);
            candidate.centre = (candidate.points[0] + candidate.points[1]) * 0.5;
            if ((candidate.points[0] - candidate.points[1]).Length() >= c_Tiny)
                candidates.push_back(candidate);
        }
}

bool GetArcKeepHalf(CurvePair curves, const CurveFilletInfo& candidate, KeepHalf_Type keep[2],
                    BaseParamPlane<double>& plane)
{
    // A centre on the line between the two points, as a bevel's midpoint is, leaves n near zero;
    // the result is then false, with keep and plane untouched.
    Point3 u = candidate.points[0] - candidate.centre, w = candidate.points[1] - candidate.centre;
    Point3 n = u.Cross(w);
    if (!(u.Length() >= c_Tiny) || !(w.Length() >= c_Tiny) || !(n.Length() >= c_Tiny))
        return false;
    u.Normalize(), w.Normalize(), n.Normalize();
    plane = BaseParamPlane<double>(candidate.centre, u, n.Cross(u).Normalized(), n);
    // The directions in which the arc leaves each touch point. Take A along +x and B along +y from
    // a corner at the origin, with centre (1, 1): the arc leaves A's point towards −x, against A's
    // tangent, so keep is 1 and the part from (1, 0) onwards stays.
    const Point3 leaving[2] = {n.Cross(u), (n.Cross(w)).Normalized() * -1};
    for (int i = 0; i < 2; ++i)
        keep[i] = UnitTangent(*curves[i], candidate.params[i]).Dot(leaving[i]) <= -1e-12 ? 1 : 0;
    return true;
}
