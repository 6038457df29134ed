#pragma once

// Views for the linearization tests: a 200 × 100 pixel viewport looking down the
// world −z axis, in parallel projection at one pixel per model unit (depth 0 at
// z = 0 to 1 at z = −100), or in perspective from the origin (near plane z = −1,
// far plane z = −1000, 100 pixels per unit at the near plane).

#include "runtime/Matrix.h"
#include "runtime/ViewVolume.h"

#include <cmath>

class TestView : public ViewProjection
{
public:
    static TestView Parallel()
    {
        TestView view;
        view.lineData.m[2][2] = -0.01;
        const BasePlane<double> planes[ViewVolume::c_PlaneCount] = {
            {1, 0, 0, 100}, {-1, 0, 0, 100}, {0, 1, 0, 50}, {0, -1, 0, 50}, {0, 0, -1, 0}, {0, 0, 1, 100}};
        view.volume.SetClipPlanes(planes);
        return view;
    }

    // openGLDepth: clip-space depth from −1 at the near plane, else from 0.
    static TestView Perspective(bool openGLDepth)
    {
        TestView view;
        const double n = 1, f = 1000;
        view.lineData.m[0][0] = 100;
        view.lineData.m[1][1] = 100;
        view.lineData.m[2][2] = openGLDepth ? -(f + n) / (f - n) : -f / (f - n);
        view.lineData.m[3][2] = openGLDepth ? -2 * f * n / (f - n) : -f * n / (f - n);
        view.lineData.m[2][3] = -1;
        view.lineData.m[3][3] = 0;
        const double r2 = std::sqrt(0.5), r5 = 1 / std::sqrt(1.25);
        const BasePlane<double> planes[ViewVolume::c_PlaneCount] = {
            {r2, 0, -r2, 0},        {-r2, 0, -r2, 0}, {0, r5, -0.5 * r5, 0},
            {0, -r5, -0.5 * r5, 0}, {0, 0, -1, -n},   {0, 0, 1, f}};
        view.volume.SetClipPlanes(planes);
        view.volume.perspective = true;
        return view;
    }

    const ViewVolume& GetViewVolume() const override { return volume; }

    void ProjectPointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                               BasePoint2D<double>* out) const override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const BasePoint3D<double> p = lineData.Transform(points[i]).Dehomogenize();
            out[i] = {c_HalfWidth + p.x, c_HalfHeight - p.y};
        }
    }

    void ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                       BasePoint3D<double>* out) const override
    {
        lineData.Transform(count, points, out);
    }

    void PixelClipSpacePointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                                      BasePoint2D<double>* out) const override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = {c_HalfWidth + points[i].x, c_HalfHeight - points[i].y};
        }
    }

    static constexpr double c_HalfWidth = 100;
    static constexpr double c_HalfHeight = 50;
    BaseMatrix<double> lineData;
    ViewVolume volume;
};
