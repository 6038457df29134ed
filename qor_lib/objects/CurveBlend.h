#pragma once
// Making curves meet well: a fair blend between two curve ends with tangent, curvature or third-order
// continuity; exact curves made free before editing; end points moved and end tangents turned by editing
// control points; consecutive curves trued up to meet exactly (and tangentially within an angle); chains
// fused across tangent-continuous joins, and curves broken at their tangent breaks.  Any thread, on kernel
// objects of its own kernel context.  Functions taking IwBSplineCurve** may replace the curve: the old one
// is deleted and the pointer set to the new one.
#include "runtime/Point.h"
#include "script/RefCounted.h"
#include <vector>
class Curve;
class IwBSplineCurve;

// A new blend from a's point at ta to b's point at tb, leaving a along its direction (against it with
// flipA) and arriving at b along b's direction (against it with flipB), matching curvature for continuity 2 and
// its rate of change for 3.  The bulge scales the end speeds (1: the chord length).  Null for a continuity
// outside 1 … 3 or a zero tangent.
IwBSplineCurve* CreateBlendCurve(const IwBSplineCurve* a, double ta, bool flipA, const IwBSplineCurve* b, double tb,
                                 bool flipB, int continuity, double bulge);
// Replaces an exact (analytic) curve by a free B-spline of the same shape.
void ConvertToNonAnalytic(IwBSplineCurve** curve);
// Turns the start (end) tangent to the direction, keeping the length of the end leg; a degree-1 curve is
// raised first.  Nothing for a zero direction.
void AdjustStartTangent(IwBSplineCurve** curve, const BasePoint3D<double>& direction);
void AdjustEndTangent(IwBSplineCurve** curve, const BasePoint3D<double>& direction);
void SetStartPoint(IwBSplineCurve** curve, const BasePoint3D<double>& point);
void SetEndPoint(IwBSplineCurve** curve, const BasePoint3D<double>& point);
// Makes a's end meet b's start (exact curves stay, free ones move) and, when their tangents are within the
// angle (0: 0.5 degrees) but not already equal, makes them agree.
void TrueUpEnds(IwBSplineCurve** a, IwBSplineCurve** b, double angleDegrees);
// Replaces the curve by one whose consecutive segments (and the seam of a closed curve) are trued up.
void TrueUpSegmentEnds(CRefPtr<Curve>& curve, double angleDegrees);
// A new curve over the chain (its entries are taken over, and the list is left holding the fused curves),
// joined wherever consecutive curves meet within 3 degrees of tangency; null for an empty list.
Curve* CreateCurveFuseG1(std::vector<IwBSplineCurve*>& curves);
// Whether the tangent turns by more than the angle at t.
bool IsG1Discontinuity(const IwBSplineCurve* curve, double t, double angleDegrees);
// Appends copies of the tangent-continuous pieces of the curve (broken where the tangent turns by more than
// 4 degrees); a closed curve with a smooth seam keeps the stretch across its seam in one piece.
void BreakIntoG1Segments(const IwBSplineCurve* curve, std::vector<IwBSplineCurve*>& pieces);
