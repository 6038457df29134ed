#pragma once

// What bounding boxes need of a view: its clip planes and its projections. The
// viewports' camera (a higher layer) provides them; boxes see only this.

#include "runtime/Plane.h"

#include <cstdint>

// The clip planes of a view, normals pointing into the visible volume (n·p + d > 0
// inside): four side planes, then the near and the far plane, which clip only in a
// perspective view. For each plane the indices of the box corners with the
// smallest and the largest plane value are kept with it, so that classifying a box
// costs two plane evaluations per plane instead of eight.
struct ViewVolume
{
    static constexpr int c_SidePlaneCount = 4;
    static constexpr int c_NearPlane = 4;
    static constexpr int c_FarPlane = 5;
    static constexpr int c_PlaneCount = 6;

    BasePlane<double> planes[c_PlaneCount];
    uint8_t minCorner[c_PlaneCount] = {};
    uint8_t maxCorner[c_PlaneCount] = {};
    bool perspective = false;

    // Sets the planes and recomputes the corner indices, under the corner numbering
    // of BoundingBox: the largest-value corner takes max.x when a ≥ 0, max.y when
    // b ≥ 0 and max.z when c ≥ 0; the smallest-value corner is its opposite.
    void SetClipPlanes(const BasePlane<double> (&clipPlanes)[c_PlaneCount]);

    // The side planes, plus the near and far planes in a perspective view.
    int ActivePlaneCount() const { return perspective ? c_PlaneCount : c_SidePlaneCount; }
};

class ViewProjection
{
public:
    virtual const ViewVolume& GetViewVolume() const = 0;
    // World points to screen pixels (origin at the view's top left, y downwards).
    virtual void ProjectPointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                                       BasePoint2D<double>* out) const = 0;
    // World points to pixel clip space (x and y in pixels about the view centre, y
    // upwards, z the depth) with the view's own line-drawing data.
    virtual void ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                               BasePoint3D<double>* out) const = 0;
    virtual void PixelClipSpacePointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                                              BasePoint2D<double>* out) const = 0;

protected:
    ~ViewProjection() = default;
};
