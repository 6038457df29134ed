#pragma once

// A simple view for the box tests: it looks down the world z axis at a 200 × 100
// pixel viewport, one pixel a model unit, with the side planes at x = ±10 and
// y = ±10, the near plane at z = 9 and the far plane at z = −100.

#include "runtime/ViewVolume.h"

class FakeView : public ViewProjection
{
public:
    explicit FakeView(bool perspective)
    {
        const BasePlane<double> planes[ViewVolume::c_PlaneCount] = {
            {1, 0, 0, 10}, {-1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, -1, 9}, {0, 0, 1, 100}};
        volume.SetClipPlanes(planes);
        volume.perspective = perspective;
    }

    const ViewVolume& GetViewVolume() const override { return volume; }

    void ProjectPointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                               BasePoint2D<double>* out) const override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = {c_HalfWidth + points[i].x, c_HalfHeight - points[i].y};
        }
    }

    void ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                       BasePoint3D<double>* out) const override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = points[i];
        }
    }

    void PixelClipSpacePointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                                      BasePoint2D<double>* out) const override
    {
        ProjectPointsToScreen(count, points, out);
    }

    static constexpr double c_HalfWidth = 100;
    static constexpr double c_HalfHeight = 50;
    ViewVolume volume;
};
