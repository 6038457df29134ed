#include "platform/kernel/occt/OcctPlaneForms2d.h"

#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom2dConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Standard_Failure.hxx>
#include <TColGeom2d_Array1OfBezierCurve.hxx>

#include <cmath>
#include <optional>

namespace
{
double AngleOf(const gp_Vec2d& v)
{
    return std::atan2(v.Y(), v.X());
}

PlaneForm2d FromLine(const Geom2d_Line& line, const IwExtent1d& interval)
{
    // A line's parameter is its length.
    return LineStretch2d{line.Value(interval.min), gp_Vec2d(line.Direction()), interval.max - interval.min};
}

PlaneForm2d FromCircle(const Geom2d_Circle& circle, const IwExtent1d& interval)
{
    const gp_Pnt2d centre = circle.Location();
    const gp_Ax22d& frame = circle.Position();
    const double sense = frame.XDirection().Crossed(frame.YDirection()) > 0 ? 1 : -1;
    return CircleStretch2d{centre, circle.Radius(), AngleOf(gp_Vec2d(centre, circle.Value(interval.min))),
                           sense * (interval.max - interval.min)};
}

// The circle of one rational quadratic segment: the ends lie on it and the middle pole is where its
// tangents at the ends meet. A conic is fixed by its two ends, their tangents and one more point, so when
// the tangents are equally long and the segment's middle point lies on that circle, the segment is the arc.
std::optional<CircleStretch2d> ArcOfSegment(const Geom2d_BezierCurve& segment, double tolerance)
{
    if (segment.Degree() != 2)
        return std::nullopt;
    const gp_Pnt2d p0 = segment.Pole(1), p1 = segment.Pole(2), p2 = segment.Pole(3);
    const double w0 = segment.Weight(1), w1 = segment.Weight(2), w2 = segment.Weight(3);
    const gp_Vec2d tangent(p0, p1), chord(p0, p2);
    const double side = tangent.Magnitude(), across = chord.Magnitude();
    if (!(w1 > 0) || side <= tolerance || across <= tolerance || std::abs(side - p1.Distance(p2)) > tolerance)
        return std::nullopt;
    const double turn = tangent.Crossed(chord);
    // The angle between tangent and chord is half the arc's sweep.
    const double cosHalf = std::min(1.0, across / (2 * side));
    const double sinHalf = std::sqrt(1 - cosHalf * cosHalf);
    if (sinHalf <= 0)
        return std::nullopt;
    const double radius = side * cosHalf / sinHalf;
    gp_Vec2d inward(-tangent.Y(), tangent.X());
    if (turn < 0)
        inward.Reverse();
    const gp_Pnt2d centre = p0.Translated(inward.Normalized() * radius);
    const double sum = w0 + 2 * w1 + w2;
    const gp_Pnt2d middle((w0 * p0.X() + 2 * w1 * p1.X() + w2 * p2.X()) / sum,
                          (w0 * p0.Y() + 2 * w1 * p1.Y() + w2 * p2.Y()) / sum);
    if (std::abs(middle.Distance(centre) - radius) > tolerance || std::abs(p2.Distance(centre) - radius) > tolerance)
        return std::nullopt;
    const double sweep = 2 * std::acos(cosHalf);
    return CircleStretch2d{centre, radius, AngleOf(gp_Vec2d(centre, p0)), turn > 0 ? sweep : -sweep};
}

PlaneForm2d FromBSpline(const Handle(Geom2d_BSplineCurve) & spline, const IwExtent1d& interval, double tolerance)
{
    if (spline->Degree() == 1 && spline->NbPoles() == 2)
    {
        const gp_Pnt2d start = spline->Value(interval.min);
        const gp_Vec2d along(start, spline->Value(interval.max));
        const double length = along.Magnitude();
        if (length <= tolerance)
            return {};
        return LineStretch2d{start, along / length, length};
    }
    if (spline->Degree() != 2 || !spline->IsRational())
        return {};
    Geom2dConvert_BSplineCurveToBezierCurve segments(spline, interval.min, interval.max, 1e-12);
    TColGeom2d_Array1OfBezierCurve arcs(1, segments.NbArcs());
    segments.Arcs(arcs);
    std::optional<CircleStretch2d> whole;
    for (int i = arcs.Lower(); i <= arcs.Upper(); ++i)
    {
        const std::optional<CircleStretch2d> arc = ArcOfSegment(*arcs(i), tolerance);
        if (!arc)
            return {};
        if (!whole)
        {
            whole = arc;
            continue;
        }
        // Every segment on the same circle, turning the same way.
        if (arc->centre.Distance(whole->centre) > tolerance || std::abs(arc->radius - whole->radius) > tolerance ||
            (arc->sweep > 0) != (whole->sweep > 0))
            return {};
        whole->sweep += arc->sweep;
    }
    if (!whole)
        return {};
    return *whole;
}
} // namespace

PlaneForm2d RecognisePlaneForm2d(const IwCurveGeometry& geometry, double tolerance)
{
    const Handle(Geom2d_Curve)& curve = geometry.curve2d;
    if (curve.IsNull() || !(geometry.interval.max > geometry.interval.min))
        return {};
    if (const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(curve); !line.IsNull())
        return FromLine(*line, geometry.interval);
    if (const Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(curve); !circle.IsNull())
        return FromCircle(*circle, geometry.interval);
    if (const Handle(Geom2d_BSplineCurve) spline = Handle(Geom2d_BSplineCurve)::DownCast(curve); !spline.IsNull())
    {
        try
        {
            return FromBSpline(spline, geometry.interval, tolerance);
        }
        catch (const Standard_Failure&)
        {
            return {};
        }
    }
    return {};
}
