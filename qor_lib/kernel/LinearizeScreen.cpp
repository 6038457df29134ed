#include "kernel/LinearizeScreen.h"

#include <algorithm>
#include <cassert>

bool g_UseOpenGLClipSpace = false;

namespace
{
using Point2 = BasePoint2D<double>;
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

// The largest depth deviation tolerated on spans longer than 15 pixels.
double s_MaxZDiff = 0.01;
// The near end of the visible depth range.
double s_ClipSpaceZMin = 0;

// Spans shorter than this (squared, in pixels) are not refined for depth.
constexpr double c_DepthCheckLengthSq = 15.0 * 15.0;
constexpr uint32_t c_MaxDepth = 14;

// Outcode bits: one per clip boundary that a point lies beyond.
constexpr uint32_t c_OutNear = 1;
constexpr uint32_t c_OutFar = 2;
constexpr uint32_t c_OutLeft = 4;
constexpr uint32_t c_OutRight = 8;
constexpr uint32_t c_OutBottom = 16;
constexpr uint32_t c_OutTop = 32;

struct RecursiveLinearizeByScreenDeviationParams
{
    uint32_t order;
    double toleranceSq;
    Buffer<Point3>& points;
    Point4* scratch;
    uint32_t maxDepth = c_MaxDepth;
};

struct RecursiveLinearizeClippedByScreenDeviationParams : RecursiveLinearizeByScreenDeviationParams
{
    Buffer<uint64_t>& breaks;
    double xMin, xMax, yMin, yMax;
    bool clipped = false;
    Point4 previous;
    uint32_t previousCode = 0;
};

Point4 Lerp(const Point4& a, const Point4& b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
}

// Whether the span from start to end, whose curve midpoint is middle, leaves its
// chord by more than the tolerance on screen or, when long, in depth.
bool NeedsSplit(const RecursiveLinearizeByScreenDeviationParams& params, const Point3& start,
                const Point3& middle, const Point3& end)
{
    const Point2 offset{(start.x + end.x) / 2 - middle.x, (start.y + end.y) / 2 - middle.y};
    if (offset.LengthSq() > params.toleranceSq)
    {
        return true;
    }
    const Point2 chord{end.x - start.x, end.y - start.y};
    return chord.LengthSq() > c_DepthCheckLengthSq && std::abs((start.z + end.z) / 2 - middle.z) > s_MaxZDiff;
}

// Whether a span split at its middle must be split again without testing: the
// first level of a cubic, whose legs may be parallel while it turns in between, and
// a few levels of high orders, whose control polygon says little about the curve.
bool IsForcedSplit(uint32_t order, uint32_t depth)
{
    return order == 4 ? depth == 0 : order >= 5 && (uint64_t(1) << depth) < order - 3;
}

// Appends the interior points of a span in pixel clip space. Every final segment
// is half of a flat span: a flat span still contributes its midpoint.
void RecursiveLinearizeByScreenDeviation(RecursiveLinearizeByScreenDeviationParams& params,
                                         const Point4* controlPoints, uint32_t depth)
{
    const uint32_t order = params.order;
    Point4 left[c_MaxBezierOrder], right[c_MaxBezierOrder];
    SubdivideBezierAtMiddle(controlPoints, order, left, right, params.scratch);
    const Point3 middle = right[0].Dehomogenize();
    const bool split =
        IsForcedSplit(order, depth) ||
        NeedsSplit(params, controlPoints[0].Dehomogenize(), middle, controlPoints[order - 1].Dehomogenize());
    if (split && depth + 1 < params.maxDepth)
    {
        RecursiveLinearizeByScreenDeviation(params, left, depth + 1);
        params.points.push_back(middle);
        RecursiveLinearizeByScreenDeviation(params, right, depth + 1);
        return;
    }
    params.points.push_back(middle);
}

void LinearizeProjected(RecursiveLinearizeByScreenDeviationParams& params, const Point4* projected,
                        bool includeStart)
{
    if (includeStart)
    {
        params.points.push_back(projected[0].Dehomogenize());
    }
    if (params.order > 2)
    {
        RecursiveLinearizeByScreenDeviation(params, projected, 0);
    }
    params.points.push_back(projected[params.order - 1].Dehomogenize());
}

// The control points in pixel clip space, homogeneous.
void Project(const RationalBezier& bezier, const BaseMatrix<double>& lineData,
             const BaseMatrix<double>* transform, Point4* projected)
{
    for (uint32_t i = 0; i < bezier.order; ++i)
    {
        projected[i] =
            lineData.Transform(transform ? transform->Transform(bezier.points[i]) : bezier.points[i]);
    }
}

uint32_t Outcode(const RecursiveLinearizeClippedByScreenDeviationParams& params, const Point4& p)
{
    uint32_t code = 0;
    code |= p.z < s_ClipSpaceZMin * p.w ? c_OutNear : 0;
    code |= p.z > p.w ? c_OutFar : 0;
    code |= p.x < params.xMin * p.w ? c_OutLeft : 0;
    code |= p.x > params.xMax * p.w ? c_OutRight : 0;
    code |= p.y < params.yMin * p.w ? c_OutBottom : 0;
    code |= p.y > params.yMax * p.w ? c_OutTop : 0;
    return code;
}

// The bits that every point's outcode has: nonzero when the convex hull, and so the
// span, lies wholly outside one boundary.
uint32_t CommonOutcode(const RecursiveLinearizeClippedByScreenDeviationParams& params, const Point4* points,
                       uint32_t count)
{
    uint32_t common = ~0u;
    for (uint32_t i = 0; i < count && common; ++i)
    {
        common &= Outcode(params, points[i]);
    }
    return common;
}

// The parameter along a → b at which the coordinate reaches the boundary; 0 for a
// segment parallel to it.
double BoundaryParam(double boundary, double a, double b)
{
    return b == a ? 0 : (boundary - a) / (b - a);
}

// Adds one homogeneous polyline point, cutting the segment from the previous point
// to the clip volume and starting a new run where it re-enters.
void ProcessPoint(RecursiveLinearizeClippedByScreenDeviationParams& params, const Point4& point)
{
    const uint32_t code = Outcode(params, point);
    const uint32_t previousCode = params.previousCode;
    if (code & previousCode)
    {
        params.clipped = true;
    }
    else if ((code | previousCode) == 0)
    {
        params.points.push_back(point.Dehomogenize());
    }
    else
    {
        Point3 a = params.previous.Dehomogenize();
        Point3 b = point.Dehomogenize();
        uint32_t codeA = previousCode, codeB = code;
        if ((codeA | codeB) & c_OutNear)
        {
            // Cut at the near plane in homogeneous form, so that nothing behind the
            // eye is projected through it.
            const Point4& h1 = params.previous;
            const double d1 = h1.z - s_ClipSpaceZMin * h1.w;
            const double d2 = point.z - s_ClipSpaceZMin * point.w;
            const Point4 cut = Lerp(h1, point, d1 / (d1 - d2));
            Point3 onNear = cut.Dehomogenize();
            onNear.z = s_ClipSpaceZMin;
            const uint32_t cutCode = Outcode(params, cut) & ~c_OutNear;
            if (codeA & c_OutNear)
            {
                a = onNear;
                codeA = cutCode;
            }
            else
            {
                b = onNear;
                codeB = cutCode;
            }
        }
        double tIn = 0, tOut = 1;
        if (codeA)
        {
            const double far = BoundaryParam(1, a.z, b.z);
            tIn = std::max({0.0, codeA & c_OutLeft ? BoundaryParam(params.xMin, a.x, b.x) : 0,
                            codeA & c_OutRight ? BoundaryParam(params.xMax, a.x, b.x) : 0,
                            codeA & c_OutBottom ? BoundaryParam(params.yMin, a.y, b.y) : 0,
                            codeA & c_OutTop ? BoundaryParam(params.yMax, a.y, b.y) : 0,
                            (codeA & c_OutFar) && far > 0 ? far : 0});
        }
        if (codeB)
        {
            const double far = BoundaryParam(1, a.z, b.z);
            tOut = std::min({1.0, codeB & c_OutLeft ? BoundaryParam(params.xMin, a.x, b.x) : 1,
                             codeB & c_OutRight ? BoundaryParam(params.xMax, a.x, b.x) : 1,
                             codeB & c_OutBottom ? BoundaryParam(params.yMin, a.y, b.y) : 1,
                             codeB & c_OutTop ? BoundaryParam(params.yMax, a.y, b.y) : 1,
                             (codeB & c_OutFar) && far < 1 ? far : 1});
        }
        if (previousCode == 0)
        {
            params.points.push_back(a + (b - a) * tOut);
        }
        else if (code == 0)
        {
            params.breaks.push_back(params.points.size());
            params.points.push_back(a + (b - a) * tIn);
            params.points.push_back(b);
        }
        else if (tIn < tOut)
        {
            params.breaks.push_back(params.points.size());
            params.points.push_back(a + (b - a) * tIn);
            params.points.push_back(a + (b - a) * tOut);
        }
        params.clipped = true;
    }
    params.previous = point;
    params.previousCode = code;
}

// Refines as the unclipped recursion does, but passes every point through the
// clipper and drops halves whose hull lies outside without refining them. A
// dropped half leaves previous outside the same boundary as the next point, so
// the chord between them is cut away.
void RecursiveLinearizeClippedByScreenDeviation(RecursiveLinearizeClippedByScreenDeviationParams& params,
                                                const Point4* controlPoints, uint32_t depth)
{
    const uint32_t order = params.order;
    Point4 left[c_MaxBezierOrder], right[c_MaxBezierOrder];
    SubdivideBezierAtMiddle(controlPoints, order, left, right, params.scratch);
    const bool forced = order >= 4 && (uint64_t(1) << depth) < order - 3;
    if (!forced && !NeedsSplit(params, controlPoints[0].Dehomogenize(), right[0].Dehomogenize(),
                               controlPoints[order - 1].Dehomogenize()))
    {
        ProcessPoint(params, right[0]);
        return;
    }
    const bool deeper = depth + 1 < params.maxDepth;
    if (deeper && !CommonOutcode(params, left, order))
    {
        RecursiveLinearizeClippedByScreenDeviation(params, left, depth + 1);
    }
    ProcessPoint(params, right[0]);
    if (deeper && !CommonOutcode(params, right, order))
    {
        RecursiveLinearizeClippedByScreenDeviation(params, right, depth + 1);
    }
}
} // namespace

