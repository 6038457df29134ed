#pragma once
// Solves between two kernel curves (or a curve and itself) over their natural intervals: the closest
// pair, common perpendiculars, intersections with overlaps, and a local solve from a start pair.  Each
// global solve seeds from dense polylines of the curves and refines the seeds with Newton's method on the
// squared distance.  The seeding and the refinement of the global solves poll the calling thread's solver
// cancel function (IwSolverCancel.h) and stop with what they found so far once it asks them to; the
// caller that installed it knows from its canceler that the answer is incomplete.  Any thread; nothing is
// allocated in a kernel context.
#include <vector>
class IwCurve;

// One solution: kind 2 is a single pair of parameters (a0 on the first curve, b0 on the second); kind 3 an
// overlapping stretch from (a0, b0) to (a1, b1).
struct CurvePairSolution
{
    int kind = 2;
    double a0 = 0, b0 = 0, a1 = 0, b1 = 0;
};

// What a solve looks for: the minimum distance, or any pair where the connecting line is perpendicular to
// both curves (the distance is stationary).
enum class CurvePairOperation
{
    MinimumDistance,
    CommonPerpendicular
};

// Refines the start pair (s, t) in place; false when the refinement does not settle.  With
// MinimumDistance the distance never grows and the parameters stay inside the intervals.
bool RefineCurvePair(const IwCurve* a, const IwCurve* b, CurvePairOperation operation, double& s, double& t);

// Every pair at the smallest distance found (several when the minimum is not unique, as for parallel
// lines).
std::vector<CurvePairSolution> SolveCurveMinimumDistance(const IwCurve* a, const IwCurve* b);

// Pairs where the distance is stationary: interior solutions, and pairs where an end of one curve meets
// the other perpendicularly; in parameter order on the first curve.
std::vector<CurvePairSolution> SolveCurveCommonPerpendiculars(const IwCurve* a, const IwCurve* b);

// Points where the curves come within the tolerance of each other, and stretches where they stay within
// it (bounded by the curves' ends); in parameter order on the first curve.
std::vector<CurvePairSolution> SolveCurveIntersections(const IwCurve* a, const IwCurve* b, double tolerance);

// Pairs of distinct parameters (a0 < b0) where the curve meets itself within the tolerance.
std::vector<CurvePairSolution> SolveCurveSelfIntersections(const IwCurve* curve, double tolerance);
