#pragma once

// Tight boxes of curves over a parameter range without a global search: lines,
// circles and ellipses in closed form, B-splines (rational or not) from their
// control polygons, which bound each span and meet the curve at the span ends;
// only spans whose polygon reaches past the points already found on the curve
// are split further, until their polygons lie within a 1e-12 share of the
// curve's size of those points.

#include "platform/kernel/IwBase.h"

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>

// The box of the curve over [first, last] (z = 0 for a 2D curve): never smaller
// than the curve, and larger only by rounding or by the share above where an
// extreme lies inside a span. False, with the box left void, for other kinds of
// curve (offsets, Béziers, …), negative weights, and ranges the curve does not
// cover; the caller then bounds the curve another way.
bool TightCurveBox(const Handle(Geom2d_Curve) & curve, double first, double last, IwExtent3d& box);
bool TightCurveBox(const Handle(Geom_Curve) & curve, double first, double last, IwExtent3d& box);
