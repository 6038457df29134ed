#include "tessellation/BezierNode.h"

#include "tessellation/UVKdTree.h"

#include <algorithm>

namespace
{
constexpr BasePoint3D<double> c_NoNormal{0, 0, 0};

// Corner parameters of a patch by corner number (bit 0 u, bit 1 v).
constexpr double c_CornerU[4] = {0, 1, 0, 1};
constexpr double c_CornerV[4] = {0, 0, 1, 1};

BasePoint3D<double> PatchPoint(const RationalBezierSurface& patch, uint32_t i, uint32_t j)
{
    return patch.points[j * patch.orderU + i].Dehomogenize();
}

// The library's functions can be interposed, so the compiler inlines none of them: the split calls
// this internal form, which it inlines.
bool CornerNormal(const RationalBezierSurface& patch, int corner, BasePoint3D<double>& normal,
                  CornerLegs& legs)
{
    const uint32_t lastU = patch.orderU - 1;
    const uint32_t lastV = patch.orderV - 1;
    const uint32_t i = (corner & 1) ? lastU : 0;
    const uint32_t j = (corner & 2) ? lastV : 0;
    const BasePoint3D<double> p = PatchPoint(patch, i, j);
    // Edges along +u and +v: at a maximum side the edge runs inwards, so it is turned.
    const BasePoint3D<double> du =
        (corner & 1) ? p - PatchPoint(patch, i - 1, j) : PatchPoint(patch, i + 1, j) - p;
    const BasePoint3D<double> dv =
        (corner & 2) ? p - PatchPoint(patch, i, j - 1) : PatchPoint(patch, i, j + 1) - p;
    legs = {corner, du, dv};
    if (du.LengthSq() < c_ZeroLengthSq || dv.LengthSq() < c_ZeroLengthSq)
    {
        BasePoint3D<double> point;
        return patch.Evaluate(c_CornerU[corner], c_CornerV[corner], point, normal);
    }
    normal = du.Cross(dv);
    normal.Normalize();
    return true;
}
} // namespace

bool EvaluateCornerNormal(const RationalBezierSurface& patch, int corner, BasePoint3D<double>& normal)
{
    CornerLegs legs;
    return CornerNormal(patch, corner, normal, legs);
}

BezierNode* BezierNode::Create(MemoryPool<BezierNode>& nodePool, MemoryPool<BasePoint4D<double>>& pointPool,
                               const RationalBezierSurface& source, UVKdTreeNode* parentNode)
{
    const uint64_t count = uint64_t(source.orderU) * source.orderV;
    BasePoint4D<double>* points = pointPool.Allocate(count);
    BezierNode* node = new (nodePool.Allocate(1)) BezierNode();
    node->InitializeCell(parentNode);
    node->pool = &nodePool;
    node->patch = {points, source.orderU, source.orderV};
    std::copy_n(source.points, count, points);
    node->cornerNormal0 = c_NoNormal;
    node->cornerNormal3 = c_NoNormal;
    node->legs = {};
    return node;
}

void BezierNode::Evaluate(double u, double v, BasePoint3D<double>& point)
{
    BorrowedBezierSurface(patch).Evaluate(u, v, point);
}

void BezierNode::Evaluate(double u, double v, BasePoint3D<double>& point, BasePoint3D<double>& normal)
{
    BorrowedBezierSurface(patch).Evaluate(u, v, point, normal);
}

void BezierNode::EvaluateCorner(unsigned corner, BasePoint3D<double>& point, BasePoint3D<double>& normal)
{
    const uint32_t index =
        ((corner & 2) ? (patch.orderV - 1) * patch.orderU : 0) + ((corner & 1) ? patch.orderU - 1 : 0);
    point = patch.points[index].Dehomogenize();
    if (corner == 0)
    {
        normal = cornerNormal0;
    }
    else if (corner == 3)
    {
        normal = cornerNormal3;
    }
    else if (!EvaluateCornerNormal(BorrowedBezierSurface(patch), int(corner), normal))
    {
        normal = c_NoNormal;
    }
}

namespace
{
// Both corner normals are inlined, each for its own corner.
[[gnu::flatten]] void SplitPatch(const BezierPatch& patch, SplitDir_Type dir, double t,
                                 BasePoint4D<double>* low, BasePoint4D<double>* high,
                                 BasePoint3D<double> normal0, BasePoint3D<double> normal3,
                                 BasePoint3D<double>& lowNormal3, BasePoint3D<double>& highNormal0,
                                 CornerLegs& lowLegs, CornerLegs& highLegs)
{
    BorrowedBezierSurface source(patch);
    BorrowedBezierSurface lowHalf(low, patch.orderU, patch.orderV);
    BorrowedBezierSurface highHalf(high, patch.orderU, patch.orderV);
    if (dir == SplitDir_V)
    {
        source.SubdivideV(t, lowHalf, highHalf);
    }
    else
    {
        source.SubdivideU(t, lowHalf, highHalf);
    }
    if (!CornerNormal(lowHalf, 3, lowNormal3, lowLegs))
    {
        lowNormal3 = normal0;
    }
    if (!CornerNormal(highHalf, 0, highNormal0, highLegs))
    {
        highNormal0 = normal3;
    }
}
} // namespace

void SplitBezierPatch(const BezierPatch& patch, SplitDir_Type dir, double t, BasePoint4D<double>* low,
                      BasePoint4D<double>* high, BasePoint3D<double> normal0, BasePoint3D<double> normal3,
                      BasePoint3D<double>& lowNormal3, BasePoint3D<double>& highNormal0, CornerLegs& lowLegs,
                      CornerLegs& highLegs)
{
    SplitPatch(patch, dir, t, low, high, normal0, normal3, lowNormal3, highNormal0, lowLegs, highLegs);
}

SurfaceNode* BezierNode::Split(SplitNode* parent, SplitDir_Type dir, double t, UVKdTree& tree)
{
    const uint32_t count = patch.Count();
    BasePoint4D<double>* upperPoints = tree.vars.controlPointPool.Allocate(count);
    // Not value-initialised: InitializeCell and the lines below set every field (a planned cut's corner
    // normal 0 is set by the plan's replay before anything reads it), and zeroing the whole node first
    // cost more than InitializeCell on every cut.
    BezierNode* upper = new (pool->Allocate(1)) BezierNode;
    upper->InitializeCell(parent);
    upper->pool = pool;
    upper->patch = {upperPoints, patch.orderU, patch.orderV};
    upper->cornerNormal3 = cornerNormal3;
    if (tree.cellPointsPlanned)
    {
        // The plan's replay copies in points that no test reads again.
        legs = {};
        upper->legs = {};
    }
    else
    {
        SplitPatch(patch, dir, t, patch.points, upperPoints, cornerNormal0, cornerNormal3, cornerNormal3,
                   upper->cornerNormal0, legs, upper->legs);
    }
    return upper;
}
