#pragma once

// Curve fitting that the cross-section tools use but that lives with the curve-set algorithms: making a
// list of curves share one degree and knot vector by approximation, and refitting a list on one common
// knot structure.  Both are the curve-set algorithms; tests replace either to reach the callers' failure
// paths.

#include "kernel/CompatibleCurves.h"
#include "kernel/CurveRefit.h"

#include <vector>

class IwBSplineCurve;

struct CurveFitServices
{
    // Gives every curve the first one's interval and, unless compatible already, replaces their data in
    // place by approximations on one degree and knot vector within the tolerance.
    bool (*makeCurvesCompatibleByApproximation)(std::vector<IwBSplineCurve*>& curves, double tolerance,
                                                int mode) = &MakeCurvesCompatibleByApproximation;
    // New curves on one knot structure in `output`: the first and last within endTolerance, the others
    // within innerTolerance.
    bool (*refitCurves)(const std::vector<IwBSplineCurve*>& curves, double endTolerance, double innerTolerance,
                        std::vector<IwBSplineCurve*>& output) = &RefitCurves;
};

CurveFitServices& GetCurveFitServices();
