#include "platform/kernel/IwCurveIntersection2d.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctPlaneForms2d.h"

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace
{
constexpr double kTurn = 2 * std::numbers::pi;

// Whether a point found on the stretch's whole line or circle lies on the stretch, within the tolerance.
bool OnStretch(const LineStretch2d& line, const gp_Pnt2d& p, double tolerance)
{
    const double along = gp_Vec2d(line.start, p).Dot(line.direction);
    return along >= -tolerance && along <= line.length + tolerance;
}

bool OnStretch(const CircleStretch2d& arc, const gp_Pnt2d& p, double tolerance)
{
    if (std::abs(arc.sweep) >= kTurn)
        return true;
    const double slack = tolerance / arc.radius;
    const double angle = std::atan2(p.Y() - arc.centre.Y(), p.X() - arc.centre.X());
    // How far the point lies past the start in the arc's own direction, within one turn.
    double past = std::fmod((angle - arc.start) * (arc.sweep > 0 ? 1 : -1), kTurn);
    if (past < 0)
        past += kTurn;
    return past <= std::abs(arc.sweep) + slack || past >= kTurn - slack;
}

gp_Vec2d Perpendicular(const gp_Vec2d& v)
{
    return {-v.Y(), v.X()};
}

// Where the whole circles meet: none, the touching point, or the two crossings. Empty and false when
// they are the same circle.
bool CircleMeetings(const CircleStretch2d& a, const CircleStretch2d& b, double tolerance, std::vector<gp_Pnt2d>& points)
{
    const gp_Vec2d between(a.centre, b.centre);
    const double d = between.Magnitude();
    if (d <= tolerance)
        return std::abs(a.radius - b.radius) > tolerance;
    const gp_Vec2d u = between / d;
    const double outer = a.radius + b.radius, inner = std::abs(a.radius - b.radius);
    if (d > outer + tolerance || d < inner - tolerance)
        return true;
    if (std::abs(d - outer) <= tolerance)
        points.push_back(a.centre.Translated(u * a.radius));
    else if (std::abs(d - inner) <= tolerance)
        points.push_back(a.radius >= b.radius ? a.centre.Translated(u * a.radius)
                                              : b.centre.Translated(u * b.radius));
    else
    {
        const double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2 * d);
        const double off = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
        const gp_Pnt2d foot = a.centre.Translated(u * along);
        points.push_back(foot.Translated(Perpendicular(u) * off));
        points.push_back(foot.Translated(Perpendicular(u) * -off));
    }
    return true;
}

// Where the whole line meets the whole circle: none, the touching point, or the two crossings.
void LineCircleMeetings(const LineStretch2d& line, const CircleStretch2d& circle, double tolerance,
                        std::vector<gp_Pnt2d>& points)
{
    const gp_Vec2d toCentre(line.start, circle.centre);
    const double along = toCentre.Dot(line.direction);
    const double distance = std::abs(line.direction.Crossed(toCentre));
    const gp_Pnt2d foot = line.start.Translated(line.direction * along);
    if (distance > circle.radius + tolerance)
        return;
    if (std::abs(distance - circle.radius) <= tolerance)
    {
        points.push_back(foot);
        return;
    }
    const double half = std::sqrt(circle.radius * circle.radius - distance * distance);
    points.push_back(foot.Translated(line.direction * half));
    points.push_back(foot.Translated(line.direction * -half));
}

double DistanceToSegment(const LineStretch2d& line, const gp_Pnt2d& p)
{
    const double along = std::clamp(gp_Vec2d(line.start, p).Dot(line.direction), 0.0, line.length);
    return p.Distance(line.start.Translated(line.direction * along));
}

