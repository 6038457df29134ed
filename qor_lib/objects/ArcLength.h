#pragma once

// Arc-length tables: a dense polyline of a curve with the curve parameter of each point and the length
// from the start to each point, turning parameters into normalized arc length (0 … 1) and back, dividing
// curves into pieces of equal length and measuring them.  When a table knows its kernel curve, the
// lengths are integrated along the curve and division parameters are refined on it, so that results are
// exact to rounding rather than to the polyline's chords.
//
// A table does not own its buffers.  Left null, the points and parameters point at the buffers the table
// is built from and the lengths at the calling thread's buffer, which the next table built on the thread
// reuses: such a table is used on its thread, and only until the next one is prepared there.  Callers that
// hold two tables at once give each its own storage (ArcLengthTable).

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"
#include "runtime/Buffer.h"
#include "runtime/Point.h"

#include <vector>

class Curve;
class IwBSplineCurve;
class IwCurve;
struct RationalBezier;

struct ArcLengthInfo
{
    // The first and last parameters that division reports.
    IwExtent1d interval;
    // 0 when the summed length is infinite or not a number.
    double totalLength = 0;
    Buffer<BasePoint3D<double>>* points = nullptr;
    Buffer<double>* params = nullptr;
    // L0 = 0, Li = Li−1 + the length from point i − 1 to point i.
    Buffer<double>* lengths = nullptr;
    // The curve the polyline follows, or null: lengths are then the polyline's chords.
    const IwCurve* curve = nullptr;
};

// A table with storage of its own.
class ArcLengthTable
{
public:
    ArcLengthTable()
    {
        info.points = &m_Points;
        info.params = &m_Params;
        info.lengths = &m_Lengths;
    }
    ArcLengthTable(const ArcLengthTable&) = delete;
    ArcLengthTable& operator=(const ArcLengthTable&) = delete;

    ArcLengthInfo info;

private:
    Buffer<BasePoint3D<double>> m_Points;
    Buffer<double> m_Params;
    Buffer<double> m_Lengths;
};

// Fills the table from a polyline and its parameters (chord lengths unless table.curve is set).
void PrepareArcLength(const IwExtent1d& interval, Buffer<BasePoint3D<double>>& points, Buffer<double>& params,
                      ArcLengthInfo& table);
// A Bezier span over [0, 1], linearized densely with the limits given.
void PrepareArcLength(const RationalBezier& bezier, uint32_t minDepth, uint32_t minDepthFirst,
                      uint32_t minDepthLast, double maxLength, ArcLengthInfo& table);
// A kernel curve: its dense polyline, with lengths measured along the curve.
void PrepareArcLength(const IwBSplineCurve* curve, ArcLengthInfo& table);
// The same polyline with its own chord lengths, and division parameters interpolated along its spans:
// no curve evaluations beyond the polyline's.  The spans turn by half a degree at most, so lengths fall
// short of the curve's by a few parts per million; for callers that need cuts of nearly equal length
// rather than exact lengths.
void PrepareChordArcLength(const IwBSplineCurve* curve, ArcLengthInfo& table);

// Appends n + 1 parameters cutting the curve into n pieces of equal length (exactly a and b at the ends);
// false when the total length is 0.
bool GetArcLengthParams(const ArcLengthInfo& table, uint32_t n, std::vector<double>& params);
// One parameter per ascending fraction of the total length; false when the total length is 0.
bool GetArcLengthParams(const ArcLengthInfo& table, const std::vector<double>& fractions,
                        std::vector<double>& params);
bool GetArcLengthParam(const ArcLengthInfo& table, double fraction, double& param);
// The fraction of the total length at each ascending parameter; false when the total length is 0.
bool GetArcLengthFromParams(const ArcLengthInfo& table, const std::vector<double>& params,
                            std::vector<double>& fractions);
bool GetArcLengthFromParam(const ArcLengthInfo& table, double param, double& fraction);

double GetArcLength(const IwBSplineCurve* curve);
double GetArcLength(const Curve* curve);
// Empties the array, then the n + 1 equal-length division parameters; false when the curve has no length.
bool EquallySpacedPoints(const IwBSplineCurve* curve, uint32_t n, IwTArray<double>& params);
// A new cubic through equally spaced points of the curve with its end tangents; null on failure.
IwBSplineCurve* RebuildByInterpolation(const IwBSplineCurve* curve, uint32_t count, bool closed);
// RebuildByInterpolation of every curve (closed[i] for curve i), all interpolated at the mean of their
// chord-length parameters when they give equally many points, so that they share one knot vector and can
// be lofted; each at its own otherwise.  One entry per curve, null where that curve failed.
std::vector<IwBSplineCurve*> RebuildTogetherByInterpolation(const std::vector<const IwBSplineCurve*>& curves,
                                                            uint32_t count, const std::vector<bool>& closed);

// Frees the calling thread's length buffer.
void CompactArcLengthBuffers();
