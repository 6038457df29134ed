#pragma once
// Closest points that involve a curve and something else: a local solve between two kernel curves from a
// start pair, the closest pair of points of two kernel curves and their common perpendiculars.  Runs on the
// calling thread in its kernel context.
#include "objects/CurvePairSolver.h"
#include "runtime/Point.h"
#include <vector>
class IwBSplineCurve;

// Kernel solver operations understood by LocalCurveSolve.
inline constexpr int c_SolveMinimumDistance = 3;
inline constexpr int c_SolveCommonPerpendicular = 5;

// A local solve of a against b from (startA, startB).  When nothing is found and a curve is periodic, the
// solve is retried from the far end of that curve's interval.  False for an unknown operation.
bool LocalCurveSolve(const IwBSplineCurve* a, const IwBSplineCurve* b, int operation, double tolerance,
                     const double* angleTolerance, const BasePoint3D<double>* localizingPoint, double startA,
                     double startB, CurvePairSolution& solution);

// The parameters of the closest pair of points; always sets both (the interval starts when nothing can be
// evaluated).
void GetClosestPoint(const IwBSplineCurve* a, const IwBSplineCurve* b, double& paramA, double& paramB);

// Parameter pairs where one line is perpendicular to both curves, appended in order.  Pairs on straight
// stretches of both curves, and pairs between stretches that run parallel, are left out unless they lie at
// an end of a curve.
void GetSharedPerpendiculars(const IwBSplineCurve* a, const IwBSplineCurve* b, std::vector<double>& paramsA,
                             std::vector<double>& paramsB);