// Whether two segments come within the tolerance: they cross, or an end of one lies near the other.
// Empty when they run along one line (an overlap, left to the general intersector).
std::optional<long> SegmentMeetings(const LineStretch2d& a, const LineStretch2d& b, double tolerance)
{
    const gp_Pnt2d aEnd = a.start.Translated(a.direction * a.length), bEnd = b.start.Translated(b.direction * b.length);
    const double sine = a.direction.Crossed(b.direction);
    if (std::abs(sine) * std::min(a.length, b.length) <= tolerance &&
        std::abs(a.direction.Crossed(gp_Vec2d(a.start, b.start))) <= tolerance)
        return std::nullopt;
    if (sine != 0)
    {
        const gp_Vec2d w(a.start, b.start);
        const double s = w.Crossed(b.direction) / sine, t = w.Crossed(a.direction) / sine;
        if (s >= 0 && s <= a.length && t >= 0 && t <= b.length)
            return 1;
    }
    const bool near = DistanceToSegment(b, a.start) <= tolerance || DistanceToSegment(b, aEnd) <= tolerance ||
                      DistanceToSegment(a, b.start) <= tolerance || DistanceToSegment(a, bEnd) <= tolerance;
    return near ? 1 : 0;
}

template <class A, class B>
long CountOnBoth(const A& a, const B& b, const std::vector<gp_Pnt2d>& points, double tolerance)
{
    return std::count_if(points.begin(), points.end(),
                         [&](const gp_Pnt2d& p) { return OnStretch(a, p, tolerance) && OnStretch(b, p, tolerance); });
}

// The number of meetings in closed form, or empty when the forms are not both lines or circles or when
// they overlap along a stretch.
std::optional<long> ClosedFormMeetings(const PlaneForm2d& a, const PlaneForm2d& b, double tolerance)
{
    const auto* circleA = std::get_if<CircleStretch2d>(&a);
    const auto* circleB = std::get_if<CircleStretch2d>(&b);
    const auto* lineA = std::get_if<LineStretch2d>(&a);
    const auto* lineB = std::get_if<LineStretch2d>(&b);
    std::vector<gp_Pnt2d> points;
    if (circleA && circleB)
    {
        if (!CircleMeetings(*circleA, *circleB, tolerance, points))
            return std::nullopt;
        return CountOnBoth(*circleA, *circleB, points, tolerance);
    }
    if (lineA && circleB)
    {
        LineCircleMeetings(*lineA, *circleB, tolerance, points);
        return CountOnBoth(*lineA, *circleB, points, tolerance);
    }
    if (circleA && lineB)
        return ClosedFormMeetings(b, a, tolerance);
    if (lineA && lineB)
        return SegmentMeetings(*lineA, *lineB, tolerance);
    return std::nullopt;
}
} // namespace

IwStatus IwIntersectCurves2d(const IwCurve& a, const IwCurve& b, double tolerance, long& solutions)
{
    solutions = 0;
    const IwCurveGeometry& ga = OcctGeometry(a);
    const IwCurveGeometry& gb = OcctGeometry(b);
    if (ga.curve2d.IsNull() || gb.curve2d.IsNull())
        return IW_ERR_GENERAL;
    // Lines and circles, also as B-spline data, meet in closed form; the general intersector subdivides
    // by their size over the tolerance, which grows costly for large circles.
    const PlaneForm2d formA = RecognisePlaneForm2d(ga, tolerance / 10);
    const PlaneForm2d formB =
        formA.index() == 0 ? PlaneForm2d{} : RecognisePlaneForm2d(gb, tolerance / 10);
    if (const std::optional<long> count = ClosedFormMeetings(formA, formB, tolerance))
    {
        solutions = *count;
        return IW_SUCCESS;
    }
    try
    {
        Geom2dAPI_InterCurveCurve intersector(new Geom2d_TrimmedCurve(ga.curve2d, ga.interval.min, ga.interval.max),
                                              new Geom2d_TrimmedCurve(gb.curve2d, gb.interval.min, gb.interval.max),
                                              tolerance);
        solutions = intersector.NbPoints() + intersector.NbSegments();
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
