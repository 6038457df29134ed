/*
 * Takes world segments through camera coordinates and clip space to float lines in pixels. The
 * normal route projects each end with ProjectPoint and joins two ends in ProjectSegment, which
 * returns to the camera coordinates only if an end lies outside the depth range. The back-plane
 * route replaces the depth by a constant, and the infinite-line route first builds a very long
 * finite segment and sends it through the back-plane route. All routes finish with ClipLineXY and
 * ToPixels, and the batch functions pack the survivors at the front of out.
 */
#include "render/LineProjection.h"

#include "views/View.h"

#include <algorithm>

namespace
{
using P3 = BasePoint3D<double>;

// 10 % beyond the screen on each side, in clip space.
constexpr double c_ClipLimit = 1.1;
// The nearest depth a perspective back-plane end may have.
constexpr double c_MinPerspectiveDepth = 1e-6;

// A point in camera coordinates: along the right and true-up axes and the depth
// in front of the eye.
P3 ToCamera(const View& view, const P3& p)
{
    // The plane values serve as signed distances along the three axes, so z is negative for a
    // point behind the eye.
    return {view.EyePlanes[3].Value(p), view.EyePlanes[4].Value(p), view.EyePlanes[0].Value(p)};
}

// Camera x and y to clip space; the depth is left to the caller.
P3 Project(const View& view, const P3& c)
{
    // The perspective division needs a z that is not zero. Callers therefore cut at the near
    // distance or at c_MinPerspectiveDepth before they come here.
    if (view.Perspective)
        return {c.x * view.ProjectionScaleX / c.z, c.y * view.ProjectionScaleY / c.z, c.z};
    return {c.x * view.ProjectionScaleX, c.y * view.ProjectionScaleY, c.z};
}

// In perspective the depth is linear in 1 / z, just as the projected x and y are. A straight
// segment thus stays straight in clip space, and ClipLineXY may interpolate its depth linearly
// along with x and y.
double ProjectDepth(const View& view, const LineDrawData& data, double z)
{
    return view.Perspective ? data.PerspectiveDepthScale + data.PerspectiveDepthOffset / z
                            : z * data.ParallelDepthScale + data.ParallelDepthOffset;
}

// One bit for each side of the square that the point lies beyond: 1 left, 2 right, 4 below, 8
// above. A point at (1.5, -2) gets 2 | 4 = 6, and a point exactly on the limit gets 0.
int OutCode(const P3& p)
{
    return (p.x < -c_ClipLimit ? 1 : 0) | (p.x > c_ClipLimit ? 2 : 0) | (p.y < -c_ClipLimit ? 4 : 0) |
           (p.y > c_ClipLimit ? 8 : 0);
}

// Cuts a clip-space segment to the square ±1.1; false when nothing is left.
bool ClipLineXY(P3& p0, P3& p1)
{
    const int code0 = OutCode(p0), code1 = OutCode(p1);
    // Both ends lie beyond the same side, so no part of the segment can reach the square.
    if (code0 & code1)
        return false;
    if (!(code0 | code1))
        return true;
    const P3 d = p1 - p0;
    double t0 = 0, t1 = 1;
    // Each call narrows the kept range t0..t1 at one side. A side's bit is set in at most one end
    // here, so delta is not zero whenever t is used; for a side that neither end crosses, t is
    // ignored. From x = 0 to x = 2.2 the right side gives t = 1.1 / 2.2 = 0.5, which becomes t1.
    const auto limit = [&](int bit, double value, double start, double delta)
    {
        const double t = (value - start) / delta;
        if (code1 & bit)
            t1 = std::min(t1, t);
        if (code0 & bit)
            t0 = std::max(t0, t);
    };
    limit(1, -c_ClipLimit, p0.x, d.x);
    limit(2, c_ClipLimit, p0.x, d.x);
    limit(4, -c_ClipLimit, p0.y, d.y);
    limit(8, c_ClipLimit, p0.y, d.y);
    // A segment can cross the lines of two sides and still miss the square past a corner; it then
    // enters after it has left, and t0 is not below t1.
    if (!(t0 < t1))
        return false;
    // The old start is kept because p1 is also measured from it, after p0 has been overwritten.
    const P3 start = p0;
    p0 = start + d * t0;
    p1 = start + d * t1;
    return true;
}

// Clip-space ends to a pixel-clip-space line.
BaseLine3D<float> ToPixels(const View& view, const P3& p0, const P3& p1)
{
    // Clip x and y of ±1 become plus or minus half the viewport size, measured from its centre.
    // The limit of 1.1 with a ScreenCenterX of 500 allows x up to 550. The depth is not scaled.
    return {{float(p0.x * view.ScreenCenterX), float(p0.y * view.ScreenCenterY), float(p0.z)},
            {float(p1.x * view.ScreenCenterX), float(p1.y * view.ScreenCenterY), float(p1.z)}};
}

// Cuts camera-space ends to the near and far distances; false when the segment
// lies wholly on one side.
bool ClipDepth(const View& view, P3& c0, P3& c1)
{
    // Bit 1 means nearer than the near distance and bit 2 beyond the far distance; ends exactly on
    // either one count as inside.
    const auto code = [&view](const P3& c) { return (c.z < view.NearClip ? 1 : 0) | (c.z > view.FarClip ? 2 : 0); };
    const int code0 = code(c0), code1 = code(c1);
    if (code0 & code1)
        return false;
    if (!(code0 | code1))
        return true;
    const P3 start = c0, delta = c1 - c0;
    // The codes differ here, so the two depths differ and delta.z is not zero. With a near
    // distance of 1 and ends at z = -1 and z = 3, tn is (1 + 1) / 4 = 0.5.
    const double tn = (view.NearClip - start.z) / delta.z, tf = (view.FarClip - start.z) / delta.z;
    // Both ends are computed from the saved start, so a segment reaching through the whole range
    // can be cut at the near and the far distance in one call.
    if (code1)
        c1 = start + delta * ((code1 & 2) ? tf : tn);
    if (code0)
        c0 = start + delta * ((code0 & 2) ? tf : tn);
    return true;
}

// The line through two points cut to the view volume and lengthened by its own
// length at both ends.
BaseLine3D<double> FitAndLengthen(const View& view, const P3& a, const P3& b)
{
    // The result is three times as long as the fitted line.
    BaseLine3D<double> line{a, b};
    view.FitLineToViewVolume(line);
    const P3 d = line.end - line.start;
    return {line.start - d, line.end + d};
}

// File-local forms of the two exported steps, which calls from this file inline.
ProjectedLinePoint ProjectPoint(const View& view, const LineDrawData& lineDrawData, const P3& point)
{
    ProjectedLinePoint p;
    p.camera = ToCamera(view, point);
    p.inDepthRange = p.camera.z >= view.NearClip && p.camera.z <= view.FarClip;
    // Outside the depth range only the camera coordinates are filled in: z may be zero or negative
    // there, and ProjectSegment cuts such an end before projecting it.
    if (p.inDepthRange)
    {
        p.clip = Project(view, p.camera);
        p.clip.z = ProjectDepth(view, lineDrawData, p.camera.z);
    }
    return p;
}

// Ends inside the depth range keep their projections; otherwise the segment is cut
// at the near and far distances first.
bool ProjectSegment(const View& view, const LineDrawData& lineDrawData, const ProjectedLinePoint& a,
                    const ProjectedLinePoint& b, BaseLine3D<float>& out)
{
    P3 p0, p1;
    if (a.inDepthRange && b.inDepthRange)
    {
        p0 = a.clip;
        p1 = b.clip;
    }
    else
    {
        // The cut is made on copies of the camera coordinates, so the projected points stay
        // unchanged for other segments that share them.
        P3 c0 = a.camera, c1 = b.camera;
        if (!ClipDepth(view, c0, c1))
            return false;
        p0 = Project(view, c0);
        p1 = Project(view, c1);
        p0.z = ProjectDepth(view, lineDrawData, c0.z);
        p1.z = ProjectDepth(view, lineDrawData, c1.z);
    }
    if (!ClipLineXY(p0, p1))
        return false;
    out = ToPixels(view, p0, p1);
    return true;
}
} // namespace

