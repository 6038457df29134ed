#pragma once
// Makes open curves meet: two curves are extended (straight on, or arcs along their circle) until they
// cross and are then ended at the crossing, or one curve is extended or trimmed to the nearest crossing
// with boundary objects.  Where the user clicked the curves decides the crossing and the side that stays.
// Runs on the calling thread; results are new curve objects.
#include "script/RefCounted.h"
#include <vector>
class Curve;
class GeomObjectBase;

// The curves extended (the extensions are handed back even when they do not meet) and, when found, the
// parameters of the chosen crossing on each.
void ExtendIntersectCurveCurve(const Curve* a, const Curve* b, CRefPtr<Curve>& extendedA, CRefPtr<Curve>& extendedB,
                               bool& found, double& paramA, double& paramB);
// Both curves ended at their meeting point; false (outputs untouched) for closed curves or no meeting point.
bool ExtendTrimCurveCurve(const Curve* a, const Curve* b, CRefPtr<Curve>& newA, CRefPtr<Curve>& newB);
// The curve extended or trimmed to a crossing with the boundaries; false for a closed curve or no crossing.
bool ExtendTrimCurveToBoundaries(const Curve* curve, const std::vector<const GeomObjectBase*>& boundaries,
                                 CRefPtr<Curve>& result);
// The curve ended at the point of its extended curve at t.
bool TrimExtendedCurve(const Curve* curve, const Curve* extended, double t, CRefPtr<Curve>& result);
