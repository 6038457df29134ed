#pragma once
// The point of a curve nearest to the mouse pointer in a view.
#include "runtime/Point.h"
class IwBSplineCurve;
class View;

// The curve parameter and point nearest to the pointer at pixel (x, y) of the view: measured on the screen,
// or along the pointer's 3D ray when the curve reaches behind the eye of a perspective view.
bool FindClosestPointToMouse(const IwBSplineCurve* curve, const View& view, double x, double y, double& t,
                             BasePoint3D<double>& point);
