#pragma once

// Space deformation of kernel geometry: B-reps and curves carried through a deformer and refitted within a
// tolerance.  Each face's surface is approximated over its own parameter domain, so that its trims stay
// valid on it; edges and vertices follow, and the result is checked.  What cannot be approximated within
// the tolerance, or does not give a valid B-rep, is a failure that leaves the input as it was.

#include "platform/kernel/IwBase.h"

class IwBrep;
class IwBSplineCurve;
class IwContext;
class IwCurve;
class IwSpaceDeformer;

// Deforms the B-rep in place: every face, edge and vertex goes through the deformer, surfaces and edge
// curves approximated within the B-rep's tolerance; elements keep their attributes.  1000 on success;
// 1001 (the B-rep unchanged) when a surface or curve cannot be approximated, or the result is not a valid
// B-rep.
IwStatus IwDeformBrep(IwBrep& brep, IwSpaceDeformer& deformer);

// A new B-spline in the context within `tolerance` of the curve's part over `interval` carried through the
// deformer, parametrised like the curve; `achieved` receives the largest error the approximation found.  An
// error (no curve) for 2D curves, an interval outside the curve's, or when no approximation meets the
// tolerance.
IwStatus IwApproximateDeformedCurve(IwContext& context, const IwCurve& curve, const IwExtent1d& interval,
                                    IwSpaceDeformer& deformer, double tolerance, double& achieved,
                                    IwBSplineCurve*& result);
