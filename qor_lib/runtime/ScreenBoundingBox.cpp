#include "runtime/ScreenBoundingBox.h"

#include "runtime/DisplayMesh.h"

#include <algorithm>
#include <limits>

void ScreenBoundingBox::Extend(const BasePoint2D<double>& p)
{
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

void ScreenBoundingBox::AddPoint(const ViewProjection& view, const ViewVolume& volume,
                                 const BasePoint3D<double>& point)
{
    const bool behindEye = volume.perspective && volume.planes[ViewVolume::c_NearPlane].Value(point) < 0;
    if (behindEye)
    {
        if (!initialized)
        {
            minX = minY = maxX = maxY = 0;
            state = c_ScreenBoxNothingVisible;
            initialized = true;
        }
        else if (state == c_ScreenBoxBounded)
        {
            state = c_ScreenBoxUnbounded;
        }
        return;
    }
    BasePoint2D<double> screen;
    view.ProjectPointsToScreen(1, &point, &screen);
    if (!initialized)
    {
        minX = maxX = screen.x;
        minY = maxY = screen.y;
        state = c_ScreenBoxBounded;
        initialized = true;
    }
    else if (state != c_ScreenBoxNothingVisible)
    {
        Extend(screen);
    }
    else
    {
        minX = maxX = screen.x;
        minY = maxY = screen.y;
        state = c_ScreenBoxUnbounded;
    }
}

void ScreenBoundingBox::AddPoints(const ViewProjection& view, const BasePoint3D<double>* points,
                                  uint64_t count)
{
    const ViewVolume& volume = view.GetViewVolume();
    for (uint64_t i = 0; i < count; ++i)
    {
        AddPoint(view, volume, points[i]);
    }
}

void ScreenBoundingBox::AddBBox(const ViewProjection& view, const BoundingBox& box)
{
    AddPoints(view, box.corners, 8);
}

void ScreenBoundingBox::AddMesh(const ViewProjection& view, const DisplayMeshVertices& mesh)
{
    const ViewVolume& volume = view.GetViewVolume();
    for (uint32_t i = 0; i < mesh.count; ++i)
    {
        const DisplayMeshVertex& v = mesh.vertices[i];
        AddPoint(view, volume, {v.x, v.y, v.z});
    }
}

void ScreenBoundingBox::AddMeshList(const ViewProjection& view, const DisplayMeshList* meshes)
{
    if (!meshes)
    {
        return;
    }
    for (const DisplayMesh& mesh : *meshes)
    {
        AddMesh(view, mesh.Vertices());
    }
}

void ScreenBoundingBox::InitializeToPixelClipSpacePoints(const ViewProjection& view,
                                                         const BasePoint3D<double>* points, uint64_t count)
{
    minX = minY = std::numeric_limits<double>::max();
    maxX = maxY = -std::numeric_limits<double>::max();
    for (uint64_t i = 0; i < count; ++i)
    {
        BasePoint2D<double> screen;
        view.PixelClipSpacePointsToScreen(1, &points[i], &screen);
        Extend(screen);
    }
    state = c_ScreenBoxBounded;
    initialized = true;
}

bool ScreenBoundingBox::IsContainedByWindow(const BasePoint2D<double>& lo,
                                            const BasePoint2D<double>& hi) const
{
    return initialized && state == c_ScreenBoxBounded && lo.x <= minX && maxX <= hi.x && lo.y <= minY &&
           maxY <= hi.y;
}

bool ScreenBoundingBox::IsDisjointFromWindow(const BasePoint2D<double>& lo,
                                             const BasePoint2D<double>& hi) const
{
    switch (state)
    {
    case c_ScreenBoxNothingVisible:
        return true;
    case c_ScreenBoxUnbounded:
        return false;
    default:
        return lo.x > maxX || minX > hi.x || lo.y > maxY || minY > hi.y;
    }
}
