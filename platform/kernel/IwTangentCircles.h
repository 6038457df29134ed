#pragma once

// Circles tangent to curves in a plane, solved in that plane by OCCT's constraint solver (Geom2dGcc): in
// closed form when every argument is a line, a circle or a point, by Newton iteration from the arguments'
// parameters when one is another curve.

#include "platform/kernel/IwBase.h"

#include <vector>

class IwCurve;

// One argument: a curve touched near a parameter, a line (a point on it and its direction), a circle
// (`point` its centre, and its radius), or a point the circle passes through. Where an iteration starts on
// a line or a circle is given by a point it is touched near.
struct IwTangentArgument
{
    enum Kind
    {
        Curve,
        Line,
        Circle,
        Point
    };
    Kind kind = Curve;
    const IwCurve* curve = nullptr;
    double parameter = 0;
    IwPoint3d point;
    IwVector3d direction;
    double radius = 0;
    IwPoint3d near;
};

struct IwTangentCircle
{
    IwPoint3d centre;
    double radius = 0;
    // Where the circle touches each argument (a point argument: the point itself), and for curve
    // arguments the curve's parameter there.
    std::vector<IwPoint3d> touches;
    std::vector<double> parameters;
};

// The circles in the plane through `origin` with normal `normal` tangent to the arguments, which are taken
// into the plane by projection: three arguments (only the third may be a point), or two curves, lines or
// circles and a radius > 0. IW_SUCCESS with every solution found (none when there is no such circle), 1001
// when the arguments are unusable or the solver fails.
IwStatus IwSolveTangentCircles(const IwPoint3d& origin, const IwVector3d& normal,
                               const std::vector<IwTangentArgument>& arguments, double radius,
                               std::vector<IwTangentCircle>& solutions);