void ProjectLinePoints(const View& view, const LineDrawData& lineDrawData, uint64_t count, const P3* points,
                       const BaseMatrix<double>* transform, ProjectedLinePoint* out)
{
    for (uint64_t i = 0; i < count; ++i)
        out[i] = ProjectPoint(view, lineDrawData, transform ? transform->TransformNoW(points[i]) : points[i]);
}

bool ProjectLineSegment(const View& view, const LineDrawData& lineDrawData, const ProjectedLinePoint& a,
                        const ProjectedLinePoint& b, BaseLine3D<float>& out)
{
    return ProjectSegment(view, lineDrawData, a, b, out);
}

void ProjectLinesToPixelClipSpace(const View& view, const LineDrawData& lineDrawData, uint64_t count,
                                  const BaseLine3D<double>* lines, BaseLine3D<float>* out, uint64_t& outCount)
{
    outCount = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        const ProjectedLinePoint start = ProjectPoint(view, lineDrawData, lines[i].start);
        const ProjectedLinePoint end = ProjectPoint(view, lineDrawData, lines[i].end);
        // A rejected segment leaves outCount alone, and its slot is used by the next one. outCount
        // never exceeds i, so room for count lines is enough.
        if (ProjectSegment(view, lineDrawData, start, end, out[outCount]))
            ++outCount;
    }
}

