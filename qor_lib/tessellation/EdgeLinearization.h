#pragma once

// The polyline of an edge curve for mesh export: first the fewest parts of
// equal arc length that are each nearly straight, then each part halved until
// its control polygon turns less than the angle limit.

#include "runtime/Buffer.h"
#include "runtime/Point.h"

#include <cstdint>
#include <memory>
#include <vector>

class ArcLengthTable;
class IwBSplineCurve;
struct ArcLengthInfo;
struct EdgePolyline;

// Angles in radians. params: increasing, starting at the curve's start; points:
// the curve at every parameter. Where avoidSmallerThan is positive, parts
// shorter than it may turn by the rough angle instead.
void LinearizeEdgeIncremental(IwBSplineCurve* curve, Buffer<BasePoint3D<double>>& points, Buffer<double>& params,
                              double angle, double avoidSmallerThan, double roughAngle);
// The chord arc-length table of one curve, measured on first use: a curve
// cut into many pieces is measured once, and not at all when each piece is
// nearly straight as a whole. With a dense polyline of the whole curve at
// hand (one whose parts turn by half a degree at most), its chords are the
// table; otherwise the curve is linearised for it (PrepareChordArcLength).
class EdgeChordLengths
{
public:
    explicit EdgeChordLengths(const IwBSplineCurve* curve, const EdgePolyline* dense = nullptr);
    ~EdgeChordLengths();

    const ArcLengthInfo& Get();

private:
    const IwBSplineCurve* m_Curve;
    const EdgePolyline* m_Dense;
    std::unique_ptr<ArcLengthTable> m_Table;
};

// The parameters alone of the polyline of the curve over [a, b] (a < b), its
// parts measured on lengths, the table of the whole curve.
void LinearizeEdgeParams(IwBSplineCurve* curve, EdgeChordLengths& lengths, double a, double b,
                         Buffer<double>& params, double angle, double avoidSmallerThan, double roughAngle);

// Whether image is curve moved, turned, mirrored and scaled, parameter for
// parameter (image at t + shift is the map of curve at t): the same degree,
// knots (shift apart) and weights (up to a common factor), and control points
// that are a similarity image of the curve's, all to a relative 1e-10 or
// closer. Such curves turn alike everywhere, so a polyline of one at an angle
// maps onto a polyline of the other at that angle.
bool IsSimilarImage(const IwBSplineCurve* curve, const IwBSplineCurve* image, double shift);

// The union of two parameter lists, each normally increasing, into out: first,
// then every value of the union after its smallest that lies more than 1e-12
// above the last one kept. scratch is working storage.
void MergeEdgeParams(const double* a, uint64_t countA, const double* b, uint64_t countB, double first,
                     std::vector<double>& scratch, Buffer<double>& out);
