#pragma once

// The nodes of a face's kd-tree over the normalised parameter square: split
// nodes record where a cell was cut; cells (the leaves) evaluate their part of
// the surface, split themselves in two and know their neighbours along each side
// and around each corner.
//
// Corners are numbered by bits (bit 0 u, bit 1 v): 0 (uMin, vMin), 1 (uMax,
// vMin), 2 (uMin, vMax), 3 (uMax, vMax). Side lists come in the order left, top,
// right, bottom.

#include "runtime/Point.h"
#include "tessellation/MemoryPool.h"

#include <cstdint>

class UVKdTree;
class SurfaceNode;
struct TrimSegment;
struct TrimRegion;

struct UVDomain
{
    double uMin = 0;
    double vMin = 0;
    double uMax = 0;
    double vMax = 0;
};

// 0: cut at a constant u (the halves lie side by side in u); 1: at a constant v.
enum SplitDir_Type : int32_t
{
    SplitDir_U = 0,
    SplitDir_V = 1,
};

enum NeighborSide : int
{
    Side_Left = 0,
    Side_Top = 1,
    Side_Right = 2,
    Side_Bottom = 3,
};

struct UVKdTreeNode
{
    UVKdTreeNode* parent;
    // 1 split node, 0 cell.
    int32_t kind;
    UVDomain domain;
};

struct SplitNode : UVKdTreeNode
{
    MemoryPool<SplitNode>* pool;
    // The halves with the smaller and the larger parameter.
    UVKdTreeNode* low;
    UVKdTreeNode* high;
    SplitDir_Type dir;
    // The normalised parameter of the cut.
    double split;
};

// One entry of a cell's side list; entries come in twin pairs: A's left list
// holds B exactly when B's right list holds A (and likewise top and bottom).
struct NeighborListNode
{
    MemoryPool<NeighborListNode>* pool;
    NeighborListNode* next;
    NeighborListNode* twin;
    SurfaceNode* neighbor;
};

// A cell. Cells live in pools or in the tree's own list and are destroyed as
// their concrete type, never through this base.
class SurfaceNode : public UVKdTreeNode
{
public:
    // Local parameters in [0, 1]² over the cell.
    virtual void Evaluate(double u, double v, BasePoint3D<double>& point) = 0;
    virtual void Evaluate(double u, double v, BasePoint3D<double>& point, BasePoint3D<double>& normal) = 0;
    virtual void EvaluateCorner(unsigned corner, BasePoint3D<double>& point, BasePoint3D<double>& normal) = 0;
    // Cuts the cell at local parameter t: this cell keeps the lower half and the
    // new cell (returned) gets the upper half; null when the cell cannot be cut.
    virtual SurfaceNode* Split(SplitNode* parent, SplitDir_Type dir, double t, UVKdTree& tree) = 0;

    // An unlinked cell without trim data or vertices.
    void InitializeCell(UVKdTreeNode* parentNode);

    NeighborListNode* neighbors[4];
    // For each corner the three cells with a corner at exactly that point,
    // counter-clockwise around it: corner 0 {left, diagonal, below}; 1 {below,
    // diagonal, right}; 2 {above, diagonal, left}; 3 {right, diagonal, above}.
    SurfaceNode* cornerNeighbors[4][3];
    int64_t cornerVertex[4];
    int64_t centerVertex;
    TrimSegment* trimSegments;
    TrimRegion* trimRegions;
    bool isActive;
    // Cuts at constant u and at constant v in the cell's history.
    uint64_t uSplitCount;
    uint64_t vSplitCount;

protected:
    SurfaceNode() = default;
    ~SurfaceNode() = default;
};
