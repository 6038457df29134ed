/*
 * Turns spans of geometry into display points and the breaks that divide them into runs.
 * LinearizeBeziers and LinearizePolyline each derive a bounding box, a closed flag and a span
 * visitor from their input, then hand over to LinearizeCurveSpans. That driver classifies the box
 * once: outside the view yields nothing, wholly inside takes the cheaper unclipped path, and
 * anything else is clipped span by span. For a closed curve, clipping can leave the seam in the
 * middle of a visible stretch, which is mended after the last span.
 */
#include "kernel/LinearizeDisplay.h"

#include "kernel/MemoryBuffer.h"
#include "runtime/ScreenBoundingBox.h"

#include <algorithm>

namespace
{
using Point2 = BasePoint2D<double>;
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

// Whether the box lies inside the window, as the screen rectangle of its corners.
bool IsInsideWindow(const BoundingBox& box, const ViewProjection& view, const LinearizationClipInfo& clipInfo)
{
    ScreenBoundingBox screen;
    screen.AddBBox(view, box);
    // The window's corners may come in either order, so they are sorted per axis first.
    const Point2 lo{std::min(clipInfo.corner1.x, clipInfo.corner2.x),
                    std::min(clipInfo.corner1.y, clipInfo.corner2.y)};
    const Point2 hi{std::max(clipInfo.corner1.x, clipInfo.corner2.x),
                    std::max(clipInfo.corner1.y, clipInfo.corner2.y)};
    return screen.IsContainedByWindow(lo, hi);
}

// Continues the last run through the seam into the first run and drops the first
// run, whose points the last run now draws.
void JoinSeam(Buffer<Point3>& points, Buffer<uint64_t>& breaks)
{
    // Needs at least two breaks. Copying starts at 1 because point 0 is the seam point that the
    // last run already ends on. With breaks {0, 4, 9} and 12 points, points 1 to 3 are appended,
    // giving 15 points and breaks {4, 9}; points 0 to 3 stay in the buffer but belong to no run.
    for (uint64_t i = 1; i < breaks[1]; ++i)
    {
        points.push_back(points[i]);
    }
    const uint64_t remaining = breaks.size() - 1;
    MemoryBuffer<uint64_t, 64> rest(remaining);
    std::copy(breaks.begin() + 1, breaks.end(), rest.data);
    breaks.clear();
    for (uint64_t i = 0; i < remaining; ++i)
    {
        breaks.push_back(rest[i]);
    }
}
} // namespace

void LinearizeCurveSpans(const BoundingBox& box, const ForEachBezierSpan& spans, bool closed,
                         Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks, double tolerance,
                         const ViewProjection& view, const BaseMatrix<double>& lineData,
                         LinearizationClipInfo* clipInfo, const BaseMatrix<double>* transform)
{
    points.clear();
    breaks.clear();
    if (clipInfo)
    {
        clipInfo->clipped = false;
    }
    // The box is tested where the transform puts it, while the spans are passed on untransformed
    // together with the transform.
    BoundingBox moved = box;
    if (transform)
    {
        moved.Transform(*transform);
    }
    const ClipStatus status = moved.GetClipStatus(view.GetViewVolume());
    if (status == c_ClipOutside)
    {
        if (clipInfo)
        {
            clipInfo->clipped = true;
        }
        return;
    }

    bool first = true;
    if (status == c_ClipInside && (!clipInfo || IsInsideWindow(moved, view, *clipInfo)))
    {
        spans(
            [&](const RationalBezier& span)
            {
                LinearizeUnclipped(span, lineData, tolerance, points, first, transform);
                first = false;
            });
        if (!points.empty())
        {
            if (closed)
            {
                // The strip closes exactly, whatever rounding the last span had.
                points[points.size() - 1] = points[0];
            }
            // A break is added only when there are points, so empty points always go with empty
            // breaks here.
            breaks.push_back(0);
        }
        return;
    }

    bool curveStartsInside = false, curveEndsInside = false;
    spans(
        [&](const RationalBezier& span)
        {
            bool startInside = false;
            // The start flag is kept from the first span only, whereas curveEndsInside is handed
            // to every call and so ends up describing the last span.
            LinearizeClipped(span, view, lineData, tolerance, points, breaks, first, startInside,
                             curveEndsInside, clipInfo, transform);
            if (first)
            {
                curveStartsInside = startInside;
                first = false;
            }
        });
    if (!closed || !curveStartsInside || !curveEndsInside || breaks.empty())
    {
        return;
    }
    // A single run already goes from seam to seam, so there is nothing to join; only its end is
    // made to match its start exactly.
    if (breaks.size() == 1)
    {
        points[points.size() - 1] = points[0];
        return;
    }
    JoinSeam(points, breaks);
}

void LinearizeBeziers(uint64_t count, const RationalBezier* beziers, Buffer<BasePoint3D<double>>& points,
                      Buffer<uint64_t>& breaks, double tolerance, const ViewProjection& view,
                      const BaseMatrix<double>& lineData, LinearizationClipInfo*,
                      const BaseMatrix<double>* transform)
{
    if (count == 0)
    {
        return;
    }
    BoundingBox box;
    for (uint64_t i = 0; i < count; ++i)
    {
        // With positive weights a span lies within the hull of its control points, so this box
        // encloses the curve, though perhaps loosely.
        box.Union(beziers[i].points, beziers[i].order);
    }
    box.UpdateBoxPoints();
    const RationalBezier& last = beziers[count - 1];
    // Dividing by the weights first lets ends with different weights match: (2, 0, 0, 2) and (1,
    // 0, 0, 1) are the same point.
    const bool closed = beziers[0].points[0].Dehomogenize() == last.points[last.order - 1].Dehomogenize();
    const ForEachBezierSpan spans = [&](const std::function<void(const RationalBezier&)>& visit)
    {
        for (uint64_t i = 0; i < count; ++i)
        {
            visit(beziers[i]);
        }
    };
    LinearizeCurveSpans(box, spans, closed, points, breaks, tolerance, view, lineData, nullptr, transform);
}

void LinearizePolyline(uint64_t count, const BasePoint3D<double>* vertices,
                       Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks, double tolerance,
                       const ViewProjection& view, const BaseMatrix<double>& lineData,
                       const BaseMatrix<double>* transform)
{
    // This also keeps count - 1 below from wrapping when count is zero.
    if (count < 2)
    {
        points.clear();
        breaks.clear();
        return;
    }
    BoundingBox box;
    box.Initialize(vertices, count);
    const bool closed = vertices[0] == vertices[count - 1];
    const ForEachBezierSpan spans = [&](const std::function<void(const RationalBezier&)>& visit)
    {
        for (uint64_t i = 0; i + 1 < count; ++i)
        {
            // Unit weights leave the coordinates unchanged when divided out. Four vertices give
            // three such spans.
            Point4 ends[2] = {{vertices[i].x, vertices[i].y, vertices[i].z, 1},
                              {vertices[i + 1].x, vertices[i + 1].y, vertices[i + 1].z, 1}};
            visit(RationalBezier(ends, 2));
        }
    };
    LinearizeCurveSpans(box, spans, closed, points, breaks, tolerance, view, lineData, nullptr, transform);
}
