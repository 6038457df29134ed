#pragma once

// Winding and containment for closed curves in a plane (2D kernel B-splines).

class IwBSplineCurve;

enum WindingDirection_Type
{
    WindingDirection_Clockwise = 0,
    WindingDirection_CounterClockwise = 1,
};

// The winding of the curve's control polygon: counter-clockwise unless its
// area is negative; clockwise for fewer than three control points.
WindingDirection_Type GetClosed2DCurveWindingDirection(const IwBSplineCurve& curve);

// Whether (x, y) lies strictly inside the closed curve that winds as given:
// on the inner side of the curve at the curve's nearest point. Points on the
// curve, or nearest to a point where the curve stops moving, are outside.
bool IsPointInsideClosedCurve(const IwBSplineCurve& curve, WindingDirection_Type winding, double x, double y);
