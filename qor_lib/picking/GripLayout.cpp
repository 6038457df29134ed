/*
 * Lays out the edit frame's grips at a constant pixel size and answers where they are on screen.
 * CalculateGripFrames places the five squares, sizing each at its own anchor through
 * CalculateWorldSizeFromPixelSize, and marks those that can be shown. HitTestGrips and
 * GetGripsBoundingBox both build on that layout and skip squares not marked valid, so picking and
 * bounds follow the same geometry.
 */
#include "picking/GripLayout.h"

#include "render/FrameSettings.h"
#include "runtime/BoundingBox.h"
#include "views/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
bool InFrontOfNearClip(const View& view, const BasePoint3D<double>& point)
{
    // The comparison is strict, so a point exactly on the near clip distance counts as not
    // visible.
    return view.EyePlanes[0].Value(point) > view.NearClip;
}

// The point of the square at (u, v) times its size.
BasePoint3D<double> OnSquare(const GripFrame& frame, double u, double v)
{
    return frame.plane.Evaluate(u * frame.size, v * frame.size, 0);
}
} // namespace

BasePoint3D<double> GripData::EvaluateCorner(int i) const
{
    switch (i)
    {
    case 0:
        return frame.Evaluate(0, 0, 0);
    case 1:
        return frame.Evaluate(width, 0, 0);
    case 2:
        return frame.Evaluate(0, height, 0);
    case 3:
        return frame.Evaluate(width, height, 0);
    case c_RotationGrip:
        return frame.Evaluate(width / 2, height, 0);
    default:
        return {0, 0, 0};
    }
}

bool CalculateWorldSizeFromPixelSize(const View& view, double pixels, const BaseParamPlane<double>& plane,
                                     double& size)
{
    if (!view.Perspective)
    {
        // A parallel view has one scale everywhere, so neither the plane's position nor its tilt
        // matters.
        size = pixels * view.PixelSize;
        return size > 0;
    }
    if (!InFrontOfNearClip(view, plane.origin))
        return false;
    // The world length that `pixels` cover along the plane, in two directions: the smaller wins.
    const BasePoint3D<double> directions[2] = {-plane.xaxis, -plane.yaxis};
    // Both start at 0 so that leaving the loop early makes the smaller one at most 0 and the
    // function returns false.
    double distances[2] = {0, 0};
    const BasePlane<double> surface(plane.origin, plane.zaxis);
    for (int i = 0; i < 2; ++i)
    {
        BasePoint2D<double> screenPoint, screenDir;
        if (!view.ProjectVectorToScreen(plane.origin, directions[i], screenPoint, screenDir))
            break;
        // The anchor is stepped on screen, then a ray through the new pixel is cut with the plane
        // to turn the step back into world length. Results of 0.8 and 0.5 give a size of 0.5, so
        // foreshortening does not make the square too large.
        const BasePoint2D<double> stepped = screenPoint + screenDir * pixels;
        BaseLine3D<double> ray;
        view.CreateScreenRay(stepped.x, stepped.y, ray);
        double t = 0;
        if (!surface.IntersectLine(ray, t))
            break;
        const BasePoint3D<double> hit = ray.start + (ray.end - ray.start) * t;
        distances[i] = (hit - plane.origin).Dot(directions[i]);
    }
    size = std::min(distances[0], distances[1]);
    return size > 0;
}

