#pragma once

// Circles found in B-spline data: the kernel hands circles on as rational quadratic B-splines in many
// places, and OCCT's general algorithms on those cost far more than on the exact circle, by the
// circle's size over the tolerance. Only kernel sources include this.

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <gp_Ax2.hxx>

#include <optional>

// An arc of a circle: the frame's origin is the centre, its direction the axis the arc turns about
// (counter-clockwise seen from it), its x direction points at the arc's start. The sweep is positive
// and at most a full turn more or less the tolerance.
struct CircleArcForm
{
    gp_Ax2 frame;
    double radius = 0;
    double sweep = 0;
};

// The arc that the B-spline traces over [first, last] when every Bézier segment of it is a rational
// quadratic lying on one circle within `tolerance`, turning one way; otherwise nothing. A plane curve
// is taken in the plane z = 0.
std::optional<CircleArcForm> CircleArcOf(const Handle(Geom_BSplineCurve) & spline, double first, double last,
                                         double tolerance);
std::optional<CircleArcForm> CircleArcOf(const Handle(Geom2d_BSplineCurve) & spline, double first, double last,
                                         double tolerance);
