#pragma once

// The rectangle geometry that the rectangle, plane and box commands share, read from a factory's inputs
// laid out as the rectangle's tables lay them out: a rectangle is a frame whose origin is one corner, a
// signed width along its x axis and a signed height along its y axis.

#include "commands/GeometryFactory.h"

class Curve;

// Corner form: the frame (input 0), the corner point (input 1), typed width and height (inputs 2 and 3).
bool GetRectCornerParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& width,
                         double& height);
// Centre form, same inputs (a negative typed extent counts as untyped); the frame's origin is moved to the
// first corner.
bool GetRectCenterParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& width,
                         double& height);
// The corner radius whose arc passes through the point: 0 on or beyond a side, half the shorter side at the
// centre.  False for a rectangle without area.
bool RoundRectRadiusFromPoint(BaseParamPlane<double> frame, double width, double height,
                              const BasePoint3D<double>& point, double& radius);
// Three-point form: points A and B of one side and C towards the other (inputs 0 to 2), typed width and
// height (inputs 3 and 4).
bool GetRect3ptParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& width,
                      double& height);
// Script values of the three-point form: its frame (a null object when it cannot be formed), the typed width
// or else the distance from A to B, and its height; the last two throw "Operation failed" without them.
QorVariant GetRect3ptFrame(const GeometryFactoryBase& factory);
QorVariant GetRect3ptWidth(const GeometryFactoryBase& factory);
QorVariant GetRect3ptHeight(const GeometryFactoryBase& factory);
// The first side of the three-point form while C is missing, lengthened to a typed width; null otherwise.
Curve* CreateRect3ptLine(const GeometryFactoryBase& factory);
// The rectangle's curve, with rounded corners when "Rounded" (input rounded) is on and a radius above 1e-12
// comes from "Round radius" (rounded + 2) or "Round pt" (rounded + 1).
Curve* CreateRectangleCurve(const GeometryFactoryBase& factory, size_t rounded, const BaseParamPlane<double>& frame,
                            double width, double height);
