#pragma once

// Refitting kernel curves to cubic B-splines that share one structure: every
// curve is sampled at the same number of points placed at corresponding
// arc-length positions, the points get one common parametrization, and each
// curve is interpolated through its points until it lies within its tolerance.
// Corners stay corners and are aligned across the curves.

#include <cstdint>
#include <vector>

class IwBSplineCurve;
class IwCurve;
struct IwExtent1d;

enum RefitCurveGridMode_t
{
    RefitToTolerance = 0,
    RefitUniform = 1,
};

// curves: m rows; gridParams: m × n parameters row by row, gridParams[i·n + j]
// the parameter of column j on curve i. RefitUniform places uniformCount
// samples inside every span; RefitToTolerance refines to the tolerances (one
// per curve). On success outParams holds the n column parameters shared by the
// new curves, which are appended to outCurves (the caller owns them); on
// failure nothing is appended. A curve collapsed to a point yields a copy of
// the first result collapsed onto that point.
bool RefitCurveGrid(const std::vector<IwBSplineCurve*>& curves, const double* gridParams, uint64_t n, uint64_t m,
                    RefitCurveGridMode_t mode, const double* tolerances, uint64_t uniformCount, bool skipRefinement,
                    std::vector<double>& outParams, std::vector<IwBSplineCurve*>& outCurves);

// Refits the curves over their whole intervals, each within its tolerance.
bool RefitCurves(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& tolerances,
                 std::vector<IwBSplineCurve*>& outCurves);
// The first and last curve within endTolerance, the others within innerTolerance.
bool RefitCurves(const std::vector<IwBSplineCurve*>& curves, double endTolerance, double innerTolerance,
                 std::vector<IwBSplineCurve*>& outCurves);
// One curve refitted alone; with keepDomain over the source's interval. Null on failure.
IwBSplineCurve* RefitCurve(const IwBSplineCurve* curve, double tolerance, bool keepDomain);

// Refits two rails so that the given corresponding parameters stay
// corresponding: outParams receives their common parameters on both new rails.
// False, touching no output, when a rail is null or the lists are empty or of
// different lengths; on any failure the refit's curves are deleted.
bool SynchronizeRails(IwBSplineCurve* rail1, IwBSplineCurve* rail2, const std::vector<double>& params1,
                      const std::vector<double>& params2, double tolerance, IwBSplineCurve*& out1,
                      IwBSplineCurve*& out2, std::vector<double>& outParams);

// Whether curve1 over interval1 lies within tolerance of curve2 over interval2.
// A distance that cannot be measured counts as out of tolerance.
bool IsInTolerance(const IwCurve& curve1, const IwExtent1d& interval1, const IwCurve& curve2,
                   const IwExtent1d& interval2, double tolerance);
