/*
 * Turns a parameter-plane curve over its interval into a line stretch or a circle stretch, trying
 * the curve's type as line, circle and then B-spline. The results no longer depend on the curve's
 * parameter: they hold lengths and angles in the plane's own axes, with the curve's direction kept
 * in the unit vector or the sweep's sign. An empty variant means no form was found. The tolerance
 * matters to B-splines only.
 */
#include "platform/kernel/occt/OcctPlaneForms2d.h"

#include "platform/kernel/occt/OcctCircleArcs.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>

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
    // A left-handed frame runs clockwise as the parameter grows: an interval from 0 to pi/2 then
    // sweeps -pi/2.
    const double sense = frame.XDirection().Crossed(frame.YDirection()) > 0 ? 1 : -1;
    // The start angle comes from the point itself, as the frame's x direction may be turned from
    // the plane's x axis.
    return CircleStretch2d{centre, circle.Radius(), AngleOf(gp_Vec2d(centre, circle.Value(interval.min))),
                           sense * (interval.max - interval.min)};
}

PlaneForm2d FromBSpline(const Handle(Geom2d_BSplineCurve) & spline, const IwExtent1d& interval, double tolerance)
{
    if (spline->Degree() == 1 && spline->NbPoles() == 2)
    {
        const gp_Pnt2d start = spline->Value(interval.min);
        const gp_Vec2d along(start, spline->Value(interval.max));
        const double length = along.Magnitude();
        // Also keeps the division below from a zero length.
        if (length <= tolerance)
            return {};
        return LineStretch2d{start, along / length, length};
    }
    const std::optional<CircleArcForm> arc = CircleArcOf(spline, interval.min, interval.max, tolerance);
    if (!arc)
        return {};
    const gp_Ax2& frame = arc->frame;
    // The arc's frame lies in space; about an axis pointing down, a positive turn looks clockwise
    // in the plane.
    const double sense = frame.Direction().Z() > 0 ? 1 : -1;
    return CircleStretch2d{gp_Pnt2d(frame.Location().X(), frame.Location().Y()), arc->radius,
                           std::atan2(frame.XDirection().Y(), frame.XDirection().X()), sense * arc->sweep};
}
} // namespace

PlaneForm2d RecognisePlaneForm2d(const IwCurveGeometry& geometry, double tolerance)
{
    const Handle(Geom2d_Curve)& curve = geometry.curve2d;
    // The negated test refuses an empty or reversed interval and a NaN end alike.
    if (curve.IsNull() || !(geometry.interval.max > geometry.interval.min))
        return {};
    if (const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(curve); !line.IsNull())
        return FromLine(*line, geometry.interval);
    if (const Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(curve); !circle.IsNull())
        return FromCircle(*circle, geometry.interval);
    if (const Handle(Geom2d_BSplineCurve) spline = Handle(Geom2d_BSplineCurve)::DownCast(curve); !spline.IsNull())
        return FromBSpline(spline, geometry.interval, tolerance);
    return {};
}
