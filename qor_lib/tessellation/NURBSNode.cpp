#include "tessellation/NURBSNode.h"

#include "kernel/Bezier.h"
#include "tessellation/BezierNode.h"
#include "tessellation/NurbsRecord.h"
#include "tessellation/UVKdTree.h"

#include <algorithm>

namespace
{
BasePoint3D<double> Euclidean(const BasePoint4D<double>& p)
{
    return p.w == 0 ? BasePoint3D<double>{p.x, p.y, p.z} : p.Dehomogenize();
}
} // namespace

bool NURBSNode::IsBezier() const
{
    const NurbsRecordView view(surface.header);
    return view.countU == view.degreeU + 1 && view.countV == view.degreeV + 1;
}

void NURBSNode::Evaluate(double u, double v, BasePoint3D<double>& point)
{
    EvaluateNurbsRecord(surface.header, u, v, point, nullptr);
}

const NURBSNode::PatchLayout& NURBSNode::Layout()
{
    if (layout.record != surface.header)
    {
        const NurbsRecordView view(surface.header);
        layout = {surface.header, IsBezier(), view.points, uint32_t(view.countU), uint32_t(view.countV)};
    }
    return layout;
}

void NURBSNode::Evaluate(double u, double v, BasePoint3D<double>& point, BasePoint3D<double>& normal)
{
    const PatchLayout& patchLayout = Layout();
    if (patchLayout.bezier)
    {
        // The patch evaluator also finds normals beside a collapsed edge.
        const BorrowedBezierSurface patch(patchLayout.points, patchLayout.orderU, patchLayout.orderV);
        if (patch.Evaluate(u, v, point, normal))
        {
            return;
        }
    }
    if (!EvaluateNurbsRecord(surface.header, u, v, point, &normal))
    {
        normal = {};
    }
}

void NURBSNode::EvaluateCorner(unsigned corner, BasePoint3D<double>& point, BasePoint3D<double>& normal)
{
    const NurbsRecordView view(surface.header);
    const uint64_t i = (corner & 1) ? view.countU - 1 : 0;
    const uint64_t j = (corner & 2) ? view.countV - 1 : 0;
    const uint64_t ni = (corner & 1) ? i - 1 : i + 1;
    const uint64_t nj = (corner & 2) ? j - 1 : j + 1;
    const BasePoint3D<double> p = Euclidean(view.At(i, j));
    // Edges turned to point along +u and +v.
    const BasePoint3D<double> du = (Euclidean(view.At(ni, j)) - p) * ((corner & 1) ? -1.0 : 1.0);
    const BasePoint3D<double> dv = (Euclidean(view.At(i, nj)) - p) * ((corner & 2) ? -1.0 : 1.0);
    if (du.LengthSq() >= c_ZeroLengthSq && dv.LengthSq() >= c_ZeroLengthSq)
    {
        const BasePoint3D<double> n = du.Cross(dv);
        if (n.LengthSq() >= c_ZeroLengthSq)
        {
            point = p;
            normal = n.Normalized();
            return;
        }
    }
    Evaluate((corner & 1) ? 1.0 : 0.0, (corner & 2) ? 1.0 : 0.0, point, normal);
}

SurfaceNode* NURBSNode::Split(SplitNode* parent, SplitDir_Type dir, double t, UVKdTree& tree)
{
    NURBSNode& upper = tree.AddNURBSNode(parent);
    const PatchLayout& patchLayout = Layout();
    if (patchLayout.bezier)
    {
        // The upper half starts as a copy of the record: the same degrees and
        // knots over the unit square, its points overwritten below.
        upper.surface = CopyNURBSSurface(tree.vars.surfaceBlockPool, surface.header);
        const uint32_t orderU = patchLayout.orderU;
        const uint32_t orderV = patchLayout.orderV;
        PatchScratch scratch;
        BasePoint4D<double>* lowerPoints = scratch.Points();
        {
            const BorrowedBezierSurface source(patchLayout.points, orderU, orderV);
            BorrowedBezierSurface low(lowerPoints, orderU, orderV);
            BorrowedBezierSurface high(upper.Layout().points, orderU, orderV);
            if (dir == SplitDir_V)
            {
                source.SubdivideV(t, low, high);
            }
            else
            {
                source.SubdivideU(t, low, high);
            }
        }
        std::copy_n(lowerPoints, size_t(orderU) * orderV, patchLayout.points);
        return &upper;
    }
    std::vector<double>& uParams = tree.vars.splitParamsU;
    std::vector<double>& vParams = tree.vars.splitParamsV;
    uParams.assign({0.0, 1.0});
    vParams.assign({0.0, 1.0});
    std::vector<double>& cut = dir == SplitDir_U ? uParams : vParams;
    cut.insert(cut.begin() + 1, t);
    NurbsRecord pieces[2];
    tree.SplitSurfaceFast(surface.header, uParams, vParams, nullptr, pieces);
    if (!pieces[0] || !pieces[1])
    {
        pieces[0].Release();
        pieces[1].Release();
        return nullptr;
    }
    surface.Release();
    surface = pieces[0];
    layout = {};
    upper.surface = pieces[1];
    return &upper;
}
