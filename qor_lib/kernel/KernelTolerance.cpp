#include "kernel/KernelTolerance.h"

#include "kernel/Bezier.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "kernel/KernelAttributes.h"
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"

#include <algorithm>

namespace
{
BoundingBox ToBox(const IwExtent3d& extent)
{
    BoundingBox box;
    if (extent.valid)
    {
        const BasePoint3D<double> corners[2] = {{extent.min.x, extent.min.y, extent.min.z},
                                                {extent.max.x, extent.max.y, extent.max.z}};
        box.Initialize(corners, 2);
    }
    return box;
}

BoundingBox CurveBox(const IwCurve* curve, const IwExtent1d* interval = nullptr)
{
    IwExtent3d extent;
    if (curve)
        curve->CalcBoundingBox(extent, interval);
    return ToBox(extent);
}

// The set rule over the boxes of the curves that have one.
template <class Curves>
double SetTolerance(const Curves& curves, bool perCurve)
{
    std::vector<BoundingBox> boxes;
    BoundingBox all;
    for (const IwCurve* curve : curves)
    {
        const BoundingBox box = CurveBox(curve);
        if (!box.valid)
            continue;
        boxes.push_back(box);
        if (all.valid)
            all.Union(box);
        else
            all = box;
    }
    const double whole = GetRelativeTolerance(all);
    if (!perCurve)
        return whole;
    double result = whole;
    for (const BoundingBox& box : boxes)
    {
        const double own = GetRelativeTolerance(box);
        if (own >= whole * 1e-8)
            result = std::min(result, own);
    }
    return result;
}
}

namespace
{
// The tolerance of the B-rep's tight box without computing it where it cannot matter: the tight
// box holds the vertices and lies inside the edge box and the loose box, and every diagonal from 1
// up to where the size-scaled tolerance passes the model tolerance gives the model tolerance. The
// tight box searches each surface for its extremes, which costs far more than the operations that
// ask; neither the edge box, tried first where it can be had, nor the loose box converts the B-rep
// (the loose box does only where its records cannot tell it). Each box holds the vertices: where
// their box is past that range already, so is every other, and only the tight one tells the tolerance.
double WholeBRepTolerance(const IwBrep& brep)
{
    IwTArray<IwVertex*> vertices;
    brep.GetVertices(vertices);
    std::vector<BasePoint3D<double>> points;
    points.reserve(vertices.GetSize());
    for (const IwVertex* vertex : vertices)
        points.push_back({vertex->GetPoint().x, vertex->GetPoint().y, vertex->GetPoint().z});
    BoundingBox inner;
    inner.Initialize(points.data(), points.size());
    const auto flat = [](double diagonal) { return diagonal <= 50 || diagonal * 1e-5 <= GetTolerance(); };
    if (inner.valid && inner.DiagonalLength() >= 1 && flat(inner.DiagonalLength()))
    {
        const auto flatBox = [&flat](const IwExtent3d& outer) { return flat(ToBox(outer).DiagonalLength()); };
        IwExtent3d outer;
        if (brep.CalcEdgeBoundingBox(outer) == IW_SUCCESS
                ? flatBox(outer)
                : brep.CalcLooseBoundingBox(outer) == IW_SUCCESS && flatBox(outer))
            return GetTolerance();
    }
    IwExtent3d extent;
    if (brep.CalcBoundingBox(extent) != IW_SUCCESS)
        return GetTolerance();
    return GetRelativeTolerance(ToBox(extent));
}
}

double GetRelativeTolerance(const IwBrep* brep, bool useEdges)
{
    if (!brep)
        return GetTolerance();
    return GetRelativeTolerance(brep, useEdges, WholeBRepTolerance(*brep));
}

double GetRelativeTolerance(const IwBrep* brep, bool useEdges, double whole)
{
    if (!brep)
        return GetTolerance();
    if (!useEdges)
        return whole;
    double smallest = whole;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (const IwEdge* edge : edges)
    {
        const double own = GetRelativeTolerance(edge);
        if (own >= whole * 1e-8)
            smallest = std::min(smallest, own);
    }
    return std::min(whole, std::max(whole / 100, smallest));
}

double GetRelativeTolerance(const IwEdge* edge)
{
    if (!edge)
        return GetTolerance();
    auto* trimmed = static_cast<const TrimmedCurveOfEdgeAttribute*>(edge->FindAttribute(TrimmedCurveOfEdgeAttributeID));
    if (trimmed && trimmed->m_curve)
        return GetRelativeTolerance(CurveBox(trimmed->m_curve));
    // Otherwise the edge's stretch of the curve it runs on.
    const IwExtent1d interval = edge->GetInterval();
    return GetRelativeTolerance(CurveBox(edge->GetCurve(), &interval));
}

double GetRelativeTolerance(const IwSurface* surface)
{
    IwExtent3d extent;
    if (!surface || surface->CalcBoundingBox(extent) != IW_SUCCESS)
        return GetTolerance();
    return GetRelativeTolerance(ToBox(extent));
}

double GetRelativeTolerance(const IwCurve* curve)
{
    return GetRelativeTolerance(CurveBox(curve));
}

double GetRelativeTolerance(const RationalBezier& bezier)
{
    return GetRelativeTolerance(bezier.points, bezier.order);
}

double GetRelativeTolerance(const std::vector<IwBSplineCurve*>& curves, bool perCurve)
{
    return SetTolerance(curves, perCurve);
}

double GetRelativeTolerance(const IwTArray<IwCurve*>& curves, bool perCurve)
{
    return SetTolerance(curves, perCurve);
}

double GetRelativeToleranceBySmallestControlPointRow(const IwBSplineSurface* surface)
{
    if (!surface)
        return GetTolerance();
    long countU = 0, countV = 0;
    IwTArray<IwPoint3d> points;
    surface->GetControlPoints(countU, countV, points);
    BoundingBox smallest;
    auto consider = [&](const std::vector<BasePoint3D<double>>& row) {
        BoundingBox box;
        box.Initialize(row.data(), row.size());
        if (box.IsDegenerate())
            return;
        if (!smallest.valid || box.DiagonalLength() < smallest.DiagonalLength())
            smallest = box;
    };
    auto at = [&](long i, long j) {
        const IwPoint3d& p = points[static_cast<std::size_t>(j * countU + i)];
        return BasePoint3D<double>{p.x, p.y, p.z};
    };
    for (long i = 0; i < countU; ++i)
    {
        std::vector<BasePoint3D<double>> row;
        for (long j = 0; j < countV; ++j)
            row.push_back(at(i, j));
        consider(row);
    }
    for (long j = 0; j < countV; ++j)
    {
        std::vector<BasePoint3D<double>> column;
        for (long i = 0; i < countU; ++i)
            column.push_back(at(i, j));
        consider(column);
    }
    return smallest.valid ? GetRelativeTolerance(smallest) : GetTolerance();
}
