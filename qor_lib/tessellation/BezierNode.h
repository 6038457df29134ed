#pragma once

// A display cell: one rational Bezier patch of the face's surface, with its
// control points in the thread's control-point pool. It splits by de Casteljau
// subdivision.

#include "kernel/Bezier.h"
#include "kernel/BezierSurface.h"
#include "tessellation/KdTreeNodes.h"

// A patch over control points somebody else owns (homogeneous, rows of constant
// v with u running fastest).
struct BezierPatch
{
    BasePoint4D<double>* points;
    uint32_t orderU;
    uint32_t orderV;

    uint32_t Count() const { return orderU * orderV; }
};

// A RationalBezierSurface that borrows a patch's points and does not free them.
class BorrowedBezierSurface : public RationalBezierSurface
{
public:
    BorrowedBezierSurface(BasePoint4D<double>* borrowed, uint32_t u, uint32_t v)
    {
        points = borrowed;
        orderU = u;
        orderV = v;
    }
    explicit BorrowedBezierSurface(const BezierPatch& patch)
        : BorrowedBezierSurface(patch.points, patch.orderU, patch.orderV)
    {
    }
    ~BorrowedBezierSurface() { points = nullptr; }
    BorrowedBezierSurface(const BorrowedBezierSurface&) = delete;
    BorrowedBezierSurface& operator=(const BorrowedBezierSurface&) = delete;
};

// Stack room for the points of one patch of any order, left uninitialised: a
// split writes every point it reads.
struct PatchScratch
{
    BasePoint4D<double>* Points() { return reinterpret_cast<BasePoint4D<double>*>(bytes); }

    alignas(BasePoint4D<double>) unsigned char bytes[sizeof(BasePoint4D<double>) * c_MaxBezierOrder *
                                                     c_MaxBezierOrder];
};

// The net's legs at one corner of a patch, as its corner normal measured them: along +u and +v, turned
// outwards at a maximum side. They are the boundary polygons' end legs there, which the subdivision's
// test reads again right after the cut, so a cut hands them on instead of the test dividing the same
// points twice. corner is 0 or 3, or c_NoCorner when none are known for the patch's points.
struct CornerLegs
{
    static constexpr int c_NoCorner = -1;

    int corner = c_NoCorner;
    BasePoint3D<double> alongU;
    BasePoint3D<double> alongV;
};

class BezierNode : public SurfaceNode
{
public:
    // A new cell from the pool with a copy of the patch's points in the
    // control-point pool; its corner normals are not yet set.
    static BezierNode* Create(MemoryPool<BezierNode>& nodePool, MemoryPool<BasePoint4D<double>>& pointPool,
                              const RationalBezierSurface& source, UVKdTreeNode* parentNode);

    void Evaluate(double u, double v, BasePoint3D<double>& point) override;
    void Evaluate(double u, double v, BasePoint3D<double>& point, BasePoint3D<double>& normal) override;
    void EvaluateCorner(unsigned corner, BasePoint3D<double>& point, BasePoint3D<double>& normal) override;
    SurfaceNode* Split(SplitNode* parent, SplitDir_Type dir, double t, UVKdTree& tree) override;

    MemoryPool<BezierNode>* pool;
    BezierPatch patch;
    // Unit normals at corners 0 and 3, or (0, 0, 0) when none could be found.
    BasePoint3D<double> cornerNormal0;
    BasePoint3D<double> cornerNormal3;
    // Known for the cell's points as its last cut left them.
    CornerLegs legs;
};

// Halves a patch at t along dir: low and high receive the halves' points (low may be the patch's own),
// lowNormal3 and highNormal0 the normals at the corners the cut makes, from the patch's corner normals
// where the halves have none, and lowLegs and highLegs the legs measured there.
void SplitBezierPatch(const BezierPatch& patch, SplitDir_Type dir, double t, BasePoint4D<double>* low,
                      BasePoint4D<double>* high, BasePoint3D<double> normal0, BasePoint3D<double> normal3,
                      BasePoint3D<double>& lowNormal3, BasePoint3D<double>& highNormal0, CornerLegs& lowLegs,
                      CornerLegs& highLegs);

// The unit normal at a patch corner, oriented as ∂u × ∂v, from the control net;
// across a collapsed corner edge the evaluated surface's normal. False when none
// can be found.
bool EvaluateCornerNormal(const RationalBezierSurface& patch, int corner, BasePoint3D<double>& normal);
