#pragma once

// The exact form of a parameter-plane curve over its interval when it is a stretch of a line or of a
// circle, so that such curves can be intersected in closed form. Only kernel sources include this.

#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include <variant>

struct IwCurveGeometry;

// The segment from `start` along the unit `direction` for `length`.
struct LineStretch2d
{
    gp_Pnt2d start;
    gp_Vec2d direction;
    double length = 0;
};

// The arc of a circle from the angle `start` (radians, from the x axis) through the signed `sweep`
// (positive counter-clockwise); a sweep of a full turn or more is the whole circle.
struct CircleStretch2d
{
    gp_Pnt2d centre;
    double radius = 0;
    double start = 0;
    double sweep = 0;
};

using PlaneForm2d = std::variant<std::monostate, LineStretch2d, CircleStretch2d>;

// A line or circle kept as such, a straight B-spline of one span, or a rational quadratic B-spline whose
// every segment lies on one circle within `tolerance` (the form the kernel gives circles as B-spline
// data), with the curve's direction kept; otherwise nothing.
PlaneForm2d RecognisePlaneForm2d(const IwCurveGeometry& geometry, double tolerance);