void ProjectLinesToPixelClipSpaceBackPlane(const View& view, int backPlane, uint64_t count,
                                           const BaseLine3D<double>* lines, BaseLine3D<float>* out,
                                           uint64_t& outCount)
{
    outCount = 0;
    const double depth = backPlane == BackPlane_Back ? 1.0 : double(g_ZBufferFront);
    for (uint64_t i = 0; i < count; ++i)
    {
        P3 c0 = ToCamera(view, lines[i].start), c1 = ToCamera(view, lines[i].end);
        // Only perspective divides by the depth, so a parallel view needs no cut here, even for
        // ends behind the eye.
        if (view.Perspective)
        {
            const bool behind0 = c0.z < c_MinPerspectiveDepth, behind1 = c1.z < c_MinPerspectiveDepth;
            if (behind0 && behind1)
                continue;
            if (behind0 || behind1)
            {
                // Exactly one end is behind, so delta.z is not zero. The end slides along the
                // segment to depth 1e-6, which keeps its direction on the screen.
                const P3 start = c0, delta = c1 - c0;
                const P3 moved = start + delta * ((c_MinPerspectiveDepth - start.z) / delta.z);
                (behind0 ? c0 : c1) = moved;
            }
        }
        P3 p0 = Project(view, c0), p1 = Project(view, c1);
        // Project leaves the camera depth in z, so it is replaced here. Both ends get the same
        // value before clipping, and a cut end therefore keeps it too.
        p0.z = p1.z = depth;
        if (ClipLineXY(p0, p1))
            out[outCount++] = ToPixels(view, p0, p1);
    }
}

void ProjectInfiniteLinesToPixelClipSpaceBackPlane(const View& view, uint64_t count,
                                                   const BaseLine3D<double>* lines, BaseLine3D<float>* out,
                                                   uint64_t& outCount)
{
    outCount = 0;
    const BasePlane<double>& cameraPlane = view.EyePlanes[0];
    for (uint64_t i = 0; i < count; ++i)
    {
        const P3 &a = lines[i].start, &b = lines[i].end;
        BaseLine3D<double> segment;
        if (view.Perspective)
        {
            P3 p0, p1;
            // The first point lies in the eye's plane, at a depth of about zero; the back-plane
            // projection later moves it forward to 1e-6 if needed.
            if (cameraPlane.IntersectLine(lines[i], p0) &&
                view.FrustumPlanes[View::c_FarPlane].IntersectLine(lines[i], p1))
            {
                // From the eye's plane out towards the vanishing point.
                segment = {p0, p1 + (p1 - p0) * 1e6};
            }
            else
            {
                // Without both intersections the line is fitted from its own two points, which
                // must then lie in front of the eye.
                if (cameraPlane.Value(a) < c_MinPerspectiveDepth || cameraPlane.Value(b) < c_MinPerspectiveDepth)
                    continue;
                segment = FitAndLengthen(view, a, b);
            }
        }
        else
        {
            // In a parallel view a shift along the view direction does not change the picture.
            // Both points are brought to the middle depth, so the fitted line runs across the view
            // volume instead of leaving it through the near or far side.
            const double middle = (view.NearClip + view.FarClip) / 2;
            const P3 a2 = a + view.Direction * (middle - cameraPlane.Value(a));
            const P3 b2 = b + view.Direction * (middle - cameraPlane.Value(b));
            // Seen end-on.
            if ((b2 - a2).LengthSq() < 1e-6)
                continue;
            segment = FitAndLengthen(view, a2, b2);
        }
        // The callee resets its counter to zero, so it gets one of its own and the result is added
        // to the total.
        uint64_t written = 0;
        ProjectLinesToPixelClipSpaceBackPlane(view, BackPlane_Back, 1, &segment, out + outCount, written);
        outCount += written;
    }
}
