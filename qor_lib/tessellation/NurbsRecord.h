#pragma once

// B-spline surface records in the kernel's raw layout (platform/kernel/
// IwGwSurfaceRecord.h) laid out in caller memory, and the routines the export
// cells run on them: evaluation, knot-span search and knot refinement. Cells are
// cut by knot insertion without a kernel object per cell.

#include "runtime/Point.h"
#include "tessellation/MemoryPool.h"
#include "tessellation/NURBSNode.h"

#include <cstdint>
#include <vector>

struct IwGwSurfaceHeader;

// Cells of higher degree are not made (Bezier orders stop at 33).
inline constexpr uint64_t c_MaxNurbsDegree = 32;

// The largest record built in the thread's byte pool; larger ones go to the heap.
inline constexpr uint64_t c_PooledRecordBytes = 2048;

struct NurbsRecordView
{
    explicit NurbsRecordView(IwGwSurfaceHeader* record);

    uint64_t countU, countV;
    uint64_t degreeU, degreeV;
    uint64_t knotCountU, knotCountV;
    double* knotsU;
    double* knotsV;
    // Homogeneous (w·x, w·y, w·z, w), u running fastest.
    BasePoint4D<double>* points;

    BasePoint4D<double>& At(uint64_t i, uint64_t j) const { return points[j * countU + i]; }
    bool IsRational() const;
};

// A record of these degrees, knots and control points (rows of constant v, u
// fastest) in the byte pool when it fits c_PooledRecordBytes, else on the heap.
// Throws std::bad_alloc when memory runs out.
NurbsRecord CreateNURBSSurface(MemoryPool<uint8_t>& pool, uint64_t degreeU, uint64_t degreeV,
                               uint64_t numKnotsU, const double* knotsU, uint64_t numKnotsV,
                               const double* knotsV, const BasePoint4D<double>* controlPoints);

// A copy of the record, placed like CreateNURBSSurface places it.
NurbsRecord CopyNURBSSurface(MemoryPool<uint8_t>& pool, IwGwSurfaceHeader* source);

// Maps the knot vectors linearly so that the first and last knots become 0 and 1.
void ReparametrizeToUnitSquare(IwGwSurfaceHeader* record);

// The degree + 1 basis functions of a direction with count control points that
// are non-zero at t; returns the index of the first control point they weight.
uint64_t EvaluateBasis(const double* knots, uint64_t count, uint64_t degree, double t, double* values);

// The point at (u, v) and, when normal is given, the unit normal ∂u × ∂v; false
// when the derivatives give no normal.
bool EvaluateNurbsRecord(IwGwSurfaceHeader* record, double u, double v, BasePoint3D<double>& point,
                         BasePoint3D<double>* normal);
// The point at (u, v) and the partial derivatives ∂u and ∂v there.
void EvaluateNurbsRecord(IwGwSurfaceHeader* record, double u, double v, BasePoint3D<double>& point,
                         BasePoint3D<double>& pu, BasePoint3D<double>& pv);

// The non-zero basis functions of one direction at one parameter with their
// first derivatives: along an iso-line the fixed direction's are found once.
struct NurbsBasis
{
    // The last knot at or below the parameter (the last span's at its end).
    uint64_t span = 0;
    double values[c_MaxNurbsDegree + 1];
    double derivatives[c_MaxNurbsDegree + 1];
};
// Direction 0 is u, 1 is v.
void EvaluateNurbsBasis(IwGwSurfaceHeader* record, int direction, double t, NurbsBasis& basis);
// As above, from both directions' basis functions.
void EvaluateNurbsRecord(IwGwSurfaceHeader* record, const NurbsBasis& u, const NurbsBasis& v,
                         BasePoint3D<double>& point, BasePoint3D<double>& pu, BasePoint3D<double>& pv);

// The knot indices of the span [a, b] of a knot vector in which both ends are
// knots: first is the last knot equal to a, searchStart becomes the first knot
// equal to b after it (and carries the search along a parameter list). False when
// a = b, a or b is not a knot beyond the search start, or first < degree.
bool FindKnotSpan(const double* knots, uint64_t numKnots, double a, double b, uint64_t degree,
                  uint64_t& first, uint64_t& searchStart);
// Moves each parameter within 1e-6 of a knot onto it (the nearer end of its knot
// interval; the upper one on a tie). Parameters ascend.
void SnapToKnots(std::vector<double>& params, const double* knots, uint64_t numKnots);
// For each inner parameter (first and last excluded), the parameter repeated as
// often as it falls short of full multiplicity (the degree).
void GatherNewKnots(const std::vector<double>& params, const double* knots, uint64_t numKnots,
                    uint64_t degree, std::vector<double>& out);

// An empty record in storage with extraU and extraV more control points and knots
// than the source (same degrees); storage grows to max(2000, 1.5 × size) bytes.
IwGwSurfaceHeader* SetUpInsertKnotsTargetSurface(IwGwSurfaceHeader* source, uint64_t extraU, uint64_t extraV,
                                                 std::vector<uint8_t>& storage);
// Knot refinement: inserts the ascending knots into direction 1 (u) or 2 (v) of
// the source and writes the refined surface into target, whose counts must be
// the source's plus the new knots. False (target unfinished) for no knots, another
// direction, or knots outside the knot range.
bool InsertKnots(IwGwSurfaceHeader* source, const std::vector<double>& newKnots, int direction,
                 IwGwSurfaceHeader* target);
