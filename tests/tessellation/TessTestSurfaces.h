#pragma once

// Patches, cell grids and kernel surfaces for the tessellation tests.

#include "kernel/BezierSurface.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/NLib.h"
#include "tessellation/UVKdTree.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// A non-rational patch whose control point (i, j) is at(i, j).
inline RationalBezierSurface Patch(uint32_t orderU, uint32_t orderV,
                                   const std::function<BasePoint3D<double>(uint32_t, uint32_t)>& at)
{
    RationalBezierSurface patch;
    patch.Allocate(orderU, orderV);
    for (uint32_t j = 0; j < orderV; ++j)
    {
        for (uint32_t i = 0; i < orderU; ++i)
        {
            const BasePoint3D<double> p = at(i, j);
            patch.points[j * orderU + i] = {p.x, p.y, p.z, 1};
        }
    }
    return patch;
}

// A flat patch of the given orders over the unit square in the xy plane.
inline RationalBezierSurface FlatPatch(uint32_t orderU, uint32_t orderV)
{
    return Patch(orderU, orderV,
                 [&](uint32_t i, uint32_t j) {
                     return BasePoint3D<double>{double(i) / (orderU - 1), double(j) / (orderV - 1), 0};
                 });
}

// Flat bilinear cells on a grid of the given parameters, linked into the tree.
inline std::vector<SurfaceNode*> FlatGrid(UVKdTree& tree, const std::vector<double>& u,
                                          const std::vector<double>& v)
{
    std::vector<SurfaceNode*> cells;
    const RationalBezierSurface patch = FlatPatch(2, 2);
    for (size_t j = 0; j + 1 < v.size(); ++j)
    {
        for (size_t i = 0; i + 1 < u.size(); ++i)
        {
            BezierNode* cell =
                BezierNode::Create(tree.vars.bezierNodePool, tree.vars.controlPointPool, patch, nullptr);
            cell->cornerNormal0 = cell->cornerNormal3 = {0, 0, 1};
            cells.push_back(cell);
        }
    }
    tree.InitializeFromSurfaces(u.size(), v.size(), u.data(), v.data(), cells);
    return cells;
}

// A clamped uniform B-spline surface over [0, 1]² with control point (i, j) at at(i, j).
inline std::unique_ptr<IwBSplineSurface>
KernelSurface(long nu, long nv, long degree, const std::function<BasePoint3D<double>(long, long)>& at)
{
    NLibSurface record;
    record.countU = nu;
    record.countV = nv;
    record.degreeU = record.degreeV = degree;
    const auto knots = [degree](long n)
    {
        std::vector<double> k(size_t(n + degree + 1));
        for (size_t i = 0; i < k.size(); ++i)
        {
            k[i] = std::clamp(double(long(i) - degree) / double(n - degree), 0.0, 1.0);
        }
        return k;
    };
    record.knotsU = knots(nu);
    record.knotsV = knots(nv);
    for (long j = 0; j < nv; ++j)
    {
        for (long i = 0; i < nu; ++i)
        {
            const BasePoint3D<double> p = at(i, j);
            record.points.insert(record.points.end(), {p.x, p.y, p.z, 1.0});
        }
    }
    return std::unique_ptr<IwBSplineSurface>(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record));
}

inline MeshSettings AngleSettings(double srfAngleDegrees, bool detailedInflections = false)
{
    return MeshSettings{10, srfAngleDegrees, detailedInflections, true};
}

// The leaves under a node, low side first.
inline void CollectCells(UVKdTreeNode* node, std::vector<SurfaceNode*>& cells)
{
    if (node == nullptr)
    {
        return;
    }
    if (node->kind == 1)
    {
        CollectCells(static_cast<SplitNode*>(node)->low, cells);
        CollectCells(static_cast<SplitNode*>(node)->high, cells);
        return;
    }
    cells.push_back(static_cast<SurfaceNode*>(node));
}
