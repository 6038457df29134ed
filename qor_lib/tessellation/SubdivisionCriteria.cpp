// The refinement of a face's kd-tree: every cell is tested and, when it is not
// flat enough, cut in two at the middle of its domain, and both halves are tested
// in turn.

#include "tessellation/SubdivisionCriteria.h"

#include "kernel/LinearizeBezier.h"
#include "tessellation/UVKdTree.h"

#include <cmath>

namespace
{
constexpr uint64_t c_BezierDepthLimit = 10;
constexpr uint64_t c_BezierScreenDepthLimit = 20;
constexpr double c_LegLengthSqMin = 1e-18;
constexpr double c_InflectionLimit = 1e-12;

BasePoint3D<double> NetPoint(const BezierPatch& patch, uint32_t i, uint32_t j)
{
    return patch.points[j * patch.orderU + i].Dehomogenize();
}

// Whether the polygon from the first to the last point (stride apart) turns by
// more than the surface angle between its first and its last leg. Degenerate legs pass.
bool BoundaryTurns(const BezierPatch& patch, bool alongU, uint32_t line, double cosSq)
{
    const uint32_t n = alongU ? patch.orderU : patch.orderV;
    auto at = [&](uint32_t k) { return alongU ? NetPoint(patch, k, line) : NetPoint(patch, line, k); };
    const BasePoint3D<double> a = at(1) - at(0);
    const BasePoint3D<double> b = at(n - 1) - at(n - 2);
    const double aa = a.LengthSq();
    const double bb = b.LengthSq();
    if (aa < c_LegLengthSqMin || bb < c_LegLengthSqMin)
    {
        return false;
    }
    const double dot = a.Dot(b);
    return dot * std::abs(dot) < aa * bb * cosSq;
}

// Whether the polygon turns in opposite senses at its two ends (or not at one of them).
bool HasInflection(const BezierPatch& patch, bool alongU, uint32_t line)
{
    const uint32_t n = alongU ? patch.orderU : patch.orderV;
    auto at = [&](uint32_t k) { return alongU ? NetPoint(patch, k, line) : NetPoint(patch, line, k); };
    const BasePoint3D<double> a = at(1) - at(0);
    const BasePoint3D<double> c = at(n - 2) - at(1);
    const BasePoint3D<double> b = at(n - 1) - at(n - 2);
    return a.Cross(c).Dot(c.Cross(b)) < c_InflectionLimit;
}

// The perpendicular distance on screen of the middle point from the chord; ends
// closer than 1e-12 pass.
bool WithinOnScreen(const BasePoint2D<double>& start, const BasePoint2D<double>& middle,
                    const BasePoint2D<double>& end, double tolerance)
{
    const BasePoint2D<double> chord = end - start;
    const double lengthSq = chord.LengthSq();
    if (lengthSq < 1e-24)
    {
        return true;
    }
    const double cross = chord.Cross(middle - start);
    return cross * cross <= tolerance * tolerance * lengthSq;
}

// The split direction no test chose: across the parent's cut, or across the
// longer side of a lone cell.
SplitDir_Type DefaultDirection(const SurfaceNode* cell)
{
    if (cell->parent != nullptr)
    {
        return SplitDir_Type(1 - static_cast<const SplitNode*>(cell->parent)->dir);
    }
    const UVDomain& d = cell->domain;
    return (d.uMax - d.uMin) > (d.vMax - d.vMin) ? SplitDir_U : SplitDir_V;
}
} // namespace

bool TestIsInScreenSpaceTolerance(const RationalBezierSurface& patch, const LinearizeScreenInfo* info,
                                  bool& splitU, bool& splitV)
{
    splitU = false;
    splitV = false;
    const uint32_t nu = patch.orderU;
    const uint32_t nv = patch.orderV;
    BasePoint3D<double> points[9];
    for (int j = 0; j < 3; ++j)
    {
        for (int i = 0; i < 3; ++i)
        {
            BasePoint3D<double>& p = points[3 * j + i];
            if (i != 1 && j != 1)
            {
                p = patch.points[(j == 0 ? 0 : (nv - 1) * nu) + (i == 0 ? 0 : nu - 1)].Dehomogenize();
            }
            else
            {
                patch.Evaluate(0.5 * i, 0.5 * j, p);
            }
        }
    }
    const ViewVolume& volume = info->view->GetViewVolume();
    if (volume.perspective)
    {
        const BasePlane<double>& nearPlane = volume.planes[ViewVolume::c_NearPlane];
        for (const BasePoint3D<double>& p : points)
        {
            if (nearPlane.Value(p) < 0)
            {
                return true;
            }
        }
    }
    BasePoint2D<double> screen[9];
    info->view->ProjectPointsToScreen(9, points, screen);
    const double tolerance = info->tolerance;
    bool rowsWithin = true;
    for (int j = 0; j < 3 && rowsWithin; ++j)
    {
        rowsWithin = WithinOnScreen(screen[3 * j], screen[3 * j + 1], screen[3 * j + 2], tolerance);
    }
    bool columnsWithin = true;
    for (int i = 0; i < 3 && columnsWithin; ++i)
    {
        columnsWithin = WithinOnScreen(screen[i], screen[i + 3], screen[i + 6], tolerance);
    }
    splitU = !rowsWithin && columnsWithin;
    splitV = rowsWithin && !columnsWithin;
    return rowsWithin && columnsWithin;
}