void CalculateGripFrames(const View& view, const GripData& data, GripFrame frames[c_GripCount],
                         bool valid[c_GripCount], const BaseMatrix<double>* matrix)
{
    std::fill(valid, valid + c_GripCount, false);
    if (!view.Perspective && std::abs(data.frame.zaxis.Dot(view.Direction)) < 1e-12)
        return;
    const double pixels = GetFrameSettings().editFrameGripPixelSize;
    BasePoint3D<double> anchors[c_GripCount];
    // Only the anchors go through the matrix; the axes used below stay those of the untransformed
    // frame.
    for (int i = 0; i < c_GripCount; ++i)
        anchors[i] =
            matrix ? matrix->Transform(data.EvaluateCorner(i)).Dehomogenize() : data.EvaluateCorner(i);

    const BasePoint3D<double>& X = data.frame.xaxis;
    const BasePoint3D<double>& Y = data.frame.yaxis;
    // Corners: axes pointing into the frame; the square reaches 0.75 of its size outside the corner, or
    // sits wholly beside it when the frame has no width.
    const double f = std::abs(data.width) < 1e-12 ? -1.2 : -0.75;
    for (int g = 0; g < 4; ++g)
    {
        const BasePoint3D<double> xg = (g & 1) ? -X : X;
        const BasePoint3D<double> yg = (g & 2) ? -Y : Y;
        GripFrame& frame = frames[g];
        // The normal is recomputed because negating just one axis, as for grips 1 and 2, reverses
        // it.
        frame.plane = BaseParamPlane<double>(anchors[g], xg, yg, xg.Cross(yg));
        double size = 0;
        if (!CalculateWorldSizeFromPixelSize(view, pixels, frame.plane, size) || !(size > 0))
            continue;
        frame.size = size;
        // The origin moves only after the size has been measured, as the measurement is taken at
        // the anchor itself.
        frame.plane.origin = anchors[g] + xg * (f * size) + yg * (-0.75 * size);
        valid[g] = true;
    }
    // The rotation grip: centred above the top edge, clear of it (further when the frame has no height).
    GripFrame& rotation = frames[c_RotationGrip];
    rotation.plane = BaseParamPlane<double>(anchors[c_RotationGrip], X, Y, X.Cross(Y));
    double size = 0;
    if (CalculateWorldSizeFromPixelSize(view, pixels, rotation.plane, size) && size > 0)
    {
        const double k = std::abs(data.height) < 1e-12 ? 1.5 : 1.0;
        rotation.size = size;
        // The gap above the edge is 0.2 of the size, or 0.3 for a frame with no height: 2 or 3
        // units for a size of 10.
        rotation.plane.origin = anchors[c_RotationGrip] - X * (0.5 * size) + Y * (0.2 * size * k);
        valid[c_RotationGrip] = true;
    }
}

void HitTestGrips(const View& view, const BasePoint2D<double>& point, const GripData& data, double& distance2,
                  int& grip)
{
    distance2 = std::numeric_limits<double>::max();
    grip = -1;
    GripFrame frames[c_GripCount];
    bool valid[c_GripCount];
    CalculateGripFrames(view, data, frames, valid);
    for (int i = 0; i < c_GripCount; ++i)
    {
        if (!valid[i])
            continue;
        // A corner's hot spot is 0.36 into the square, which is 0.39 of its size outside the frame
        // corner on each axis in the usual layout.
        const BasePoint3D<double> hot =
            i == c_RotationGrip ? OnSquare(frames[i], 0.5, 0.4) : OnSquare(frames[i], 0.36, 0.36);
        if (view.Perspective && !InFrontOfNearClip(view, hot))
            continue;
        BasePoint2D<double> screen;
        view.ProjectPointToScreen(hot, screen);
        const double d2 = (screen - point).LengthSq();
        // On equal distances the lower grip number is kept.
        if (d2 < distance2)
        {
            distance2 = d2;
            grip = i;
        }
    }
}

bool GetGripsBoundingBox(const View& view, const GripData& data, BoundingBox& box,
                         const BaseMatrix<double>* matrix)
{
    box = BoundingBox();
    GripFrame frames[c_GripCount];
    bool valid[c_GripCount];
    CalculateGripFrames(view, data, frames, valid, matrix);
    for (int i = 0; i < c_GripCount; ++i)
        if (valid[i])
        {
            const BasePoint3D<double> corners[4] = {OnSquare(frames[i], 0, 0), OnSquare(frames[i], 1, 0),
                                                    OnSquare(frames[i], 0, 1), OnSquare(frames[i], 1, 1)};
            box.Union(corners, 4);
        }
    return box.valid;
}