void InitLinearizeBezier()
{
    // Set from the flag rather than doubled, so that a second call changes nothing.
    s_MaxZDiff = g_UseOpenGLClipSpace ? 0.02 : 0.01;
    s_ClipSpaceZMin = g_UseOpenGLClipSpace ? -1 : 0;
}

void LinearizeUnclipped(const RationalBezier& bezier, const BaseMatrix<double>& lineData, double tolerance,
                        Buffer<BasePoint3D<double>>& points, bool includeStart,
                        const BaseMatrix<double>* transform)
{
    assert(bezier.IsCurrent());
    Point4 projected[c_MaxBezierOrder], scratch[c_MaxBezierOrder];
    Project(bezier, lineData, transform, projected);
    RecursiveLinearizeByScreenDeviationParams params{bezier.order, tolerance * tolerance, points, scratch};
    LinearizeProjected(params, projected, includeStart);
}

void LinearizeClipped(const RationalBezier& bezier, const ViewProjection& view,
                      const BaseMatrix<double>& lineData, double tolerance,
                      Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks, bool startRun,
                      bool& startInside, bool& endInside, LinearizationClipInfo* clipInfo,
                      const BaseMatrix<double>* transform)
{
    assert(bezier.IsCurrent());
    const uint32_t order = bezier.order;
    Point4 projected[c_MaxBezierOrder], scratch[c_MaxBezierOrder];
    Project(bezier, lineData, transform, projected);

    // The screen position of the pixel clip space origin is the viewport's centre,
    // half its width and height.
    Point2 centre;
    view.PixelClipSpacePointsToScreen(1, &c_Origin, &centre);
    RecursiveLinearizeClippedByScreenDeviationParams params{
        {order, tolerance * tolerance, points, scratch}, breaks, 0, 0, 0, 0, false, {}, 0};
    if (clipInfo)
    {
        const double x1 = clipInfo->corner1.x - centre.x, x2 = clipInfo->corner2.x - centre.x;
        const double y1 = centre.y - clipInfo->corner1.y, y2 = centre.y - clipInfo->corner2.y;
        params.xMin = std::min(x1, x2);
        params.xMax = std::max(x1, x2);
        params.yMin = std::min(y1, y2);
        params.yMax = std::max(y1, y2);
    }
    else
    {
        params.xMax = 1.1 * centre.x;
        params.xMin = -params.xMax;
        params.yMax = 1.1 * centre.y;
        params.yMin = -params.yMax;
    }

    uint32_t any = 0;
    for (uint32_t i = 0; i < order; ++i)
    {
        any |= Outcode(params, projected[i]);
    }
    if (any == 0)
    {
        if (startRun)
        {
            breaks.push_back(points.size());
        }
        LinearizeProjected(params, projected, startRun);
        startInside = endInside = true;
        return;
    }
    if (CommonOutcode(params, projected, order))
    {
        startInside = endInside = false;
        if (clipInfo)
        {
            clipInfo->clipped = true;
        }
        return;
    }

    params.previous = projected[0];
    params.previousCode = Outcode(params, projected[0]);
    startInside = params.previousCode == 0;
    if (startInside && startRun)
    {
        breaks.push_back(points.size());
        points.push_back(projected[0].Dehomogenize());
    }
    if (order > 2)
    {
        RecursiveLinearizeClippedByScreenDeviation(params, projected, 0);
    }
    ProcessPoint(params, projected[order - 1]);
    endInside = Outcode(params, projected[order - 1]) == 0;
    if (params.clipped && clipInfo)
    {
        clipInfo->clipped = true;
    }
}
