#pragma once

// Orientation of cross-section curves for surfaces built through several sections (lofts, sweeps,
// blends): whether each section is used reversed and, for closed sections, where its seam lies, so that
// the surface does not twist.  Also moves the seam of closed curves and produces a section's kernel
// curves with its orientation applied.  Any thread: arc-length tables use the calling thread's storage
// and every kernel curve is made in the calling thread's context.

#include "runtime/Point.h"

#include <vector>

class ArcLengthTable;
class Curve;
class IwBSplineCurve;
class IwCurve;
struct ArcLengthInfo;

struct CurveOrientationData
{
    bool flipped = false;
    // The seam as a fraction of the curve's parameter interval; closed curves only.
    double seam = 0;
};

// Sizes the records to the curves (new ones default) and fills them so that directions and seams match.
void GetCurveOrientation(const std::vector<const Curve*>& curves, std::vector<CurveOrientationData>& records);
// The matching of closed curves only.
void CalculateClosedCurveOrientations(const Curve* const* curves, CurveOrientationData* records, size_t count);

// The summed distance between the reference points and the points of the curve at equal arc-length steps
// from the fraction `offset`, walking backwards when reversed.  The work lists are scratch.
double CalculateTwistDistance(const std::vector<BasePoint3D<double>>& references,
                              std::vector<BasePoint3D<double>>& workPoints, std::vector<double>& fractions,
                              std::vector<double>& workParams, const ArcLengthInfo& table,
                              const IwBSplineCurve* curve, double offset, bool reversed);
// Appends the curve's points at the ascending (descending when reversed) arc-length fractions and empties
// the fraction list.
void FlushSamples(std::vector<BasePoint3D<double>>& workPoints, std::vector<double>& fractions,
                  std::vector<double>& workParams, const ArcLengthInfo& table, const IwBSplineCurve* curve,
                  bool reversed);

// The curve's kernel curves (new, the caller's) starting at the parameter; empty when the seam cannot be
// moved.  With turnCircle a full circle is rebuilt on a frame turned to the new start.
void ChangeClosedCurveSeam(const Curve* curve, double parameter, bool turnCircle,
                           std::vector<IwBSplineCurve*>& output);
// A new curve with the seam moved (the old one as property template), or null.
Curve* ChangeClosedCurveSeam(const Curve* curve, double parameter, bool turnCircle);
// A new kernel curve with the seam moved, or null.
IwBSplineCurve* ChangeClosedCurveSeam(const IwBSplineCurve* curve, double parameter, bool turnCircle);

// Chains the parameter intervals: each curve after the first starts where its predecessor ends.
void ReparameterizeSegments(const std::vector<IwBSplineCurve*>& curves);
// Reverses the list and each curve in place, intervals kept.
void ReverseSegments(std::vector<IwBSplineCurve*>& curves);
// The curve's kernel curves (new, the caller's) with the record applied.
void CreateOrientedSegments(const Curve* curve, const CurveOrientationData& record,
                            std::vector<IwBSplineCurve*>& output);

// Kernel operations the orientation needs, on the curve's own data.
// The parameter moved onto a knot of the curve within the tolerance (the nearest one).
double SnapToKnots(const IwBSplineCurve* curve, double parameter, double tolerance);
// The closed curve cut at the parameter and joined again starting there; its interval starts at the
// parameter and is as long as the old one.  Null on failure.
IwBSplineCurve* CreateBySplitAndJoinClosed(const IwBSplineCurve* curve, double parameter);
// Two new curves, [start, t] and [t, end]; false (and nothing made) when t is not strictly inside.
bool CreateByBreakingCurve(const IwBSplineCurve* curve, double t, IwBSplineCurve*& first,
                           IwBSplineCurve*& second);
