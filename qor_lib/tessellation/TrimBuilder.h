#pragma once

// Trim loops cut into the leaf cells of a face's kd-tree: each loop is walked
// point by point from cell to cell; where the straight parameter segment
// between two points leaves a cell, a crossing point is made exactly on the
// cell's border and the loop goes on as a new trim segment in the neighbouring
// cell. Points on an edge register in the edge's lists, so that the face on
// the other side of the edge later uses the same mesh vertices.

#include "runtime/Point.h"
#include "tessellation/KdTreeNodes.h"
#include "tessellation/TrimRecords.h"

#include <cstdint>
#include <vector>

class IwCurve;
class IwEdgeuse;
class UVKdTree;

// Sides of a cell a segment enters or leaves by.
enum CellSide : uint32_t
{
    CellSide_None = 0,
    CellSide_Left = 1,
    CellSide_Right = 2,
    CellSide_Bottom = 3,
    CellSide_Top = 4,
};

CellSide OppositeSide(CellSide side);

// The walking state of one loop.
struct TrimBuilder
{
    UVKdTree* tree = nullptr;
    // 0 for the outer loop, 1 for a hole.
    int32_t loopKind = 0;
    TrimSegment* firstSegment = nullptr;
    TrimSegment* currentSegment = nullptr;
    // The edge use being walked and its lists in the face's edge record; null
    // while the loop is being closed.
    IwEdgeuse* edgeuse = nullptr;
    std::vector<double>* splitParams = nullptr;
    std::vector<uint64_t>* trimVertices = nullptr;
    std::vector<double>* trimParams = nullptr;
    // The edge's curve in space while an edge use is walked.
    IwCurve* edgeCurve = nullptr;
    // Crossings interpolate 3D points linearly (display meshing); otherwise a
    // crossing on an edge lies on the edge's curve (export meshing).
    bool linearCrossings = true;
    // The square of the distance within which a crossing takes an end's position.
    double toleranceSq = 0;
    // A point found no cell to go on into and was left out: the loop is not
    // whole, and its face's mesh is wrong there.
    bool failed = false;

    // Adds the loop's next point (normalised parameters; snapping and jitter
    // may move uv).
    void ProcessTrimPoint(BasePoint2D<double>& uv, const BasePoint3D<double>& point, double edgeParam);
    // Closes the loop and lists its segments in their cells.
    void End();

private:
    TrimPoint* NewPoint(const BasePoint2D<double>& uv, const BasePoint3D<double>& point, IwEdgeuse* use,
                        double edgeParam, int64_t index);
    TrimSegment* NewSegment(SurfaceNode* cell);
    // The position of a new entry of the edge's lists, or −1 without an edge use.
    int64_t RecordEdgeParam(double edgeParam);
};

// Clamps the point into the cell and snaps it onto a side within a hundred-
// millionth of the cell's size.
void SnapToEdges(const SurfaceNode* cell, BasePoint2D<double>& uv);
// Moves a point lying on a corner of the cell inside the face's square 2e-9
// along u into the cell, unless it is level with the previous point; true when moved.
bool JitterFromCorner(const UVDomain& cell, BasePoint2D<double>& uv, const BasePoint2D<double>& previous);
