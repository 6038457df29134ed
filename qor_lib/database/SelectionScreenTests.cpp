#include "database/SelectionScreenTests.h"

#include "database/SelectionViewport.h"
#include "objects/Curve.h"
#include "objects/CurveLinearize.h"

#include <algorithm>
#include <cmath>

namespace
{
// The screen tolerance of selection linearization, in pixels.
constexpr double c_LinearizeTolerance = 4;

LinearizationClipInfo ClipTo(const BasePoint2D<double>& min, const BasePoint2D<double>& max)
{
    LinearizationClipInfo clip;
    clip.corner1 = min;
    clip.corner2 = max;
    return clip;
}

// Some run of the linearization holds a segment (two points).
bool AnySegmentLeft(const LinearizeBuffers& buffers)
{
    const uint64_t count = buffers.points.size();
    for (uint64_t k = 0; k < buffers.breaks.size(); ++k)
    {
        const uint64_t end = k + 1 < buffers.breaks.size() ? buffers.breaks[k + 1] : count;
        if (end >= buffers.breaks[k] + 2)
            return true;
    }
    return false;
}

double Cross(const BasePoint2D<double>& a, const BasePoint2D<double>& b, const BasePoint2D<double>& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Inside(const BasePoint2D<double>& p, const BasePoint2D<double>& min, const BasePoint2D<double>& max)
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

bool PointInTriangle(const BasePoint2D<double>& p, const BasePoint2D<double>* t)
{
    const double d1 = Cross(t[0], t[1], p), d2 = Cross(t[1], t[2], p), d3 = Cross(t[2], t[0], p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

bool SegmentsCross(const BasePoint2D<double>& a, const BasePoint2D<double>& b, const BasePoint2D<double>& c,
                   const BasePoint2D<double>& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool TriangleOverlapsWindow(const BasePoint2D<double>* t, const BasePoint2D<double>& min,
                            const BasePoint2D<double>& max)
{
    const double loX = std::min({t[0].x, t[1].x, t[2].x}), hiX = std::max({t[0].x, t[1].x, t[2].x});
    const double loY = std::min({t[0].y, t[1].y, t[2].y}), hiY = std::max({t[0].y, t[1].y, t[2].y});
    if (hiX < min.x || loX > max.x || hiY < min.y || loY > max.y)
        return false;
    for (int i = 0; i < 3; ++i)
        if (Inside(t[i], min, max))
            return true;
    const BasePoint2D<double> corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
    for (const BasePoint2D<double>& corner : corners)
        if (PointInTriangle(corner, t))
            return true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (SegmentsCross(t[i], t[(i + 1) % 3], corners[j], corners[(j + 1) % 4]))
                return true;
    return false;
}
} // namespace

bool IsPointWithinRadius(const SelectionViewport& viewport, int x, int y, unsigned rSquared,
                         const BasePoint3D<double>& point, unsigned& dSquared)
{
    if (!viewport.IsInFrontOfEye(point, 1e-12))
        return false;
    BasePoint2D<double> screen;
    viewport.GetProjection().ProjectPointsToScreen(1, &point, &screen);
    const double px = std::floor(screen.x + 0.5), py = std::floor(screen.y + 0.5);
    if (!(px >= 0 && px < viewport.GetWidth() && py >= 0 && py < viewport.GetHeight()))
        return false;
    const double dx = x - px, dy = y - py;
    const double distance = dx * dx + dy * dy;
    if (distance >= rSquared)
        return false;
    dSquared = unsigned(distance);
    return true;
}

bool IsPointInsideWindow(const BasePoint3D<double>& point, const SelectionViewport& viewport,
                         const BasePoint2D<double>& min, const BasePoint2D<double>& max)
{
    if (!viewport.IsInFrontOfEye(point, 0))
        return false;
    BasePoint2D<double> screen;
    viewport.GetProjection().ProjectPointsToScreen(1, &point, &screen);
    return Inside(screen, min, max);
}

bool IsCurveContainedInsideWindow(const Curve& curve, const SelectionViewport& viewport,
                                  const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                                  LinearizeBuffers& buffers, WindowHitTestCache& cache)
{
    WindowHitTestCacheEntry& entry = cache[&curve];
    if (!entry.boxKnown)
    {
        entry.boxKnown = true;
        LinearizationClipInfo clip = ClipTo({0, 0}, {double(viewport.GetWidth()), double(viewport.GetHeight())});
        LinearizeCurve(curve, buffers.points, buffers.breaks, c_LinearizeTolerance, viewport.GetProjection(),
                       viewport.GetLineDrawMatrix(), &clip, nullptr);
        // Any part cut away by the viewport's edges means the curve leaves the viewport.
        if (buffers.points.empty() || clip.clipped)
            entry.empty = true;
        else
            entry.box.InitializeToPixelClipSpacePoints(viewport.GetProjection(), buffers.points.data(),
                                                       buffers.points.size());
    }
    return !entry.empty && entry.box.IsContainedByWindow(min, max);
}

bool DoesCurveIntersectWindow(const Curve& curve, const SelectionViewport& viewport,
                              const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                              LinearizeBuffers& buffers)
{
    LinearizationClipInfo clip = ClipTo(min, max);
    LinearizeCurve(curve, buffers.points, buffers.breaks, c_LinearizeTolerance, viewport.GetProjection(),
                   viewport.GetLineDrawMatrix(), &clip, nullptr);
    return AnySegmentLeft(buffers);
}

bool DoAnyLinesIntersectWindow(const BaseLine3D<double>* lines, size_t count, const SelectionViewport& viewport,
                               const BasePoint2D<double>& min, const BasePoint2D<double>& max)
{
    LinearizeBuffers buffers;
    for (size_t i = 0; i < count; ++i)
    {
        BasePoint4D<double> ends[2] = {{lines[i].start.x, lines[i].start.y, lines[i].start.z, 1},
                                       {lines[i].end.x, lines[i].end.y, lines[i].end.z, 1}};
        const RationalBezier line(ends, 2);
        LinearizationClipInfo clip = ClipTo(min, max);
        bool startInside = false, endInside = false;
        buffers.points.clear();
        buffers.breaks.clear();
        LinearizeClipped(line, viewport.GetProjection(), viewport.GetLineDrawMatrix(), c_LinearizeTolerance,
                         buffers.points, buffers.breaks, true, startInside, endInside, &clip, nullptr);
        if (AnySegmentLeft(buffers))
            return true;
    }
    return false;
}

bool MeshListIntersectsWindow(const DisplayMeshList& meshes, const SelectionViewport& viewport,
                              const BasePoint2D<double>& min, const BasePoint2D<double>& max)
{
    for (const DisplayMesh& mesh : meshes)
    {
        for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
        {
            BasePoint3D<double> corners[3];
            bool visible = true;
            for (int k = 0; k < 3; ++k)
            {
                const DisplayMeshVertex& v = mesh.Corner(t, k);
                corners[k] = {v.x, v.y, v.z};
                visible = visible && viewport.IsInFrontOfEye(corners[k], 0);
            }
            if (!visible)
                continue;
            BasePoint2D<double> screen[3];
            viewport.GetProjection().ProjectPointsToScreen(3, corners, screen);
            if (TriangleOverlapsWindow(screen, min, max))
                return true;
        }
    }
    return false;
}
