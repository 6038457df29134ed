#pragma once

// Checks on what a kernel call returned, before a calculation hands it on as a result: a curve the kernel
// made from degenerate input can come back with non-finite control points, weights or knots, and such a
// curve must never reach the document.

#include "runtime/Point.h"

class IwBSplineCurve;

bool IsFinitePoint(const BasePoint3D<double>& point);
// Present, with finite control points, weights and knots.
bool IsFiniteCurve(const IwBSplineCurve* curve);
// The curve itself when it is finite; otherwise it is deleted and the result is null.
IwBSplineCurve* KeepFiniteCurve(IwBSplineCurve* curve);
