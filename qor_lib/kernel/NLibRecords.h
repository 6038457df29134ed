#pragma once

// Kernel curves and surfaces as fitting-library records, and the in-place
// clamping and unclamping built on them.

#include "platform/kernel/NLib.h"

class IwBSplineCurve;
class IwBSplineSurface;

// A workspace for one use of the fitting library: N_inurbs on construction,
// N_enurbs on every way out.
class NLibScope
{
public:
    NLibScope() { N_inurbs(m_workspace); }
    ~NLibScope() { N_enurbs(m_workspace); }
    NLibScope(const NLibScope&) = delete;
    NLibScope& operator=(const NLibScope&) = delete;

    NLibWorkspace& Workspace() { return m_workspace; }

private:
    NLibWorkspace m_workspace;
};

// A record of the curve in the workspace, or null (reported as kernel error 1001).
NLibCurve* my_create_nlib_curve(const IwBSplineCurve* curve, NLibWorkspace& workspace);
NLibSurface* my_create_nlib_surface(const IwBSplineSurface* surface, NLibWorkspace& workspace);
// The same, clamped in both directions (periodic surfaces come as unclamped records).
NLibSurface* my_create_clamped_nlib_surface(const IwBSplineSurface* surface, NLibWorkspace& workspace);

// Each changes the object in place only when the library succeeded, and says whether it did.
bool UnclampCurve(IwBSplineCurve* curve);
// Clamps to the interval from knot p to knot k − p − 1 (degree p, k knots).
bool ClampCurve(IwBSplineCurve* curve);
// Direction 0 u, 1 v, 2 both; any other code changes nothing.
bool UnclampSurface(IwBSplineSurface* surface, int direction);
bool ClampSurface(IwBSplineSurface* surface);

// Reweights the rational curve so that both end weights become `weight` (its
// shape stays); false and the curve unchanged when the library refuses.
bool NLibSetEndWeightsEqual(IwBSplineCurve* curve, double weight);
bool NLibSetEndWeights(IwBSplineCurve* curve, double startWeight, double endWeight);

// Makes the (unclamped) curve periodic: its first `degree` control points are
// copied over the last ones (the reverse with lastWins) and its end knots take
// the spacing of the knots at the other end.
bool MakePeriodic(IwBSplineCurve* curve, bool lastWins);
// The same for a surface in direction 0 (u), 1 (v) or 2 (both), the first points winning.
bool MakePeriodic(IwBSplineSurface* surface, int direction);