void UVKdTree::Subdivide()
{
    if (root == nullptr)
    {
        return;
    }
    if (root->kind == 1)
    {
        RecursiveSubdivideSplitNode(static_cast<SplitNode*>(root));
    }
    else
    {
        RecursiveSubdivideSrfNode(static_cast<SurfaceNode*>(root));
    }
}

void UVKdTree::RecursiveSubdivideSplitNode(SplitNode* node)
{
    for (;;)
    {
        if (node->low->kind == 1)
        {
            RecursiveSubdivideSplitNode(static_cast<SplitNode*>(node->low));
        }
        else
        {
            RecursiveSubdivideSrfNode(static_cast<SurfaceNode*>(node->low));
        }
        if (node->high->kind != 1)
        {
            RecursiveSubdivideSrfNode(static_cast<SurfaceNode*>(node->high));
            return;
        }
        node = static_cast<SplitNode*>(node->high);
    }
}

void UVKdTree::RecursiveSubdivideSrfNode(SurfaceNode* cell)
{
    RecursiveSubdivideSrfNode(static_cast<BezierNode*>(cell));
}

void UVKdTree::RecursiveSubdivideSrfNode(BezierNode* cell)
{
    constexpr BasePoint3D<double> zero{0, 0, 0};
    if (cell->cornerNormal0 == zero || cell->cornerNormal3 == zero)
    {
        return;
    }
    const BezierPatch& patch = cell->patch;
    const uint32_t n = patch.orderU;
    const uint32_t m = patch.orderV;
    bool split = cell->cornerNormal0.Dot(cell->cornerNormal3) <= srfAngleCos;
    SplitDir_Type dir = DefaultDirection(cell);
    split = split || BoundaryTurns(patch, true, 0, srfAngleCosSq) ||
            BoundaryTurns(patch, true, m - 1, srfAngleCosSq) || BoundaryTurns(patch, false, 0, srfAngleCosSq) ||
            BoundaryTurns(patch, false, n - 1, srfAngleCosSq);
    if (!split && doDetailedInflections)
    {
        if (n >= 4 && (uint64_t(1) << cell->uSplitCount) <= n - 2 &&
            (HasInflection(patch, true, 0) || HasInflection(patch, true, m - 1)))
        {
            split = true;
            dir = SplitDir_U;
        }
        else if (m >= 4 && (uint64_t(1) << cell->vSplitCount) <= m - 2 &&
                 (HasInflection(patch, false, 0) || HasInflection(patch, false, n - 1)))
        {
            split = true;
            dir = SplitDir_V;
        }
    }
    if (!split && screenInfo != nullptr)
    {
        bool splitU = false, splitV = false;
        split = !TestIsInScreenSpaceTolerance(BorrowedBezierSurface(patch), screenInfo, splitU, splitV);
        if (splitU)
        {
            dir = SplitDir_U;
        }
        else if (splitV)
        {
            dir = SplitDir_V;
        }
    }
    if (!split)
    {
        return;
    }
    const UVDomain& d = cell->domain;
    const double middle = dir == SplitDir_U ? 0.5 * (d.uMin + d.uMax) : 0.5 * (d.vMin + d.vMax);
    SplitNode* node = SubdivideSrfNode(cell, dir, 0.5, middle);
    const uint64_t limit = screenInfo != nullptr ? c_BezierScreenDepthLimit : c_BezierDepthLimit;
    if (node != nullptr && depth < limit)
    {
        ++depth;
        RecursiveSubdivideSrfNode(static_cast<BezierNode*>(node->low));
        RecursiveSubdivideSrfNode(static_cast<BezierNode*>(node->high));
        --depth;
    }
}
