#pragma once

// Curves from simple inputs: lines, polylines, regular polygons and stars, circles and arcs (also through
// three points), ellipses, plain and rounded rectangles, uniform B-splines with their knot vectors,
// straight extensions, the part of a curve between two parameters, and reversed copies.  Failure gives
// null (or false) and leaves no kernel object behind.  Any thread: kernel curves are made in the calling
// thread's context, and the new Curve objects are not in any document yet.  Angles are in degrees,
// counter-clockwise about the frame's z axis from its x axis.

#include "runtime/Line.h"
#include "runtime/ParamPlane.h"

#include <vector>

class Curve;
class IwBSplineCurve;
class IwCurve;
struct IwExtent1d;

Curve* CreateLineCurve(const BasePoint3D<double>& start, const BasePoint3D<double>& end);
Curve* CreateLineCurve(const BaseLine3D<double>& line);
// count − 1 straight segments, parameterized by cumulative chord length; null for fewer than 2 points.
Curve* CreatePolylineCurve(const BasePoint3D<double>* points, size_t count);
// A closed regular polygon (3 sides at least); with edgeMidpoints the radius reaches the edges' middles.
Curve* CreatePolygonCurve(const BaseParamPlane<double>& plane, double radius, int sides, bool edgeMidpoints);
// The inner radius at which a star's edges run along the chords of its outer polygon (R / 4 for 4 points
// or fewer).
double CalculateAutoPolygonStarRadius2(double radius, int points);
Curve* CreatePolygonStarCurve(const BaseParamPlane<double>& plane, double radius1, double radius2,
                              int points);

// The circle through three points, its frame running counter-clockwise through them; false when points
// coincide or are collinear.
bool CircleFrom3Points(const BasePoint3D<double>& p1, const BasePoint3D<double>& p2,
                       const BasePoint3D<double>& p3, BaseParamPlane<double>& plane, double& radius);
// The arc from start through middle to end: its circle's frame and the start and end angles.
bool ArcFrom3Points(const BasePoint3D<double>& start, const BasePoint3D<double>& middle,
                    const BasePoint3D<double>& end, BaseParamPlane<double>& plane, double& radius,
                    double& startAngle, double& endAngle);
// Null for a radius of 1e-12 or less; the template's properties pass to the new curve.
Curve* CreateCircleCurve(const BaseParamPlane<double>& plane, double radius, const Curve* propertiesSource);
Curve* CreateArcCurve(const BaseParamPlane<double>& plane, double radius, double startAngle, double endAngle,
                      const Curve* propertiesSource);
Curve* CreateArc3PtCurve(const BasePoint3D<double>& start, const BasePoint3D<double>& middle,
                         const BasePoint3D<double>& end, const Curve* propertiesSource);
Curve* CreateEllipseCurve(const BaseParamPlane<double>& plane, double radiusX, double radiusY);
// Four lines from the plane's origin; negative sizes extend along the negative axes.
Curve* CreateRectangle(const BaseParamPlane<double>& plane, double width, double height);
// With quarter-circle corners (radius limited to half the smaller side); null for a negative radius.
Curve* CreateRoundedRectangle(const BaseParamPlane<double>& plane, double width, double height,
                              double radius);

// Clamped uniform knots for n control points of degree d: d + 1 zeros, 1 … n − d − 1, d + 1 times n − d.
void CreateUniformKnotVector(long n, long d, std::vector<double>& knots);
// The n + d + 1 values −d … n.
void CreateUniformPeriodicKnotVector(long n, long d, std::vector<double>& knots);
// Clamped uniform B-splines; the degree drops to count − 1 when higher.  Null for fewer than 2 points or
// degree 0.  Homogeneous points are (w·x, w·y, w·z, w); with nonRational their w is ignored.
IwBSplineCurve* CreateUniformSpline(const BasePoint3D<double>* points, size_t count, long degree);
IwBSplineCurve* CreateUniformSpline(const BasePoint4D<double>* points, size_t count, long degree,
                                    bool nonRational);
// Closed uniform B-splines (smooth across the seam); null for fewer than 3 points.
IwBSplineCurve* CreateClosedUniformSpline(const BasePoint3D<double>* points, size_t count, long degree);
IwBSplineCurve* CreateClosedUniformSpline(const BasePoint4D<double>* points, size_t count, long degree,
                                          bool nonRational);
Curve* CreateUniformCurve(const BasePoint3D<double>* points, size_t count, long degree);
Curve* CreateUniformCurve(const BasePoint4D<double>* points, size_t count, long degree);
Curve* CreateClosedUniformCurve(const BasePoint3D<double>* points, size_t count, long degree);
Curve* CreateClosedUniformCurve(const BasePoint4D<double>* points, size_t count, long degree);

// The curve extended by straight segments of the length at the asked ends (end lines grow instead).
Curve* CreateLinearExtensionCurve(const Curve* curve, bool extendStart, bool extendEnd, double length);
// The part of the curve inside the interval, keeping its parameters; null when nothing is inside.
Curve* CreateTrimmedCurve(const Curve* curve, const IwExtent1d& interval);
// Reverses the curve's direction in place, keeping its parameter interval.
void ReverseCurve(IwBSplineCurve* curve);
Curve* CreateReversedCurve(const Curve* curve);
// The reversed copy when the curve was click-selected nearer its end, else the curve itself.
Curve* ReverseByClickSide(Curve* curve);
